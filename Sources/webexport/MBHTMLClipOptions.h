#pragma once

#include "webexport/WebOptionsDialog.h"

#include <array>

namespace orvel {

// "Clip Web Export Options": up to ten pictures or movies shown with a clip on its media
// page, kept in the catalogue's item record.
class MBHTMLClipOptions : public WebOptionsDialog {
public:
    static constexpr int slotCount = 10;

    static MBHTMLClipOptions* sharedController();

    MBHTMLClipOptions();
    void showFor(GallerySources* sources, MediaBrowserLibrary* catalogue, MediaBrowserFile* clip, RootView* root);
    void handle(Message*) override;
    void hide() override;
    void displayMedia(const std::vector<String>& paths);

    Caption* clipName { nullptr };
    std::array<MediaView*, slotCount> mediaViews {};

private:
    MediaBrowserFile* clip() const;
};

} // namespace orvel
