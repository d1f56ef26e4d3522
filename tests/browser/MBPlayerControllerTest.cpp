/*
 * Checks the browser's player pane with a fake media service, so that position and rate can be
 * read and set directly on the player. Displaying a file gives the pane's player view a media and
 * a title; showing the same file again keeps its player. The pane can also lend its running player
 * to another view and take it back, which the last test follows in both directions.
 */
#include "PlayerViewTestSupport.h"

#include "media/MediaTestSupport.h"

#include "browser/MediaBrowser.h"
#include "browser/MBPlayerController.h"
#include "catalog/MediaBrowserFile.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"
#include "media/MediaView.h"
#include "ui/Button.h"
#include "ui/Caption.h"

#include <mutex>
#include <set>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

class PlayerPaneTest : public PlayerPreferencesTest {
protected:
    void SetUp() override
    {
        PlayerPreferencesTest::SetUp();
        // The fake service is the only one registered, which is what makes the cast to FakePlayer
        // in shownPlayer valid.
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { new FakeMediaService });
        zone = new View;
        zone->retain();
        zone->setFrame({ 0, 0, 500, 400 });
        // The zone must be set before the pane is built, since the pane puts its player view into
        // it and takes its size.
        browser.playerZone = zone;
        pane = std::make_unique<MBPlayerController>(&browser);
        for (const char* path : { "/tmp/clips/one.mov", "/tmp/clips/two.mov" }) {
            auto* file = new MediaBrowserFile;
            file->retain();
            file->setURL(path, false);
            files.push_back(file);
        }
    }
    // Every view lets go of its media while the server is still running. The pane goes before the
    // zone that holds its view, and the files and the server follow.
    void TearDown() override
    {
        for (MediaPlayerView* other : others) {
            other->setMedia(nullptr, nullptr);
            other->release();
        }
        pane->playerView->setMedia(nullptr, nullptr);
        pane.reset();
        zone->deleteAllSubViews();
        zone->release();
        for (MediaBrowserFile* file : files)
            file->release();
        server.reset();
        PlayerPreferencesTest::TearDown();
    }

    FakePlayer* shownPlayer() { return static_cast<FakePlayer*>(pane->playerView->mediaView->mediaPlayer()); }
    std::string title() { return pane->playerView->titleCaption->caption().asCString(); }

    std::unique_ptr<MediaServerFixture> server;
    MediaBrowser browser;
    View* zone { nullptr };
    std::unique_ptr<MBPlayerController> pane;
    std::vector<MediaBrowserFile*> files;
    std::vector<MediaPlayerView*> others;
};

TEST_F(PlayerPaneTest, PaneFillsThePlayerZone)
{
    ASSERT_NE(pane->playerView, nullptr);
    EXPECT_EQ(pane->playerView->superView(), zone);
    EXPECT_EQ(pane->playerView->frame(), (Rectangle { 0, 0, 500, 400 }));
    EXPECT_EQ(pane->playerView->skin, MediaPlayerViewSkinPane);
    EXPECT_EQ(pane->playerView->fullScreenHandler, pane.get());
    EXPECT_EQ(pane->nObjects(nullptr), 0);
}

TEST_F(PlayerPaneTest, PaneFollowsTheSelectedFile)
{
    // Set before the file is displayed, because the media takes over the file's orientation at
    // that point.
    files[0]->orientation = TransformRotate90;
    pane->displayFile(files[0], false);
    EXPECT_TRUE(pane->isLinkedToURLID(files[0]->urlID()));
    EXPECT_EQ(title(), "one");
    EXPECT_EQ(pane->playerView->media->orientation.load(), TransformRotate90);

    pane->displayFile(files[1], false);
    EXPECT_FALSE(pane->isLinkedToURLID(files[0]->urlID()));
    EXPECT_TRUE(pane->isLinkedToURLID(files[1]->urlID()));
    EXPECT_EQ(title(), "two");

    // No file leaves the pane as it is.
    pane->displayFile(nullptr, true);
    // A null file is ignored even with auto-play asked for.
    EXPECT_TRUE(pane->isLinkedToURLID(files[1]->urlID()));

    // Only a notice for the shown file empties the pane.
    pane->notifyMBFileShouldNotBeUsed(files[0]->urlID());
    EXPECT_TRUE(pane->isLinkedToURLID(files[1]->urlID()));
    pane->notifyMBFileShouldNotBeUsed(files[1]->urlID());
    EXPECT_EQ(pane->playerView->media, nullptr);
    // An emptied pane shows this text in place of a clip's name.
    EXPECT_EQ(title(), "No clip selected");
}

TEST_F(PlayerPaneTest, AutoPlayStartsAShownMediaOverOnlyWhenAsked)
{
    pane->displayFile(files[0], false);
    FakePlayer* player = shownPlayer();
    ASSERT_NE(player, nullptr);
    // A position other than zero tells the two cases apart: showing the file again without
    // auto-play leaves it at 5, and with auto-play it goes back to 0.
    player->position = 5.0;

    pane->displayFile(files[0], false);
    EXPECT_EQ(player->position, 5.0);
    EXPECT_EQ(player->rate, 0.0);

    pane->displayFile(files[0], true);
    // The same player is rewound and started, rather than a new one being made for the file.
    EXPECT_EQ(shownPlayer(), player);
    EXPECT_EQ(player->position, 0.0);
    EXPECT_EQ(player->rate, 1.0);
    EXPECT_TRUE(pane->playerView->playButton->isDown());
}

TEST_F(PlayerPaneTest, LentPlayerComesBackRunning)
{
    pane->displayFile(files[0], true);
    FakePlayer* player = shownPlayer();
    // Kept in others so that TearDown takes its media away and releases it, even when an assertion
    // ends the test early.
    others.push_back(makePlayerView(MediaPlayerViewSkinFullScreen, { 0, 0, 800, 600 }));
    MediaPlayerView* fullScreen = others.back();

    // The player itself moves: the pane is left without media while the other view holds the same
    // object, still running at rate 1.
    pane->exportPlayerTo(fullScreen);
    EXPECT_EQ(pane->playerView->media, nullptr);
    EXPECT_EQ(fullScreen->mediaView->mediaPlayer(), player);
    EXPECT_EQ(player->rate, 1.0);

    // The position and the loop state are changed while the player is lent, to show that both come
    // back with it.
    player->position = 3.0;
    fullScreen->loopButton->setDown(true, true);
    pane->importPlayerTo(fullScreen);
    EXPECT_EQ(fullScreen->media, nullptr);
    EXPECT_EQ(shownPlayer(), player);
    EXPECT_EQ(player->rate, 1.0);
    EXPECT_TRUE(pane->playerView->playButton->isDown());
    EXPECT_TRUE(pane->playerView->loopButton->isDown());
    // The caption is brought up to date on return: a position of 3.0 seconds reads "00:00:03".
    EXPECT_EQ(std::string(pane->playerView->timeCaption->caption().asCString()), "00:00:03");
}

} // namespace
