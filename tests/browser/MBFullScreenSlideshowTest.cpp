/*
 * Steps the slideshow engine through its states and checks which picture its two views hold, how
 * they fade, and when media goes back to the server. A show starts from a parameter block of ids
 * and transforms; the first tick takes it from LoadingFirst to Showing, and later ticks cut to the
 * next picture or pass through InTransition, at whose end the back view becomes the front view.
 * Time moves when a test adds to a fake clock, so seconds of show cost no waiting. That clock is
 * shared, and SetUp sets it back for the next test.
 */
#include "PlayerViewTestSupport.h"

#include "media/MediaTestSupport.h"

#include "browser/MBFullScreenSlideshowController.h"
#include "browser/MBSlideShowParameter.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

double fakeNow = 100.0;
double fakeClock() { return fakeNow; }

// A show of pictures served by fake players, on a 1920 x 1080 tab, timed by a fake clock.
class SlideshowTest : public PlayerPreferencesTest {
protected:
    void SetUp() override
    {
        PlayerPreferencesTest::SetUp();
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { new FakeMediaService });
        tab = new View;
        tab->retain();
        tab->setFrame({ 0, 0, 1920, 1080 });
        show = std::make_unique<MBFullScreenSlideshowController>(tab);
        // Set before a show starts, so the times the engine reads for itself agree with those the
        // tests pass to tick.
        show->clock = fakeClock;
        fakeNow = 100.0;
    }
    void TearDown() override
    {
        // The show works on the tab, so it ends and is destroyed before the tab's subviews and the
        // tab go. The server is the last to leave, after what used its media.
        show->exit();
        show.reset();
        tab->deleteAllSubViews();
        tab->release();
        server.reset();
        PlayerPreferencesTest::TearDown();
    }

    int id(const char* path) { return MediaServer::server()->urlToID(path, false); }
    // The two lists run in parallel: transform i belongs to picture i, and the transforms repeat
    // after four, so five pictures get 0, 1, 2, 3, 0. The speed of 3 seconds includes the
    // transition: with a 0.5 second crossfade a picture rests for 2.5.
    MBSlideShowParameter pictures(int count, int transition)
    {
        MBSlideShowParameter p;
        for (int i = 0; i < count; ++i) {
            std::string path = "/tmp/show/p" + std::to_string(i) + ".jpg";
            p.urlIDs.push_back(id(path.c_str()));
            p.transforms.push_back(SimpleRenderTransform(i % 4));
        }
        p.transition = transition;
        p.speed = 3.0;
        p.transitionTime = 0.5;
        p.loop = false;
        return p;
    }
    // The id of the media the view shows, -1 for none.
    static int shown(MediaView* view) { return view->linkedURLID(); }
    // Makes one tick however long the step is: advance(10) is a single late tick, not a run of
    // small ones.
    void advance(double seconds)
    {
        fakeNow += seconds;
        show->tick(fakeNow);
    }

    std::unique_ptr<MediaServerFixture> server;
    View* tab { nullptr };
    std::unique_ptr<MBFullScreenSlideshowController> show;
};

TEST_F(SlideshowTest, ThreePicturesThroughEachTransition)
{
    // Seconds at rest and seconds in transition for a speed of 3.0: a cut rests for all 3, a
    // crossfade for 3.0 - 0.5 = 2.5, and the scaled crossfade fades for the whole 3, whatever the
    // transition time.
    struct Case {
        int transition;
        double still;
        double fade;
    } cases[] = { { MBSlideShowParameter::Cut, 3.0, 0.0 }, { MBSlideShowParameter::Crossfade, 2.5, 0.5 },
        { MBSlideShowParameter::CrossfadeScale, 0.0, 3.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transition);
        MBSlideShowParameter p = pictures(3, c.transition);
        show->startSlideShow(p, false);
        EXPECT_EQ(show->state(), MBFullScreenSlideshowController::LoadingFirst);
        EXPECT_EQ(shown(show->frontView()), p.urlIDs[0]);
        show->tick(fakeNow);
        std::vector<int> order { shown(show->frontView()) };
        for (int step = 1; step < 3; ++step) {
            // Not due just before the still time is over (the scaled kind is never still).
            if (c.still > 0) {
                // For the crossfade this stops at 2.25 seconds, still at rest; the next 0.25
                // reaches 2.5 and starts the fade.
                advance(c.still - 0.25);
                EXPECT_EQ(show->state(), MBFullScreenSlideshowController::Showing);
                advance(0.25);
            } else {
                show->tick(fakeNow);
            }
            if (c.fade > 0) {
                ASSERT_EQ(show->state(), MBFullScreenSlideshowController::InTransition);
                // Kept before the fade ends, since the two views then change roles and frontView()
                // returns what is now the back view.
                MediaView* outgoing = show->frontView();
                MediaView* incoming = show->backView();
                EXPECT_EQ(incoming->tintColor.alpha, 0.0f);
                advance(c.fade / 2);
                EXPECT_NEAR(outgoing->tintColor.alpha, 0.5f, 1e-5);
                EXPECT_NEAR(incoming->tintColor.alpha, 0.5f, 1e-5);
                if (c.transition == MBSlideShowParameter::CrossfadeScale) {
                    // Halfway the outgoing picture has shrunk to 0.9, while the incoming one is
                    // still enlarged to 1.2 and settles at 1.0 when the fade ends.
                    EXPECT_NEAR(outgoing->zoom, 0.9, 1e-5);
                    EXPECT_NEAR(incoming->zoom, 1.2, 1e-5);
                }
                advance(c.fade / 2);
                EXPECT_EQ(show->state(), MBFullScreenSlideshowController::Showing);
                EXPECT_EQ(show->frontView(), incoming);
                // The view that left the screen has to be emptied, or it would go on holding its
                // media.
                EXPECT_EQ(shown(outgoing), -1);
                EXPECT_EQ(incoming->tintColor.alpha, 1.0f);
                EXPECT_EQ(incoming->zoom, 1.0);
            }
            order.push_back(shown(show->frontView()));
        }
        EXPECT_EQ(order, p.urlIDs);
        // Without loop the last picture stays and the show stops.
        advance(10);
        advance(10);
        EXPECT_EQ(show->state(), MBFullScreenSlideshowController::Stopped);
        EXPECT_EQ(shown(show->frontView()), p.urlIDs[2]);
        show->exit();
    }
}

