#pragma once

#include "catalog/MediaGroupType.h"
#include "ui/Button.h"

namespace orvel {

// The "Last Imports" and "Catalog" toggle buttons of the folders panel's top bar. The catalogue
// button stays down when clicked while down and reports again.
class MBSpecialFolderButton : public Button {
public:
    explicit MBSpecialFolderButton(MediaGroupType kind);

    void leftMouseDown(const Event&) override;
    void drawContent(RenderContext*, Rectangle rect) override;

    const MediaGroupType groupKind;
};

} // namespace orvel
