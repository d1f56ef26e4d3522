#pragma once

#include "media/MediaPlayer.h"

namespace orvel {

class ImageToolkitMedia;

// Shows the full image of a loaded system image, at its own size; nothing before the load.
class ImageToolkitPlayer : public MediaPlayer {
public:
    explicit ImageToolkitPlayer(ImageToolkitMedia*);
    ~ImageToolkitPlayer() override;

    void render(RenderContext*, Color modulate, Color add) override;
    bool isReady() override;
};

} // namespace orvel
