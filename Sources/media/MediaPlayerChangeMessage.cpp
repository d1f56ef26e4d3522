/*
 * Balances the retain made in MediaPlayer::broadcastChange with one release at the message's end,
 * which may park the player.
 */
#include "media/MediaPlayerChangeMessage.h"

#include "media/MediaPlayer.h"

namespace orvel {

MediaPlayerChangeMessage::MediaPlayerChangeMessage(MediaPlayer* retainedPlayer)
    : Message(messageID, nullptr)
    , m_player(retainedPlayer)
{
}

MediaPlayerChangeMessage::~MediaPlayerChangeMessage()
{
    if (m_player)
        m_player->release();
}

} // namespace orvel