TEST_F(SlideshowTest, TheNextPictureComesOnlyWhenReadyAndSpaceAdvancesAtOnce)
{
    MBSlideShowParameter p = pictures(3, MBSlideShowParameter::Cut);
    p.loop = true;
    // Taken before the show starts, to reach the fake behind the second picture; released at the
    // end of the test. The cast below holds because the fixture's one service is FakeMediaService.
    Media* second = MediaServer::server()->getMedia(p.urlIDs[1], 0);
    ASSERT_NE(second, nullptr);
    auto* fake = static_cast<FakeMedia*>(second);
    show->startSlideShow(p, false);
    show->tick(fakeNow);
    ASSERT_EQ(show->state(), MBFullScreenSlideshowController::Showing);
    // The next picture is asked for as soon as the first shows; it is still decoding.
    ASSERT_NE(fake->lastPlayer, nullptr);
    fake->lastPlayer->ready = false;
    // Well past the 3 seconds of the first picture: time alone must not bring in a picture that is
    // not ready.
    advance(5);
    EXPECT_EQ(shown(show->frontView()), p.urlIDs[0]);
    fake->lastPlayer->ready = true;
    // The time is already over, so the first tick after the picture is ready makes the change.
    advance(0.01);
    EXPECT_EQ(shown(show->frontView()), p.urlIDs[1]);

    // Space: the third at once, long before its time.
    show->nextStep();
    advance(0.01);
    EXPECT_EQ(shown(show->frontView()), p.urlIDs[2]);
    // Looping goes back to the first.
    advance(3.5);
    EXPECT_EQ(shown(show->frontView()), p.urlIDs[0]);
    second->release();
}

TEST_F(SlideshowTest, TimesThatAreNotFiniteNegativeOrHugeAreBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite become the defaults, 3.0 and 0.5, even minus infinity; finite
    // negative ones become 0, and those above an hour become 3600 seconds. The last case passes
    // through unchanged.
    struct Case {
        double speed, fade;
        double expectedSpeed, expectedFade;
    } cases[] = { { nan, nan, 3.0, 0.5 }, { inf, -inf, 3.0, 0.5 }, { -2, -1, 0, 0 }, { 1e9, 1e9, 3600, 3600 },
        { 4, 0.25, 4, 0.25 } };
    for (const Case& c : cases) {
        MBSlideShowParameter p = pictures(2, MBSlideShowParameter::Crossfade);
        p.speed = c.speed;
        p.transitionTime = c.fade;
        show->startSlideShow(p, false);
        EXPECT_EQ(show->parameter().speed, c.expectedSpeed);
        EXPECT_EQ(show->parameter().transitionTime, c.expectedFade);
    }
    // A NaN crossfade ends like the default one instead of never.
    MBSlideShowParameter p = pictures(2, MBSlideShowParameter::Crossfade);
    // Comparisons with NaN are false, so a fade timed by one would not reach its end. With the
    // defaults it starts at 3.0 - 0.5 = 2.5 seconds and is over 0.5 later.
    p.speed = nan;
    p.transitionTime = nan;
    show->startSlideShow(p, false);
    show->tick(fakeNow);
    advance(2.5);
    ASSERT_EQ(show->state(), MBFullScreenSlideshowController::InTransition);
    advance(0.5);
    EXPECT_EQ(show->state(), MBFullScreenSlideshowController::Showing);
    EXPECT_EQ(shown(show->frontView()), p.urlIDs[1]);
}

