/*
 * Checks the pane and full-screen player views with fake media and players: transport, sliders,
 * layout by width, hand-over between views, captions, the prompt for a missing volume and copying
 * to the clipboard. Tests press the view's controls and read the fake player, or set the player by
 * hand and call renderThreadSpendTime(), the tick that carries its position back to the slider.
 * The fixture collects views and media, and takes the media from the views before it releases
 * them.
 */
#include "PlayerViewTestSupport.h"

#include "browser/MediaBrowser.h"
#include "media/MediaView.h"
#include "render/Font.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/Clipboard.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "ui/Slider.h"

#include <atomic>
#include <thread>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

std::string text(const String& s) { return s.asCString(); }

// The media are freed with the fixture object, which outlives TearDown(), so the views are
// released while their media still exist. A test need not release the views it gets from view().
class PlayerViewTest : public PlayerPreferencesTest {
protected:
    void TearDown() override
    {
        for (MediaPlayerView* view : views) {
            view->setMedia(nullptr, nullptr);
            view->release();
        }
        PlayerPreferencesTest::TearDown();
    }

    MediaPlayerView* view(MediaPlayerViewSkin skin, Rectangle frame = { 0, 0, 800, 600 })
    {
        views.push_back(makePlayerView(skin, frame));
        return views.back();
    }
    FakeMedia& movie(double duration = 10.0)
    {
        media.push_back(std::make_unique<FakeMedia>(MediaTypeMovie, 2, duration, "/tmp/clips/clip.mov"));
        return *media.back();
    }

    // Views go before the media they show.
    std::vector<std::unique_ptr<FakeMedia>> media;
    std::vector<MediaPlayerView*> views;
};

TEST_F(PlayerViewTest, TransportControlsDriveThePlayer)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    FakeMedia& m = movie();
    v->setMedia(&m, nullptr);
    FakePlayer* p = m.lastPlayer;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(v->mediaView->mediaPlayer(), p);
    EXPECT_EQ(text(v->titleCaption->caption()), "clip");

    // Play, pause; playing again from the end starts over.
    v->playButton->setDown(true, true);
    EXPECT_EQ(p->rate, 1.0);
    // Put at the end by hand: the next press of play must find position 10 of 10 and go back to 0
    // first.
    p->position = 10.0;
    v->playButton->setDown(false, true);
    EXPECT_EQ(p->rate, 0.0);
    v->playButton->setDown(true, true);
    EXPECT_EQ(p->position, 0.0);
    EXPECT_EQ(p->rate, 1.0);

    // Forward and back wind while playing and return to play at the release.
    v->forwardButton->setDown(true, true);
    EXPECT_EQ(p->rate, 8.0);
    v->forwardButton->setDown(false, true);
    EXPECT_EQ(p->rate, 1.0);
    v->backButton->setDown(true, true);
    EXPECT_EQ(p->rate, -8.0);
    v->backButton->setDown(false, true);
    EXPECT_EQ(p->rate, 1.0);

    // Paused, they step one frame and the release leaves the player standing.
    v->stop();
    EXPECT_FALSE(v->playButton->isDown());
    v->forwardButton->setDown(true, true);
    v->forwardButton->setDown(false, true);
    v->backButton->setDown(true, true);
    v->backButton->setDown(false, true);
    EXPECT_EQ(p->forwardSteps, 1);
    EXPECT_EQ(p->backwardSteps, 1);
    EXPECT_EQ(p->rate, 0.0);

    // Start and end act at the release and move the slider with the position.
    v->endButton->setDown(true, true);
    // Pressed alone, the button has not moved the player yet; the jump to the duration of 10 comes
    // with the release.
    EXPECT_EQ(p->position, 0.0);
    v->endButton->setDown(false, true);
    EXPECT_EQ(p->position, 10.0);
    EXPECT_EQ(v->timeSlider->doubleValue(0), 1.0);
    EXPECT_EQ(text(v->timeCaption->caption()), "00:00:10");
    v->startButton->setDown(true, true);
    v->startButton->setDown(false, true);
    EXPECT_EQ(p->position, 0.0);
    EXPECT_EQ(v->timeSlider->doubleValue(0), 0.0);
}

