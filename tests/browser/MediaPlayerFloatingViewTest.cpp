/*
 * Drives a floating player panel through its own controls and checks what reaches the media view
 * under it, the fake player and the stored preferences. The fixture makes the media view first, as
 * the panel's constructor takes it, and owns the media it hands out. A test sets a media, moves a
 * slider or button, then reads the panel, the media view's zoom and offsets, or the player's rate
 * and position.
 */
#include "PlayerViewTestSupport.h"

#include "browser/MediaPlayerFloatingView.h"
#include "browser/MediaPlayerFloatingViewHandler.h"
#include "media/MediaView.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingView.h"
#include "ui/Slider.h"

#include <memory>
#include <string>
#include <vector>

using namespace orvel;
using namespace orvel::test;

namespace {

std::string text(const String& s) { return s.asCString(); }

// A media of which no player can be made.
class PlayerlessMedia : public FakeMedia {
public:
    using FakeMedia::FakeMedia;
    MediaPlayer* generatePlayer() override { return nullptr; }
};

struct CountingHandler : MediaPlayerFloatingViewHandler {
    void exitFullScreen(MediaPlayerFloatingView*) override { ++exits; }
    void previousMedia(MediaPlayerFloatingView*) override { ++previous; }
    void nextMedia(MediaPlayerFloatingView*) override { ++next; }
    int exits { 0 };
    int previous { 0 };
    int next { 0 };
};

// The panel over a 1000 x 750 media view, as the full-screen player makes it.
class FloatingPlayerTest : public PlayerPreferencesTest {
protected:
    // The fixture retains both views and gives up the same references in TearDown(). The base
    // class goes first here and last there.
    void SetUp() override
    {
        PlayerPreferencesTest::SetUp();
        mediaView = new MediaView;
        mediaView->retain();
        mediaView->setFrame({ 0, 0, 1000, 750 });
        panel = new MediaPlayerFloatingView(mediaView, MediaPlayerFloatingViewSkinFullScreen);
        panel->retain();
        panel->setFrame({ 0, 0, 420, 200 });
    }
    void TearDown() override
    {
        // The panel must let go of its media while the object lives: media.clear() deletes through
        // unique_ptr, whatever references are still counted.
        panel->setMedia(nullptr, nullptr);
        panel->release();
        mediaView->release();
        media.clear();
        PlayerPreferencesTest::TearDown();
    }
    // The returned reference stays good when the vector grows, since the pointers move and the
    // objects do not. Level 2 gets a duration of 10 seconds, other levels get 0. The colon in the
    // path is there for the captions, which show a slash in its place.
    template<typename M = FakeMedia> M& make(MediaType type, int level, int width = 640, int height = 480)
    {
        media.push_back(std::make_unique<M>(type, level, level == 2 ? 10.0 : 0.0, "/tmp/clips/take:one.mov", width,
            height));
        return static_cast<M&>(*media.back());
    }
    void width(float w) { panel->setFrame({ 0, 0, w, 200 }); }
    // The order must match the rows of the case table, as the vectors are compared position by
    // position. The list names View* as its element type because buttons, sliders and captions
    // give no common type to deduce.
    std::vector<bool> shownControls()
    {
        std::vector<bool> shown;
        for (View* v : std::initializer_list<View*> { panel->loopButton, panel->volumeSlider, panel->muteButton,
                 panel->exitButton, panel->startButton, panel->backButton, panel->forwardButton, panel->endButton,
                 panel->timeSlider, panel->timeCaption, panel->playButton })
            shown.push_back(v->isVisible());
        return shown;
    }

