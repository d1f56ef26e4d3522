/*
 * Forwards the media to the DocumentPlayer base and adds nothing else.
 */
#include "media/formats/IWorksPlayer.h"

#include "media/formats/IWorksMedia.h"

namespace orvel {

IWorksPlayer::IWorksPlayer(IWorksMedia* media)
    : DocumentPlayer(media)
{
}

} // namespace orvel