// Slider values are fractions of the 10 second duration: 0.25 seeks to 2.5, and position 7.0 puts
// the knob at 0.7. The two tracking messages stand for the user grabbing the knob and letting go;
// between them the player is halted, and afterwards it takes up its former rate.
TEST_F(PlayerViewTest, TimeSliderHoldsThePlayerWhileTheKnobIsHeld)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    FakeMedia& m = movie();
    v->setMedia(&m, nullptr);
    FakePlayer* p = m.lastPlayer;
    v->play();

    v->timeSlider->sendControlMsg(ControlTrackingBegan);
    EXPECT_EQ(p->rate, 0.0);
    v->timeSlider->setDoubleValue(0.25, 0, true);
    EXPECT_EQ(p->position, 2.5);
    // The tick leaves the knob where the user holds it.
    p->position = 7.0;
    v->renderThreadSpendTime();
    EXPECT_EQ(v->timeSlider->doubleValue(0), 0.25);
    v->timeSlider->sendControlMsg(ControlTrackingEnded);
    EXPECT_EQ(p->rate, 1.0);
    v->renderThreadSpendTime();
    EXPECT_EQ(v->timeSlider->doubleValue(0), 0.7);
}

TEST_F(PlayerViewTest, EndOfMediaStopsUnlessLooping)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    FakeMedia& m = movie();
    v->setMedia(&m, nullptr);
    FakePlayer* p = m.lastPlayer;

    v->loopButton->setDown(true, true);
    EXPECT_EQ(p->playFlags, 2);
    v->play();
    p->position = 10.0;
    // The player stands at its end, yet a tick with looping on must not stop it. With looping off
    // the next tick at the same position does, and the read-out keeps the end time.
    v->renderThreadSpendTime();
    EXPECT_EQ(p->rate, 1.0);

    v->loopButton->setDown(false, true);
    EXPECT_EQ(p->playFlags, 0);
    v->renderThreadSpendTime();
    EXPECT_EQ(p->rate, 0.0);
    EXPECT_FALSE(v->playButton->isDown());
    EXPECT_EQ(text(v->timeCaption->caption()), "00:00:10");

    // A movie whose duration is not known yet plays on.
    FakeMedia& unknown = movie(0.0);
    // With a duration of 0 the position 0 would already count as the end, so the end check has to
    // leave such a movie alone.
    v->setMedia(&unknown, nullptr);
    v->play();
    v->renderThreadSpendTime();
    EXPECT_EQ(unknown.lastPlayer->rate, 1.0);
}

// The mute button and the slider follow one another: muting moves the slider to 0 and un-muting
// back to the saved 0.6, while a slider set to 0 pushes the button in and 0.3 lets it out.
TEST_F(PlayerViewTest, MuteSavesAndRestoresTheVolume)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    FakeMedia& m = movie();
    v->setMedia(&m, nullptr);
    FakePlayer* p = m.lastPlayer;

    v->volumeSlider->setDoubleValue(0.6, 0, true);
    EXPECT_DOUBLE_EQ(p->soundVolume(), 0.6);
    v->muteButton->setDown(true, true);
    EXPECT_EQ(p->soundVolume(), 0.0);
    EXPECT_EQ(v->volumeSlider->doubleValue(0), 0.0);
    v->muteButton->setDown(false, true);
    EXPECT_DOUBLE_EQ(p->soundVolume(), 0.6);
    EXPECT_DOUBLE_EQ(v->volumeSlider->doubleValue(0), 0.6);

    v->volumeSlider->setDoubleValue(0.0, 0, true);
    EXPECT_TRUE(v->muteButton->isDown());
    v->volumeSlider->setDoubleValue(0.3, 0, true);
    EXPECT_FALSE(v->muteButton->isDown());
}

