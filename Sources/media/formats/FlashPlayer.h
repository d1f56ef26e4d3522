#pragma once

#include "media/formats/DocumentPlayer.h"

namespace orvel {

class FlashMedia;

// Shows a Flash file's poster, still: there is no SWF renderer to play the animation with.
class FlashPlayer : public DocumentPlayer {
public:
    explicit FlashPlayer(FlashMedia*);
};

} // namespace orvel
