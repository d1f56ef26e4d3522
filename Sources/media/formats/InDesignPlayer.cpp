/*
 * Adds nothing to DocumentPlayer beyond passing it the InDesignMedia.
 */
#include "media/formats/InDesignPlayer.h"

#include "media/formats/InDesignMedia.h"

namespace orvel {

InDesignPlayer::InDesignPlayer(InDesignMedia* media)
    : DocumentPlayer(media)
{
}

} // namespace orvel
