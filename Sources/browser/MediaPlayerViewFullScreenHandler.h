#pragma once

namespace orvel {

class MediaPlayerView;

// Whoever can show a player view's media in full screen; the view asks it when its
// full-screen button is pressed.
class MediaPlayerViewFullScreenHandler {
public:
    virtual void enterMediaPlayerFullScreen(MediaPlayerView* view) = 0;
};

} // namespace orvel
