#pragma once

#include "ui/PathSelectorView.h"

namespace orvel {

// The path bar of the folders panel: the catalogue's groups from its root down to the group
// shown, each box with a small icon of the group's kind in front of its name, and a root
// that still has a default catalogue name shown with the UI language's word for it. The
// path objects are catalogue groups, read through FolderPathGroup.
class MBFolderPathSelectorView : public PathSelectorView {
public:
    // Room for the icon in front of each name.
    static constexpr int iconSpace = 22;

    MBFolderPathSelectorView();
    ~MBFolderPathSelectorView() override;

    int extraSpacePerComp() override;
    void didDrawObject(RenderContext*, Object* object, int x, int y, Rectangle bounds, bool selected) override;
};

} // namespace orvel