TEST_F(SlideshowTest, RandomOrderKeepsEachFileWithItsTransformAndVaries)
{
    std::vector<int> ids;
    std::vector<SimpleRenderTransform> transforms;
    // The id tells which transform belongs to it: 105 was paired with 5 and must still be after
    // the shuffle.
    for (int i = 0; i < 8; ++i) {
        ids.push_back(100 + i);
        transforms.push_back(SimpleRenderTransform(i % 8));
    }
    std::set<std::vector<int>> orders;
    for (int run = 0; run < 5; ++run) {
        std::vector<int> shuffled = ids;
        std::vector<SimpleRenderTransform> turned = transforms;
        MBFullScreenSlideshowController::shuffle(shuffled, turned);
        for (size_t i = 0; i < shuffled.size(); ++i)
            EXPECT_EQ(turned[i], SimpleRenderTransform((shuffled[i] - 100) % 8));
        // Compares the ids without their order but with their number, so a lost or doubled file is
        // noticed.
        EXPECT_EQ(std::multiset<int>(shuffled.begin(), shuffled.end()), std::multiset<int>(ids.begin(), ids.end()));
        orders.insert(shuffled);
    }
    // Eight files have 40320 orders; five even shuffles that all come out alike are next to
    // impossible.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(SlideshowTest, NoFilesLeavesTheEngineAloneAndFitFollowsTheSetting)
{
    MBSlideShowParameter none;
    show->startSlideShow(none, false);
    EXPECT_EQ(show->state(), MBFullScreenSlideshowController::Stopped);
    EXPECT_EQ(shown(show->frontView()), -1);

    MBSlideShowParameter p = pictures(1, MBSlideShowParameter::Cut);
    p.fitToScreen = false;
    show->startSlideShow(p, false);
    EXPECT_EQ(show->frontView()->flags() & MediaViewEnlargeToFrame, 0);
    p.fitToScreen = true;
    // Started again without an exit, so the new setting has to reach the view's flags on a restart
    // as well.
    show->startSlideShow(p, false);
    EXPECT_NE(show->frontView()->flags() & MediaViewEnlargeToFrame, 0);
}

} // namespace

// A parked picture keeps its decoded pixels until the server is over its memory budget: a
// long show would hold every picture it showed. What left the screen goes back at once,
// unless something else still holds it; the show's end gives back the rest.
TEST_F(SlideshowTest, PicturesThatLeftTheScreenGoBackToTheServerUnlessHeldElsewhere)
{
    // Hides the fixture's member of the same name: this is the media server itself, the member is
    // the test fixture around it.
    MediaServer* server = MediaServer::server();
    for (int transition : { MBSlideShowParameter::Cut, MBSlideShowParameter::Crossfade }) {
        SCOPED_TRACE(transition);
        // Four pictures, stopped at the third, give the four situations checked below: gone, gone
        // but held, on screen, and loaded ahead.
        MBSlideShowParameter p = pictures(4, transition);
        // Pictures of their own, the last case's having gone back.
        for (size_t i = 0; i < p.urlIDs.size(); ++i)
            p.urlIDs[i] = id(("/tmp/show/t" + std::to_string(transition) + "-" + std::to_string(i) + ".jpg").c_str());
        // The grid, say, holds the second picture.
        Media* held = server->getMedia(p.urlIDs[1], 0);
        ASSERT_NE(held, nullptr);
        show->startSlideShow(p, false);
        show->tick(fakeNow);
        for (int step = 1; step < 3; ++step) {
            // For a crossfade 3.0 is past the 2.5 seconds of rest and starts the fade, and 1.0
            // more ends it. For a cut 3.0 already changes the picture, and 1.0 is too short to
            // change it again.
            advance(3.0);
            advance(1.0);
            ASSERT_EQ(shown(show->frontView()), p.urlIDs[step]);
        }
        show->tick(fakeNow);
        EXPECT_EQ(server->parkedMedia(p.urlIDs[0]), nullptr) << "the first picture left the screen";
        EXPECT_EQ(server->parkedMedia(p.urlIDs[1]), held) << "what another part holds stays";
        EXPECT_NE(server->parkedMedia(p.urlIDs[2]), nullptr) << "on screen";
        EXPECT_NE(server->parkedMedia(p.urlIDs[3]), nullptr) << "loaded ahead";
        show->exit();
        // Picture 1 is left out, since the test still holds it; its reference goes at the end of
        // the round.
        for (int i : { 0, 2, 3 })
            EXPECT_EQ(server->parkedMedia(p.urlIDs[i]), nullptr) << i;
        EXPECT_EQ(server->parkedMedia(p.urlIDs[1]), held);
        held->release();
    }
}
