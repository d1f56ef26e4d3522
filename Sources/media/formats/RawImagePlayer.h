#pragma once

#include "media/MediaPlayer.h"

namespace orvel {

class RawImageMedia;

// Shows the decoded image of a raw file at the full image's size, so that a half-size decode
// fills the same area; nothing before a decode.
class RawImagePlayer : public MediaPlayer {
public:
    explicit RawImagePlayer(RawImageMedia*);
    ~RawImagePlayer() override;

    void render(RenderContext*, Color modulate, Color add) override;
    bool isReady() override;

private:
    RawImageMedia* m_raw;
};

} // namespace orvel
