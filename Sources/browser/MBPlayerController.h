#pragma once

#include "browser/MediaPlayerViewFullScreenHandler.h"
#include "core/MessageHandler.h"
#include "ui/ColumnListSource.h"

namespace orvel {

class MediaBrowser;
class MediaBrowserFile;
class MediaPlayerView;
class MediaPreview;

// The browser's player pane: plays or shows the file selected in the grid, and lends its
// live media and player to the full-screen views and takes them back.
class MBPlayerController : public ColumnListSource, public MessageHandler, public MediaPlayerViewFullScreenHandler {
public:
    explicit MBPlayerController(MediaBrowser* browser);
    virtual ~MBPlayerController();

    MBPlayerController(const MBPlayerController&) = delete;
    MBPlayerController& operator=(const MBPlayerController&) = delete;

    int nObjects(ColumnListView*) override { return 0; }
    Object* object(ColumnListView*, int) override { return nullptr; }

    virtual void calibrate() { }
    void handle(Message*) override { }
    virtual void displayFile(MediaBrowserFile* file, bool autoPlay);
    virtual bool isLinkedToURLID(int urlID);
    virtual void notifyMBFileShouldNotBeUsed(int urlID);
    virtual void exportPlayerTo(MediaPlayerView* target);
    virtual void importPlayerTo(MediaPlayerView* source);
    virtual bool canCopyAsImage();
    virtual void copyAsImage();
    void enterMediaPlayerFullScreen(MediaPlayerView* view) override;

    // A child of the browser's Player zone; the view tree owns it.
    MediaPlayerView* playerView { nullptr };
    MediaBrowser* browser;

private:
    static void handOver(MediaPlayerView* from, MediaPlayerView* to);
    // What the item knows of its file, as a preview retained for the caller.
    static MediaPreview* knownFactsOf(const MediaBrowserFile& file);
};

} // namespace orvel