// The taker sets its controls from the player it receives: volume 0 presses the mute button,
// playFlags 2 the loop button, and 4 of 10 seconds puts the slider at 0.4. One round hands over a
// paused player, the other one winding at 8.
TEST_F(PlayerViewTest, HandedOverPlayerKeepsItsStateInTheReceivingView)
{
    MediaPlayerView* giver = view(MediaPlayerViewSkinPane);
    MediaPlayerView* taker = view(MediaPlayerViewSkinFullScreen);
    FakeMedia& m = movie();
    giver->setMedia(&m, nullptr);
    FakePlayer* p = m.lastPlayer;
    p->position = 4.0;
    p->setSoundVolume(0.0);
    p->playFlags = 2;
    for (double rate : { 0.0, 8.0 }) {
        SCOPED_TRACE(rate);
        p->rate = rate;
        Media* handedMedia = nullptr;
        MediaPlayer* handedPlayer = nullptr;
        // linkedMedia() gives out a reference on both objects. These keep the pair alive while the
        // taker takes it and the giver drops it, and are released last.
        giver->linkedMedia(handedMedia, handedPlayer);
        ASSERT_EQ(handedPlayer, p);
        taker->setMedia(handedMedia, handedPlayer);
        giver->setMedia(nullptr, nullptr);
        handedMedia->release();
        handedPlayer->release();

        EXPECT_EQ(taker->mediaView->mediaPlayer(), p);
        EXPECT_EQ(giver->mediaView->mediaPlayer(), nullptr);
        // A winding player goes on playing at normal speed.
        EXPECT_EQ(p->rate, rate == 0.0 ? 0.0 : 1.0);
        EXPECT_EQ(taker->playButton->isDown(), rate != 0.0);
        EXPECT_DOUBLE_EQ(taker->timeSlider->doubleValue(0), 0.4);
        EXPECT_EQ(text(taker->timeCaption->caption()), "00:00:04");
        EXPECT_TRUE(taker->muteButton->isDown());
        EXPECT_TRUE(taker->loopButton->isDown());
        EXPECT_EQ(taker->playFlags, 2);

        // Back again for the next round.
        taker->linkedMedia(handedMedia, handedPlayer);
        giver->setMedia(handedMedia, handedPlayer);
        taker->setMedia(nullptr, nullptr);
        handedMedia->release();
        handedPlayer->release();
    }
    // After four hand-overs there is still one player: a player passed to setMedia() is taken over
    // and no second one is made.
    EXPECT_EQ(m.activePlayerCount(), 1);
}

TEST_F(PlayerViewTest, SameMediaAgainChangesNothing)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    FakeMedia& m = movie();
    v->setMedia(&m, nullptr);
    FakePlayer* first = m.lastPlayer;
    auto* other = new FakePlayer(&m);
    m.subscribeNewPlayer(other);
    v->setMedia(&m, other);
    EXPECT_EQ(v->mediaView->mediaPlayer(), first);
    other->release();
}

TEST_F(PlayerViewTest, ScaleToggleStoresThePreferenceForLaterViews)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    EXPECT_TRUE(v->scaleButton->isDown());
    // 11 and 15 differ by the bit of value 4, set while the button is up. Button up stores 1,
    // button down stores 0; the -1 passed as default below would give away a missing entry.
    EXPECT_EQ(v->mediaView->flags(), 11);
    v->scaleButton->setDown(false, true);
    EXPECT_EQ(v->mediaView->flags(), 15);
    EXPECT_EQ(Preferences::integerValue("MBPLAYER_SCALETOFRAME", -1), 1);
    MediaPlayerView* later = view(MediaPlayerViewSkinPane);
    EXPECT_FALSE(later->scaleButton->isDown());
    EXPECT_EQ(later->mediaView->flags(), 15);
    v->scaleButton->setDown(true, true);
    EXPECT_EQ(Preferences::integerValue("MBPLAYER_SCALETOFRAME", -1), 0);
}

// Which controls a layout shows, by the short names below.
std::set<std::string> shownControls(MediaPlayerView* v)
{
    const std::map<std::string, View*> controls = {
        { "scale", v->scaleButton }, { "fullscreen", v->fullScreenButton }, { "loop", v->loopButton },
        { "volume", v->volumeSlider }, { "mute", v->muteButton }, { "slider", v->timeSlider },
        { "time", v->timeCaption }, { "info", v->infoCaption }, { "start", v->startButton },
        { "back", v->backButton }, { "play", v->playButton }, { "forward", v->forwardButton },
        { "end", v->endButton },
    };
    std::set<std::string> shown;
    for (const auto& [name, control] : controls) {
        if (control->isVisible())
            shown.insert(name);
    }
    return shown;
}

