#pragma once

#include "media/MediaPlayer.h"

namespace orvel {

class FreeImageMedia;

// Shows the full image of a FreeImage media once it is loaded.
class FreeImagePlayer : public MediaPlayer {
public:
    explicit FreeImagePlayer(FreeImageMedia*);
    ~FreeImagePlayer() override;

    bool isReady() override;
    // At the image's own size from (0, 0); nothing until the full image is loaded.
    void render(RenderContext*, Color modulate, Color add) override;
};

} // namespace orvel
