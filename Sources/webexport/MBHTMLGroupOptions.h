#pragma once

#include "webexport/WebOptionsDialog.h"

namespace orvel {

class MediaBrowserGroup;
class TextField;

// "Group Web Export Options": the name under which a group is published and the picture that
// stands for it, kept in the catalogue's group record.
class MBHTMLGroupOptions : public WebOptionsDialog {
public:
    // The one dialog, made on first use.
    static MBHTMLGroupOptions* sharedController();

    MBHTMLGroupOptions();
    void showFor(GallerySources* sources, MediaBrowserLibrary* catalogue, MediaBrowserGroup* group, RootView* root);
    void handle(Message*) override;
    void hide() override;
    void displayMedia(const String& path);

    TextField* altName { nullptr };
    Caption* groupName { nullptr };
    MediaView* mediaView { nullptr };

private:
    MediaBrowserGroup* group() const;
};

} // namespace orvel
