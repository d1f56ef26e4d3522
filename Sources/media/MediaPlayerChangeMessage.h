#pragma once

#include "core/Message.h"

namespace orvel {

class MediaPlayer;

// A player changed; delivered to its views on the render thread. Holds a count of the player
// until it is deleted.
class MediaPlayerChangeMessage : public Message {
public:
    static constexpr int messageID = -6;

    // Takes over a count of the player that the caller has retained for it.
    explicit MediaPlayerChangeMessage(MediaPlayer* retainedPlayer);
    ~MediaPlayerChangeMessage() override;

    MediaPlayer* player() const { return m_player; }

private:
    MediaPlayer* m_player;
};

} // namespace orvel