    MediaView* mediaView { nullptr };
    MediaPlayerFloatingView* panel { nullptr };
    // Earlier media stay alive until teardown, so the panel can still let go of the former one
    // when a new one is set.
    std::vector<std::unique_ptr<FakeMedia>> media;
};

// Two rows sit on either side of a limit: at 336 the loop button still shows, at 335 it is gone.
// One panel serves all rows, so the step from width 156 to level 1 at 420 also proves that hidden
// controls come back.
TEST_F(FloatingPlayerTest, ControlsShowByWidthAndTimeControlLevel)
{
    using B = std::vector<bool>;
    // loop, volume, mute, exit, start, back, forward, end, time slider, time, play.
    struct Case {
        int level;
        float width;
        B shown;
    } cases[] = {
        { 2, 420, B { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { 2, 336, B { 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { 2, 335, B { 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { 2, 280, B { 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1 } },
        { 2, 172, B { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1 } },
        { 2, 156, B { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1 } },
        { 1, 420, B { 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1 } },
        { 0, 420, B { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { 0, 200, B { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " width " << c.width);
        panel->setMedia(&make(c.level == 0 ? MediaTypeImage : MediaTypeMovie, c.level), nullptr);
        width(c.width);
        EXPECT_EQ(shownControls(), c.shown);
        // The zoom row and the media buttons always show; without time control they sit lower.
        for (View* v : std::initializer_list<View*> { panel->previousButton, panel->nextButton, panel->zoomSlider,
                 panel->scaleCaption, panel->zoomCaption, panel->scaleButton })
            EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(panel->zoomSlider->frame().top, c.level == 0 ? 120 : 100);
        // The two values follow different conditions: level 1 has the low bar of 60, yet its zoom
        // row stays at 100 as with level 2.
        EXPECT_EQ(panel->controlBarHeight, c.level == 2 ? 80 : 60);
    }
    // The 420 x 200 panel: button row at 147, time slider at 127, exit at 370, play at 200.
    panel->setMedia(&make(MediaTypeMovie, 2), nullptr);
    width(420);
    EXPECT_EQ(panel->playButton->frame(), (Rectangle { 200, 147, 220, 167 }));
    EXPECT_EQ(panel->exitButton->frame().left, 370);
    EXPECT_EQ(panel->timeSlider->frame().top, 127);
    EXPECT_EQ(text(panel->caption()), "take/one");
}

// The slider's 0 to 1 maps to a zoom of 1 + 16 x value, and the read-out multiplies that zoom by
// the fitted scale. At 1.0 this is 17 x 0.25 = 4.25, shown as 425%.
TEST_F(FloatingPlayerTest, ZoomRunsFromOneToSeventeenAndSnapsToThePictureSize)
{
    // 4000 x 3000 fitted into 1000 x 750: a quarter of its size.
    FakeMedia& picture = make(MediaTypeImage, 0, 4000, 3000);
    panel->setMedia(&picture, nullptr);
    EXPECT_EQ(text(panel->zoomText()), "25%");
    EXPECT_EQ(mediaView->zoom, 1.0);

    panel->zoomSlider->setDoubleValue(1.0, 0, true);
    EXPECT_EQ(mediaView->zoom, 17.0);
    EXPECT_EQ(text(panel->zoomText()), "425%");

    // 4 x 0.25 lies in the snap window: drawn at its own pixel size.
    panel->zoomSlider->setDoubleValue(3.1 / 16, 0, true);
    // Unsnapped the zoom would be 1 + 3.1 = 4.1, or 102.5%; it is pulled to 1 / 0.25 = 4. Compared
    // as float to allow for rounding.
    EXPECT_FLOAT_EQ(float(mediaView->zoom), 4.0f);
    EXPECT_EQ(text(panel->zoomText()), "100%");

    // Dragged, then back to 0: zoom 1 and the offsets go back to the centre.
    mediaView->offsetX = 300;
    mediaView->offsetY = -200;
    panel->zoomSlider->setDoubleValue(0.0, 0, true);
    EXPECT_EQ(mediaView->zoom, 1.0);
    EXPECT_EQ(mediaView->offsetX, 0.0);
    EXPECT_EQ(mediaView->offsetY, 0.0);

    // New media: zoom and offsets reset, the read-out is the fitted percentage.
    panel->zoomSlider->setDoubleValue(0.5, 0, true);
    mediaView->offsetX = 50;
    // Half way the slider stood for zoom 9, so a zoom of 1 afterwards comes from the reset. The
    // new picture fits at 1000 / 2000, hence 50%.
    panel->setMedia(&make(MediaTypeImage, 0, 2000, 1500), nullptr);
    EXPECT_EQ(mediaView->zoom, 1.0);
    EXPECT_EQ(mediaView->offsetX, 0.0);
    EXPECT_EQ(text(panel->zoomText()), "50%");
}

// Labels and values alternate in one flat list, and the kind decides which pairs appear: a sound
// takes its codec from soundCodec, an image from videoCodec, an unknown kind shows its size alone.
// 25.7 frames read as 25, cut and not rounded. Sizes count in thousands, so 999 stays in bytes and
// 1000 becomes 1.00 KB.
TEST_F(FloatingPlayerTest, InformationBlockByKindAndSize)
{
    struct Case {
        MediaType type;
        long long size;
        std::vector<std::string> texts;
    } cases[] = {
        { MediaTypeMovie, 1500000,
            { "Type", "Movie", "FPS", "25", "Width", "640", "Height", "480", "Codec", "H.264", "Size", "1.50 MB" } },
        { MediaTypeSound, 999, { "Type", "Sound", "Codec", "AAC", "Size", "999 Bytes" } },
        { MediaTypeImage, 1000, { "Type", "Image", "Width", "640", "Height", "480", "Codec", "H.264", "Size", "1.00 KB" } },
        { MediaTypeUnknown, 2500000000LL, { "Type", "Unknown", "Size", "2.50 GB" } },
    };
    for (const Case& c : cases) {
        FakeMedia& m = make(c.type, 2);
        MediaPreview* preview = m.grabPreview();
        preview->fps = 25.7;
        preview->videoCodec = "H.264";
        preview->soundCodec = "AAC";
        preview->fileSize = c.size;
        preview->release();
        panel->setMedia(&m, nullptr);
        std::vector<std::string> texts;
        for (const String& t : panel->infoTexts())
            texts.push_back(text(t));
        EXPECT_EQ(texts, c.texts);
    }
    panel->setMedia(nullptr, nullptr);
    EXPECT_TRUE(panel->infoTexts().empty());
    EXPECT_EQ(text(panel->caption()), "No clip selected");
}

TEST_F(FloatingPlayerTest, TransportMuteAndHandOver)
{
    FakeMedia& m = make(MediaTypeMovie, 2);
    panel->setMedia(&m, nullptr);
    FakePlayer* p = m.lastPlayer;
    ASSERT_NE(p, nullptr);
    panel->playButton->setDown(true, true);
    EXPECT_EQ(p->rate, 1.0);
    panel->forwardButton->setDown(true, true);
    EXPECT_EQ(p->rate, 8.0);
    panel->forwardButton->setDown(false, true);
    EXPECT_EQ(p->rate, 1.0);
    panel->endButton->setDown(true, true);
    panel->endButton->setDown(false, true);
    EXPECT_EQ(p->position, 10.0);
    EXPECT_EQ(text(panel->timeCaption->caption()), "00:00:10");
    panel->loopButton->setDown(true, true);
    EXPECT_EQ(p->playFlags, 2);

    // Muted by the slider reaching 0, un-muted by the button: back to full volume.
    panel->volumeSlider->setDoubleValue(0.0, 0, true);
    EXPECT_TRUE(panel->muteButton->isDown());
    panel->muteButton->setDown(false, true);
    EXPECT_EQ(panel->soundVolume, 1.0);
    EXPECT_EQ(panel->volumeSlider->doubleValue(0), 1.0);
    // This time a volume other than 0 came before the mute, so un-muting brings back 0.4 and not
    // full volume.
    panel->volumeSlider->setDoubleValue(0.4, 0, true);
    panel->muteButton->setDown(true, true);
    EXPECT_EQ(panel->soundVolume, 0.0);
    panel->muteButton->setDown(false, true);
    EXPECT_EQ(panel->soundVolume, 0.4);

    // The pair goes out with a reference each; the same media again changes nothing.
    Media* out = nullptr;
    MediaPlayer* player = nullptr;
    panel->linkedMedia(out, player);
    EXPECT_EQ(out, &m);
    EXPECT_EQ(player, p);
    // The null player must not be taken as a request for a new one: the panel keeps p.
    panel->setMedia(&m, nullptr);
    EXPECT_EQ(mediaView->mediaPlayer(), p);
    out->release();
    player->release();
}

TEST_F(FloatingPlayerTest, AMediaWithoutPlayerIsAnEmptyPlayer)
{
    // The media claims level 2, but without a player the panel falls to level 0 and hides the time
    // controls; the caption still comes from the path.
    PlayerlessMedia& m = make<PlayerlessMedia>(MediaTypeMovie, 2);
    panel->setMedia(&m, nullptr);
    EXPECT_EQ(mediaView->mediaPlayer(), nullptr);
    EXPECT_EQ(panel->timeControlLevel, 0);
    EXPECT_EQ(text(panel->caption()), "take/one");
    EXPECT_FALSE(panel->playButton->isVisible());
    EXPECT_FALSE(panel->timeSlider->isVisible());
    // Both calls must cope with the missing player, and the read-outs give 0 in its place.
    panel->play();
    panel->step(1);
    EXPECT_EQ(panel->timeRate(), 0.0);
    EXPECT_EQ(panel->timePosition(), 0.0);
}

TEST_F(FloatingPlayerTest, ButtonsAskTheHandlerAndTheCloseButtonHidesThePanel)
{
    // Without a handler nothing happens.
    for (Button* b : { panel->previousButton, panel->nextButton, panel->exitButton }) {
        // A click is a press with false and a release with true as second argument; the counts
        // below show that the pair makes one request.
        b->setDown(true, false);
        b->setDown(false, true);
    }
    CountingHandler handler;
    panel->setActionHandler(&handler);
    for (Button* b : { panel->previousButton, panel->nextButton, panel->nextButton, panel->exitButton }) {
        b->setDown(true, false);
        b->setDown(false, true);
    }
    EXPECT_EQ(handler.previous, 1);
    EXPECT_EQ(handler.next, 2);
    EXPECT_EQ(handler.exits, 1);

    ASSERT_NE(panel->closeButton, nullptr);
    panel->closeButton->setDown(true, false);
    panel->closeButton->setDown(false, true);
    EXPECT_FALSE(panel->isVisible());
    Event move;
    move.type = MouseMoved;
    // The hidden panel still takes mouse events from the root, and a move is what brings it back.
    panel->rootMouseEvent(move);
    EXPECT_TRUE(panel->isVisible());
    // ESCAPE does not hide it.
    panel->close();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(FloatingPlayerTest, TheScaleToggleIsStoredAndReadByTheNextPanel)
{
    EXPECT_TRUE(panel->scaleButton->isDown());
    // 27 and 31 differ by 4, the bit that goes on when the button comes up. The stored value is
    // the reverse of the button: up is 1.
    EXPECT_EQ(mediaView->flags(), 27);
    panel->scaleButton->setDown(false, true);
    EXPECT_EQ(mediaView->flags(), 31);
    EXPECT_EQ(Preferences::integerValue("MBFLOATPLAYER_SCALETOFRAME", 0), 1);
    // Nothing but the constructor and retain() runs before the check, so the preference is read
    // during construction, and by another skin as well.
    auto* later = new MediaPlayerFloatingView(mediaView, MediaPlayerFloatingViewSkinPlain);
    later->retain();
    EXPECT_FALSE(later->scaleButton->isDown());
    later->release();
}

} // namespace