// Some rows stand right at a limit: at level 1 the start button is missing at 132 and shows at
// 133. The full-screen button is gone at 240 and there at 241. At 130 a movie keeps play but loses
// the other four transport buttons. Play and start need at least level 1, the time slider and the
// winding buttons level 2; scale and info stand in every row.
TEST_F(PlayerViewTest, ControlsShownByWidthAndTimeControl)
{
    using Names = std::set<std::string>;
    const Names movieAll = { "scale", "fullscreen", "loop", "volume", "mute", "slider", "time", "info", "start",
        "back", "play", "forward", "end" };
    struct Case {
        MediaPlayerViewSkin skin;
        MediaType type;
        int level;
        float width;
        Names shown;
    };
    const Case cases[] = {
        { MediaPlayerViewSkinFullScreen, MediaTypeMovie, 2, 250,
            { "scale", "fullscreen", "slider", "time", "info", "start", "back", "play", "forward", "end" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeMovie, 2, 240,
            { "scale", "slider", "time", "info", "start", "back", "play", "forward", "end" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeMovie, 2, 130, { "scale", "slider", "time", "info", "play" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeMovie, 2, 900, movieAll },
        { MediaPlayerViewSkinPane, MediaTypeMovie, 2, 900, movieAll },
        { MediaPlayerViewSkinPane, MediaTypeImage, 0, 130, { "scale", "fullscreen", "info" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeImage, 0, 900, { "scale", "fullscreen", "info" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeDocument, 1, 132, { "scale", "info", "play" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeDocument, 1, 133, { "scale", "info", "play", "start" } },
        { MediaPlayerViewSkinFullScreen, MediaTypeDocument, 1, 241, { "scale", "info", "play", "start", "fullscreen" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skin " << c.skin << " level " << c.level << " width " << c.width);
        // A new view for each row, with its final width before the media comes, so no row depends
        // on the one before.
        MediaPlayerView* v = view(c.skin, { 0, 0, c.width, 700 });
        media.push_back(std::make_unique<FakeMedia>(c.type, c.level, c.level == 2 ? 10.0 : 0.0, "/tmp/a.mov"));
        v->setMedia(media.back().get(), nullptr);
        EXPECT_EQ(shownControls(v), c.shown);
    }
}

// The time read-out takes the width its text needs in its font and keeps clear of the bar's
// right edge, where the pane's border would cut it; the slider ends before it.
TEST_F(PlayerViewTest, TheTimeReadOutFitsItsTextInsideTheBar)
{
    for (MediaPlayerViewSkin skin : { MediaPlayerViewSkinPane, MediaPlayerViewSkinFullScreen }) {
        SCOPED_TRACE(testing::Message() << "skin " << skin);
        MediaPlayerView* v = view(skin, { 0, 0, 400, 300 });
        media.push_back(std::make_unique<FakeMedia>(MediaTypeMovie, 2, 10.0, "/tmp/a.mov"));
        v->setMedia(media.back().get(), nullptr);
        // The caption's frame is measured from the bar's own left edge, so it is compared with the
        // bar's width and not with bar.right.
        Rectangle time = v->timeCaption->frame();
        Rectangle bar = v->timeCaption->superView()->frame();
        ASSERT_NE(v->timeCaption->font, nullptr);
        EXPECT_GE(time.right - time.left, float(v->timeCaption->font->stringWidth(String("00:00:00"))));
        EXPECT_LE(time.right, bar.right - bar.left - 4);
        EXPECT_LE(v->timeSlider->frame().right, time.left);
    }
}

TEST_F(PlayerViewTest, EmptyViewShowsTheLevelZeroControlsAndNoClipText)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinFullScreen);
    v->updatePlayViewFrame();
    EXPECT_EQ(shownControls(v), (std::set<std::string> { "scale", "fullscreen", "info" }));
    EXPECT_EQ(text(v->caption()), "No clip selected");
    FakeMedia& m = movie();
    v->setMedia(&m, nullptr);
    EXPECT_EQ(text(v->caption()), "clip");
    v->setMedia(nullptr, nullptr);
    EXPECT_EQ(text(v->caption()), "No clip selected");
    EXPECT_EQ(text(v->timeCaption->caption()), "00:00:00");
}

TEST_F(PlayerViewTest, AMovieThatYieldsNoPlayerIsAnEmptyPlayer)
{
    struct PlayerlessMovie : FakeMedia {
        using FakeMedia::FakeMedia;
        MediaPlayer* generatePlayer() override { return nullptr; }
    };
    MediaPlayerView* v = view(MediaPlayerViewSkinFullScreen);
    media.push_back(std::make_unique<PlayerlessMovie>(MediaTypeMovie, 2, 10.0, "/tmp/clips/broken.mov"));
    v->setMedia(media.back().get(), nullptr);
    EXPECT_EQ(v->mediaView->mediaPlayer(), nullptr);
    EXPECT_EQ(text(v->caption()), "broken");
    // The media says 2, but with no player there is nothing to control, so the view uses 0 and
    // shows the controls of an empty view.
    EXPECT_EQ(v->timeControlLevel, 0);
    EXPECT_EQ(shownControls(v), (std::set<std::string> { "scale", "fullscreen", "info" }));
    v->play();
    EXPECT_EQ(v->timeRate(), 0.0);
}

TEST_F(PlayerViewTest, PaneControlBarHeightFollowsTheMedia)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    // One view takes both media, so the second round shows the bar shrinking from 55 to 35. Its
    // bottom stays on the view's 600, and the top moves from 545 to 565.
    for (auto [type, level, height] : { std::tuple { MediaTypeMovie, 2, 55 }, std::tuple { MediaTypeImage, 0, 35 } }) {
        media.push_back(std::make_unique<FakeMedia>(type, level, 0.0, "/tmp/a.jpg"));
        v->setMedia(media.back().get(), nullptr);
        Rectangle bar = v->controlBar->frame();
        EXPECT_EQ(v->controlBarHeight, height);
        EXPECT_EQ(bar.bottom - bar.top, height);
        EXPECT_EQ(bar.bottom, 600);
    }
}

// The rectangle goes in as the space to use and comes back as the chosen frame. The 100 x 50
// picture is smaller than the box minimum, so the result is 300 x 244. Centred in 1000 x 800 this
// leaves 700 / 2 = 350 on the left and 556 / 2 = 278 on top.
TEST_F(PlayerViewTest, BestFrameOfASmallPictureKeepsTheBoxMinimum)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinFullScreen, { 0, 0, 1000, 800 });
    media.push_back(std::make_unique<FakeMedia>(MediaTypeMovie, 2, 10.0, "/tmp/a.mov", 100, 50));
    v->setMedia(media.back().get(), nullptr);
    Rectangle r { 0, 0, 1000, 800 };
    EXPECT_TRUE(v->findMyBestFrameForMedia(r));
    // 280 + 20 wide, 120 + 20 + 24 + 80 high, centred.
    EXPECT_EQ(r, (Rectangle { 350, 278, 650, 522 }));
}

TEST_F(PlayerViewTest, InformationLine)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    FakeMedia& m = movie();
    MediaPreview* record = m.grabPreview();
    record->width = 1920;
    record->height = 1080;
    record->duration = 90.5;
    record->fps = 25;
    record->videoCodec = "avc1";
    record->fileSize = 12345678;
    record->release();
    v->setMedia(&m, nullptr);
    // 90.5 seconds are cut to 00:01:30, while 12345678 bytes are rounded to two decimals of a
    // million.
    EXPECT_EQ(text(v->infoCaption->caption()), "1920 x 1080 / 00:01:30 / avc1 / 25 fps / 12.35 MB");

    // Empty parts keep their separators.
    media.push_back(std::make_unique<FakeMedia>(MediaTypeImage, 0, 0.0, "/tmp/p.jpg", 640, 480));
    record = media.back()->grabPreview();
    record->fileSize = 999;
    record->release();
    v->setMedia(media.back().get(), nullptr);
    // The line of a still has no time or frame rate. Its middle part is empty here, which leaves
    // two spaces between the slashes.
    EXPECT_EQ(text(v->infoCaption->caption()), "640 x 480 /  / 999 Bytes");
}

TEST(PlayerViewTexts, SizesTimesAndNames)
{
    // 999999999 reads as 1000.00 MB because the unit is chosen from the byte count before
    // rounding; GB begins at exactly 1000000000. A negative count falls below the first limit and
    // stays in bytes.
    const std::pair<long long, const char*> sizes[] = { { 999, "999 Bytes" }, { 1000, "1.00 KB" },
        { 999999999, "1000.00 MB" }, { 1000000000, "1.00 GB" }, { -5, "-5 Bytes" } };
    for (auto [bytes, expected] : sizes)
        EXPECT_EQ(text(MediaPlayerView::sizeText(bytes)), expected) << bytes;

    // A duration the stream does not state (NaN, infinite) or a negative one reads as zero.
    const std::pair<double, const char*> times[] = { { 3725.9, "01:02:05" }, { 360000, "100:00:00" }, { 0, "00:00:00" },
        { std::nan(""), "00:00:00" }, { INFINITY, "00:00:00" }, { -INFINITY, "00:00:00" }, { -3, "00:00:00" } };
    // 3725.9 is 1 hour, 2 minutes and 5 seconds with the fraction cut. At 100 hours the first
    // field grows to three digits rather than wrapping.
    for (auto [seconds, expected] : times)
        EXPECT_EQ(text(MediaPlayerView::timeText(seconds)), expected) << seconds;

    // An image sequence takes the name of its folder. Of several dots the last one ends the name,
    // a colon reads as a slash, and a trailing slash is ignored.
    const std::pair<const char*, const char*> names[] = { { "/a/Clips/(* IMAGE SEQUENCE)", "Clips" },
        { "/a/a:b.mov", "a/b" }, { "/a/photo.final.jpg", "photo.final" }, { "/a/Folder/", "Folder" } };
    for (auto [path, expected] : names)
        EXPECT_EQ(text(MediaPlayerView::displayName(path)), expected) << path;
}

// Texts of the captions in a prompt's content view.
std::set<std::string> promptTexts(FloatingMessageView* prompt)
{
    // A set, so the check does not depend on the order of the captions; children of other types
    // are skipped.
    std::set<std::string> texts;
    for (View* child : prompt->contentView->subViews()) {
        if (auto* caption = dynamic_cast<Caption*>(child))
            texts.insert(text(caption->caption()));
    }
    return texts;
}

// Puts a pane player below a root view and readies a movie on a volume that is not mounted. The
// link to the root comes before any media is set, as the prompt is added to the root.
class OfflineMediaTest : public PlayerViewTest {
protected:
    void SetUp() override
    {
        PlayerViewTest::SetUp();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        player = view(MediaPlayerViewSkinPane);
        player->link(root);
        media.push_back(
            std::make_unique<FakeMedia>(MediaTypeMovie, 2, 10.0, "/Volumes/QuillframeNoSuchDisk/x.mov"));
    }
    void TearDown() override
    {
        // Shared by the whole program, so it goes back to false here even when a test stops early.
        MediaBrowser::isOffline = false;
        player->setMedia(nullptr, nullptr);
        // The root drops its children first; the reference kept in views holds the player until
        // the base class clears and releases it.
        root->deleteAllSubViews();
        root->release();
        PlayerViewTest::TearDown();
    }

    RootView* root { nullptr };
    MediaPlayerView* player { nullptr };
};

// The prompt names the file from the end of the path and the volume from the part after /Volumes.
// It does not hold up the media: the player is made all the same.
TEST_F(OfflineMediaTest, MissingVolumeIsAskedForUntilTheMediaGoes)
{
    player->setMedia(media.back().get(), nullptr);
    FloatingMessageView* prompt = player->volumePrompt;
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->superView(), root);
    EXPECT_EQ(text(prompt->caption()), "Volume Not Found");
    EXPECT_EQ(promptTexts(prompt), (std::set<std::string> { "The file x.mov cannot be open.",
                                       "Please connect the volume QuillframeNoSuchDisk." }));
    // The media is still shown as far as its preview allows.
    EXPECT_NE(player->mediaView->mediaPlayer(), nullptr);

    // Retry with the disk still missing changes nothing.
    prompt->defaultButton()->sendControlMsg(ControlValueChanged);
    // The same object is expected: a retry that fails keeps the prompt up instead of making a
    // second one.
    EXPECT_EQ(player->volumePrompt, prompt);
    EXPECT_EQ(prompt->superView(), root);

    // Taking the media away ends the question, and the prompt must leave the root's children as
    // well as the volumePrompt pointer.
    player->setMedia(nullptr, nullptr);
    EXPECT_EQ(player->volumePrompt, nullptr);
    for (View* child : root->subViews())
        EXPECT_EQ(dynamic_cast<FloatingMessageView*>(child), nullptr);
}

TEST_F(OfflineMediaTest, WorkingOfflineAsksForNothing)
{
    // Has to be set before the media, since setMedia() is what raises the prompt.
    MediaBrowser::isOffline = true;
    player->setMedia(media.back().get(), nullptr);
    EXPECT_EQ(player->volumePrompt, nullptr);
}

TEST_F(PlayerViewTest, CopyAsImageOfAStillTakesTheFullImage)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    EXPECT_FALSE(v->canCopyAsImage());
    media.push_back(std::make_unique<FakeMedia>(MediaTypeImage, 0, 0.0, "/tmp/p.jpg"));
    auto* picture = new Canvas;
    picture->retain();
    media.back()->picture = picture;
    v->setMedia(media.back().get(), nullptr);
    EXPECT_TRUE(v->canCopyAsImage());
    // Finishes before it returns, so the clipboard is read at once. The check is on the object's
    // address: the picture itself goes out, not a copy.
    v->directCopyAsImage();
    Object* clip = Clipboard::currentClip(nullptr);
    EXPECT_EQ(clip, picture);
    if (clip)
        clip->release();
    Clipboard::setClip(nullptr, ClipboardFromProgram);
    media.back()->picture = nullptr;
    picture->release();
}

