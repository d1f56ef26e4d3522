#pragma once

namespace orvel {

class MediaPlayerFloatingView;

// What the floating player's exit, previous and next buttons ask of its owner.
class MediaPlayerFloatingViewHandler {
public:
    virtual void exitFullScreen(MediaPlayerFloatingView*) = 0;
    virtual void previousMedia(MediaPlayerFloatingView*) = 0;
    virtual void nextMedia(MediaPlayerFloatingView*) = 0;

protected:
    ~MediaPlayerFloatingViewHandler() = default;
};

} // namespace orvel
