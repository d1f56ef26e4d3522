#pragma once

#include "browser/MediaPlayerViewFullScreenHandler.h"
#include "core/Listener.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "browser/MediaPlayerTransport.h"
#include "ui/BoxView.h"

#include <atomic>

namespace orvel {

class Button;
class Caption;
class FloatingMessageView;
class Font;
class Media;
class MediaPlayer;
class MediaPreview;
class MediaView;
class Slider;

// 2: pane look with title and control bars; 1: full-screen look; 0 and others: plain boxes.
enum MediaPlayerViewSkin : int {
    MediaPlayerViewSkinPlain = 0,
    MediaPlayerViewSkinFullScreen = 1,
    MediaPlayerViewSkinPane = 2,
};

// Tags of the view's controls, as their messages carry them.
enum MediaPlayerViewTag : int {
    PlayerScaleTag = 0,
    PlayerTimeSliderTag = 1,
    PlayerLoopTag = 2,
    PlayerStartTag = 3,
    PlayerEndTag = 4,
    PlayerPlayTag = 5,
    PlayerForwardTag = 6,
    PlayerBackTag = 7,
    PlayerFullScreenTag = 8,
    PlayerVolumeSliderTag = 10,
    PlayerRetryTag = 11,
    PlayerMuteTag = 12,
};

// Plays or shows one media with transport controls around a MediaView. A live media and
// player pair moves between such views with linkedMedia and setMedia(media, player).
class MediaPlayerView : public BoxView, public Listener, public MediaPlayerTransport {
public:
    explicit MediaPlayerView(MediaPlayerViewSkin skin);
    ~MediaPlayerView() override;

    void willBeDeleted() override;

    virtual void setMedia(Media* media, MediaPlayer* player);
    void askForVolume() override;
    virtual bool canCopyAsImage();
    virtual void copyAsImage();
    void updatePlayViewFrame() override;
    virtual void updateInfoCaptions();
    // What the catalogue knows of the file of `urlID` (kind, size and properties; retained,
    // null forgets): the information line shows it while that file's media has only the error
    // preview of a file that is not on disk, or of one known before that cannot be read now,
    // then with why (`unreadable`).
    void setKnownFile(int urlID, MediaPreview* known, String unreadable = String());
    void handle(Message*) override;
    virtual void setCaption(String text);
    virtual void directCopyAsImage();

    bool findMyBestFrameForMedia(Rectangle& area);
    void drawContent(RenderContext*, Rectangle r) override;
    void notifyFrameChanged() override;

    // How long a copy waits for the media to load, in seconds.
    static double copyLoadWaitLimit;

    // The information line's size part: "999 Bytes", "1.00 KB", ...
    static String sizeText(long long bytes);
    // The name shown for a media path: last component, no extension, ":" shown as "/".
    static String displayName(const String& path);

    BoxView* titleBar { nullptr };
    BoxView* controlBar { nullptr };
    Caption* titleCaption { nullptr };
    // Written by layout passes on the main and the render thread.
    std::atomic<float> lastMediaSize[2] { 0.0f, 0.0f };
    int controlBarHeight { 80 };
    Button* scaleButton { nullptr };
    Button* fullScreenButton { nullptr };
    Caption* infoCaption { nullptr };
    const MediaPlayerViewSkin skin;
    MediaPlayerViewFullScreenHandler* fullScreenHandler { nullptr };

private:
    Button* makeButton(int tag, int upImage, int downImage, bool toggle);
    void buildControls();
    void handleControl(int tag, int kind, double value);
    void placeControls(Rectangle r);
    void showControls(float width);
    void applyFitFlags(bool scaleToFrame);
    // The preview the information line is made of, retained; under `mediaLock`. `unreadable`
    // gets why the file cannot be read when the line shows what the catalogue knew of it.
    MediaPreview* grabInfoPreview(String& unreadable);

    // Under `mediaLock`.
    MediaPreview* m_knownFile { nullptr };
    int m_knownFileID { -1 };
    String m_knownFileProblem;
};

} // namespace orvel
