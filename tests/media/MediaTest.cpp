/*
 * Checks what media do with their players, listeners and thumbnail. A media makes players that
 * hold a count on it; a released player is put to sleep and kept for reuse, and a change is told
 * to awake players and to the listeners of both media and server. The helper classes count these
 * calls, and playerOf asks for a sleeping player before making a new one.
 */
#include "MediaTestSupport.h"

#include "core/Listener.h"
#include "media/MediaChangeListener.h"
#include "media/MediaPlayer.h"
#include "media/MediaPlayerChangeMessage.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class CountingPlayer : public MediaPlayer {
public:
    using MediaPlayer::MediaPlayer;
    void sleep() override { ++sleeps; }
    void unsleep() override { ++unsleeps; }
    int sleeps { 0 };
    int unsleeps { 0 };
};

class PlayableMedia : public Media {
public:
    explicit PlayableMedia(MediaType type = MediaTypeImage)
        : m_type(type)
    {
    }
    // Makes a new player on every call; reuse is left to playerOf.
    MediaPlayer* generatePlayer() override { return joined(new CountingPlayer(this)); }
    MediaType mediaType() override { return m_type; }

private:
    MediaType m_type;
};

struct ChangeCounter : MediaChangeListener {
    void mediaChanged(Media*) override { ++changes; }
    int changes { 0 };
};

struct MessageCounter : Listener {
    void handle(Message* message) override
    {
        // Other messages may come through the same broadcaster and must not be counted.
        if (message->id() == MediaPlayerChangeMessage::messageID)
            ++messages;
    }
    int messages { 0 };
};

MediaPlayer* playerOf(Media& media)
{
    if (MediaPlayer* parked = media.grabSleepingPlayer())
        return parked;
    return media.generatePlayer();
}

} // namespace

TEST(MediaPlayers, AReleasedPlayerSleepsAndComesBackAsTheSameObject)
{
    MediaServerFixture server({});
    // Made on the heap because the test deletes it by hand, while its sleeping player still holds
    // a count.
    auto* media = new PlayableMedia;
    EXPECT_EQ(media->grabSleepingPlayer(), nullptr);
    auto* player = static_cast<CountingPlayer*>(playerOf(*media));
    EXPECT_EQ(media->retainCount(), 2); // the creator's and the player's
    player->release();
    EXPECT_EQ(player->sleeps, 1);
    EXPECT_EQ(media->sleepingPlayerCount(), 1);

    EXPECT_EQ(playerOf(*media), player);
    EXPECT_EQ(player->unsleeps, 1);
    EXPECT_EQ(media->activePlayerCount(), 1);
    player->release();
    // Released too often: counts on, parked once.
    player->release();
    // Two sleeps for three releases: the extra one neither puts the player to sleep again nor
    // parks it a second time.
    EXPECT_EQ(player->sleeps, 2);
    EXPECT_EQ(media->sleepingPlayerCount(), 1);

    // Held now only by its sleeping player, as the memory pass finds it; destroying the media
    // deletes the player, which gives its count back.
    media->release();
    std::atomic<bool> destroyed { false };
    media->destroyedNotice = &destroyed;
    delete media;
    EXPECT_TRUE(destroyed);
}

TEST(MediaPlayers, ChangesReachAwakePlayersAndEveryListener)
{
    MediaServerFixture server({});
    PlayableMedia media;
    ChangeCounter own, global;
    media.registerChangeListener(&own);
    server->registerChangeListener(&global);
    // Registered twice on purpose: one change must still raise the count by 1, and a single
    // unregister follows below.
    server->registerChangeListener(&global);

    MediaPlayer* awake = playerOf(media);
    MessageCounter views;
    awake->broadcaster.registerListener(&views);
    media.broadcastChange();
    awake->broadcaster.dispatch();
    EXPECT_EQ(views.messages, 1);
    EXPECT_EQ(own.changes, 1);
    EXPECT_EQ(global.changes, 1);

    awake->release();
    media.broadcastChange();
    awake->broadcaster.dispatch();
    // A sleeping player has no views to tell; the listeners still hear of it.
    EXPECT_EQ(views.messages, 1);
    EXPECT_EQ(own.changes, 2);
    EXPECT_EQ(global.changes, 2);

    // The counters are declared after the media and the server and so are destroyed before them.
    // Without these calls, pointers to dead listeners would stay registered.
    awake->broadcaster.unregisterListener(&views, true);
    server->unregisterChangeListener(&global);
    media.unregisterChangeListener(&own);
    // Gives back the creator's count. The sleeping player still holds one, and the media itself
    // ends with the scope.
    media.release();
}

TEST(MediaObjects, TimeControlFollowsTheKindOfMedia)
{
    MediaServerFixture server({});
    const std::pair<MediaType, int> cases[] = { { MediaTypeMovie, 2 }, { MediaTypeSound, 2 }, { MediaTypeImage, 0 },
        { MediaTypeDocument, 0 }, { MediaTypeUnknown, 0 } };
    // The level must follow from mediaType() alone, as the cases differ in nothing else.
    for (auto [type, level] : cases) {
        PlayableMedia media(type);
        EXPECT_EQ(media.getTimeControlLevel(), level) << type;
    }
}

TEST(MediaObjects, TheHighResolutionThumbnailIsHandedOutRetained)
{
    MediaServerFixture server({});
    Media media;
    auto* canvas = new Canvas;
    // The test's own count, which keeps the canvas alive to be read after the media has let go of
    // it.
    canvas->retain();
    media.setHighResThumbnail(canvas);
    Canvas* handed = media.highResThumbnail();
    EXPECT_EQ(handed, canvas);
    // 3 includes the count just handed out. Releasing that leaves 2, and setting null makes the
    // media drop its own, leaving 1 for the last release.
    EXPECT_EQ(canvas->retainCount(), 3);
    handed->release();
    media.setHighResThumbnail(nullptr);
    EXPECT_EQ(media.highResThumbnail(), nullptr);
    EXPECT_EQ(canvas->retainCount(), 1);
    canvas->release();
}
