/*
 * Passes the media to DocumentPlayer and adds no playback code.
 */
#include "media/formats/FlashPlayer.h"

#include "media/formats/FlashMedia.h"

namespace orvel {

FlashPlayer::FlashPlayer(FlashMedia* media)
    : DocumentPlayer(media)
{
}

} // namespace orvel