// Waiting for a movie frame holds no lock of the view: a writer of its media (another item
// shown meanwhile) gets through during the wait, and the frame still reaches the clipboard.
TEST_F(PlayerViewTest, CopyAsImageOfAMovieWaitsForItsFrameWithoutTheMediaLock)
{
    MediaPlayerView* v = view(MediaPlayerViewSkinPane);
    media.push_back(std::make_unique<FakeMedia>(MediaTypeMovie, 2, 10.0, "/tmp/a.mov"));
    v->setMedia(media.back().get(), nullptr);
    FakePlayer* player = media.back()->lastPlayer;
    ASSERT_NE(player, nullptr);
    auto* frame = new Canvas;
    frame->retain();
    player->frame = frame;
    std::atomic<bool> writerPassed { false };
    // Runs during the wait for the frame. The writer asks from its own thread and gives up if a
    // reader is inside, so join() returns in either case and the flag tells which it was.
    player->whileCapturing = [&] {
        // A writer that gives up rather than wait for a reader.
        std::thread writer([&] {
            if (v->mediaLock.writeLock(true)) {
                v->mediaLock.writeUnlock();
                writerPassed = true;
            }
        });
        writer.join();
        EXPECT_TRUE(writerPassed.load()) << "the wait for the frame held the media lock";
    };
    v->directCopyAsImage();
    Object* clip = Clipboard::currentClip(nullptr);
    EXPECT_EQ(clip, frame);
    if (clip)
        clip->release();
    Clipboard::setClip(nullptr, ClipboardFromProgram);
    // The callback refers to locals of this test, so it is taken out before they go.
    player->whileCapturing = nullptr;
    player->frame = nullptr;
    frame->release();
}

} // namespace
