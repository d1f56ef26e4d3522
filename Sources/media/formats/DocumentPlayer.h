#pragma once

#include "media/MediaPlayer.h"

namespace orvel {

// Shows the picture of a loaded document at its own size; nothing before a full load.
class DocumentPlayer : public MediaPlayer {
public:
    explicit DocumentPlayer(Media*);
    ~DocumentPlayer() override;

    void render(RenderContext*, Color modulate, Color add) override;
    bool isReady() override;
};

} // namespace orvel
