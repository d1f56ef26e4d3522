/*
 * Checks what a media view sends to the renderer while its player is ready, loading, failed or
 * being replaced, and when it gives player references back. The tests hand scripted players to a
 * view, draw it into a recorder and compare the recorded calls, matrices, blend modes and turn
 * angles. draw() empties the recorder first, so expectations see one frame, while the players' own
 * counters add up over a test. The turning icon and the release of a previous player depend on
 * renderThreadSpendTime, so those tests tick the view between draws.
 */
#include "MediaViewTestSupport.h"

#include "media/MediaViewZoneSelectionChangeListener.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/DrawCallRecorder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int fitAll = MediaViewCenterX | MediaViewCenterY | MediaViewEnlargeToFrame | MediaViewShrinkToFit;

// Also keeps the transforms and outlines a media view sets.
class MediaDrawRecorder : public DrawCallRecorder {
public:
    void setTransform(const Matrix& matrix) override
    {
        transforms.push_back(matrix);
        record("transform", {}, {});
    }
    void strokeBox(Rectangle box, Color color) override { record("strokeBox", box, { color }); }
    void drawCanvas(Canvas* canvas, float x, float y, float z, float width, float height, Color tint, Color add,
        SimpleRenderTransform transform, float centerX, float centerY, float angle, bool nearest) override
    {
        DrawCallRecorder::drawCanvas(canvas, x, y, z, width, height, tint, add, transform, centerX, centerY, angle,
            nearest);
        // One entry is added per canvas call, so turns[i] belongs to the i-th canvas draw and not
        // to calls[i] when transforms are recorded in between.
        turns.push_back({ centerX, centerY, angle });
    }

    std::vector<std::string> ops() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.op);
        return names;
    }
    void reset()
    {
        calls.clear();
        blends.clear();
        transforms.clear();
        turns.clear();
    }

    struct Turn {
        float centerX, centerY, angle;
    };
    std::vector<Matrix> transforms;
    std::vector<Turn> turns;
};

struct ZoneChanges : MediaViewZoneSelectionChangeListener {
    void mediaViewZoneSelectionChanged() override { ++changes; }
    int changes { 0 };
};

class MediaViewDrawing : public ::testing::Test {
protected:
    void draw(MediaView& view, Rectangle frame)
    {
        recorder.reset();
        view.drawContent(&recorder, frame);
    }

    // Built before the test body runs, so it is there before a view or player is made and goes
    // after the test's locals are gone.
    MediaServerFixture server { {} };
    MediaDrawRecorder recorder;
};

TEST_F(MediaViewDrawing, AReadyPlayerRendersUnderTheMatrixWithItsHintAndFlags)
{
    // The width limits the fit: 800 / 4000 = 0.2 against 800 / 3000 = 0.267. The media is
    // therefore 800 x 600 on screen, which is the hint the player gets, and centring leaves (800 -
    // 600) / 2 = 100 above it, read back as m[13].
    ShownItem item(4000, 3000);
    auto view = makeMediaView(800, 800, fitAll);
    view->setBlendFunc(BlendFunc::SrcAlpha, BlendFunc::One);
    view->tintColor = { 0.5f, 1, 1, 1 };
    view->setMediaPlayer(item.player);
    // Starts with a bit other than bit 0 set: without smooth scaling the player must see 4 | 1 = 5
    // during the call, and 4 must be back afterwards.
    item.player->renderFlags = 4;

    for (bool smooth : { true, false }) {
        SCOPED_TRACE(smooth);
        view->smoothScaling = smooth;
        draw(*view, { 0, 0, 800, 800 });
        // The player renders itself, so the recorder sees just the matrix being set and then put
        // back to identity. Without the second transform later drawing would be scaled by 0.2 as
        // well.
        EXPECT_EQ(recorder.ops(), (std::vector<std::string> { "transform", "transform" }));
        ASSERT_EQ(recorder.transforms.size(), 2u);
        EXPECT_NEAR(recorder.transforms[0].m[0], 0.2f, 1e-6);
        EXPECT_NEAR(recorder.transforms[0].m[13], 100, 1e-4);
        EXPECT_EQ(recorder.transforms[1].kind, Matrix::Identity);
        ASSERT_EQ(recorder.blends.size(), 1u);
        EXPECT_EQ(recorder.blends[0].source, int(BlendFunc::SrcAlpha));
        EXPECT_EQ(recorder.blends[0].destination, int(BlendFunc::One));
        EXPECT_EQ(item.player->hintWidth, 800);
        EXPECT_EQ(item.player->hintHeight, 600);
        // Bit 0 only for the render call, the other bits left alone.
        EXPECT_EQ(item.player->renderFlagsSeen, smooth ? 4 : 5);
        EXPECT_EQ(item.player->renderFlags.load(), 4);
    }

    // A ready player without a record draws nothing.
    item.media->setPreview(nullptr);
    int renders = item.player->renders;
    draw(*view, { 0, 0, 800, 800 });
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(item.player->renders, renders);
}

TEST_F(MediaViewDrawing, ThePreviewCanvasFlagDrawsTheRecordsPictureInsteadOfThePlayer)
{
    ShownItem item(400, 200);
    MediaPreview* record = item.media->grabPreview();
    auto* picture = new Canvas;
    picture->setSize(128, 128);
    record->setCanvas(picture);
    // The picture fills just 128 x 64 of the 128 x 128 canvas. The whole canvas is drawn at its
    // own size and the matrix does the scaling: 800 / 128 = 400 / 64 = 6.25. Fitting by the canvas
    // height instead would squeeze the picture into half the frame's height.
    record->pictureWidth = 128;
    record->pictureHeight = 64;
    auto view = makeMediaView(800, 400, fitAll | MediaViewShowPreviewCanvas);
    view->setMediaPlayer(item.player);

    draw(*view, { 0, 0, 800, 400 });
    EXPECT_EQ(item.player->renders, 0);
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "transform", "canvas", "transform" }));
    EXPECT_EQ(recorder.calls[1].canvas, picture);
    EXPECT_EQ(recorder.calls[1].width, 128);
    EXPECT_EQ(recorder.calls[1].height, 128);
    // The 128 x 64 picture fills the 800 x 400 frame.
    Coordinate3D corner = recorder.transforms[0].transform({ 128, 64, 0, 1 });
    EXPECT_FLOAT_EQ(corner.x, 800);
    EXPECT_FLOAT_EQ(corner.y, 400);
    ASSERT_EQ(recorder.blends.size(), 2u);
    EXPECT_EQ(recorder.blends[0].source, int(BlendFunc::SrcAlpha));
    // After the picture a second blend call sets the source factor to One, so the SrcAlpha
    // blending used for it does not carry over to what is drawn next.
    EXPECT_EQ(recorder.blends[1].source, int(BlendFunc::One));

    // Without a canvas in the record nothing more is drawn.
    record->setCanvas(nullptr);
    draw(*view, { 0, 0, 800, 400 });
    EXPECT_TRUE(recorder.calls.empty());
    record->release();
}

TEST_F(MediaViewDrawing, StatusIconsTurnWhileLoadingAndStandStillWhenTheLoadFailed)
{
    ShownItem item(400, 300);
    item.player->ready = false;
    auto view = makeMediaView(300, 200, fitAll);
    // Taken before the player is set, so the time measured from here is at least as long as the
    // time the view turns the icon for. That makes turned below a lower bound for the angle.
    double before = Timer::timeStamp();
    view->setMediaPlayer(item.player);
    Canvas* working = GetDefaultImage(WorkingIconImage);
    Canvas* failed = GetDefaultImage(UnknownIconImage);
    ASSERT_NE(working, nullptr);
    ASSERT_NE(failed, nullptr);

    draw(*view, { 0, 0, 300, 200 });
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "canvas" }));
    EXPECT_EQ(recorder.calls[0].canvas, working);
    // The icon is centred in the 300 x 200 frame and its corner cut to whole pixels: an icon 33
    // wide would start at int(150 - 16.5) = 133. The turn centre is derived from this cut corner,
    // not from the frame's centre.
    EXPECT_EQ(recorder.calls[0].x, float(int(150 - working->width() * 0.5f)));
    EXPECT_EQ(recorder.calls[0].y, float(int(100 - working->height() * 0.5f)));
    EXPECT_EQ(recorder.calls[0].colors[0], UILightColor);
    EXPECT_EQ(recorder.turns[0].angle, 0);
    EXPECT_EQ(recorder.turns[0].centerX, recorder.calls[0].x + working->width() / 2.0f);

    // Each tick turns the icon backwards at 4 radians per second.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    view->renderThreadSpendTime();
    double turned = -4.0 * (Timer::timeStamp() - before);
    draw(*view, { 0, 0, 300, 200 });
    EXPECT_LT(recorder.turns[0].angle, -0.19);
    EXPECT_GE(recorder.turns[0].angle, turned);

    item.media->loadState = MediaLoadFailed;
    draw(*view, { 0, 0, 300, 200 });
    // The failed icon is drawn twice: a black copy one pixel right and down as a shadow, then the
    // light one on top. The other way round the shadow would cover the icon. Both angles are 0
    // although the working icon had already turned.
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "canvas", "canvas" }));
    float x = float(int(150 - failed->width() * 0.5f));
    float y = float(int(100 - failed->height() * 0.5f));
    EXPECT_EQ(recorder.calls[0].canvas, failed);
    EXPECT_EQ(recorder.calls[0].x, x + 1);
    EXPECT_EQ(recorder.calls[0].y, y + 1);
    EXPECT_EQ(recorder.calls[0].colors[0], Color::black);
    EXPECT_EQ(recorder.calls[1].x, x);
    EXPECT_EQ(recorder.calls[1].y, y);
    EXPECT_EQ(recorder.calls[1].colors[0], UILightColor);
    EXPECT_EQ(recorder.turns[0].angle, 0);
    EXPECT_EQ(recorder.turns[1].angle, 0);
}

TEST_F(MediaViewDrawing, ALoadingMediaShowsItsThumbnailWithoutIcon)
{
    ShownItem item(400, 300);
    item.player->ready = false;
    auto* thumbnail = new Canvas;
    thumbnail->setSize(40, 30);
    item.media->setHighResThumbnail(thumbnail);
    auto view = makeMediaView(800, 600, fitAll);
    view->setMediaPlayer(item.player);

    draw(*view, { 0, 0, 800, 600 });
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "transform", "canvas", "transform" }));
    EXPECT_EQ(recorder.calls[1].canvas, thumbnail);
    // The matrix is built for the thumbnail's own pixels: 10 times up to the media's 400 x 300,
    // then 2 times to fit the frame, so the corner 40, 30 lands at 800, 600.
    Coordinate3D corner = recorder.transforms[0].transform({ 40, 30, 0, 1 });
    EXPECT_FLOAT_EQ(corner.x, 800);
    EXPECT_FLOAT_EQ(corner.y, 600);
}

TEST_F(MediaViewDrawing, ThePreviousMediaStaysUpWhileTheNextLoadsForAtMostItsHoldTime)
{
    ShownItem shown(400, 300);
    ShownItem next(400, 300);
    next.player->ready = false;
    auto view = makeMediaView(400, 300, fitAll);
    view->setMediaPlayer(shown.player);
    // The old player is ready and the new one is not, so the view keeps both: it draws the old one
    // while it waits for the new one.
    view->setMediaPlayer(next.player);

    draw(*view, { 0, 0, 400, 300 });
    EXPECT_EQ(shown.player->renders, 1);

    // The tick after the hold time lets the previous player go; the working icon shows.
    view->renderThreadSpendTime();
    draw(*view, { 0, 0, 400, 300 });
    EXPECT_EQ(shown.player->renders, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(int(MediaView::previousPlayerHoldTime * 1000) + 50));
    view->renderThreadSpendTime();
    EXPECT_EQ(shown.player->retainCount(), 1);
    EXPECT_GE(shown.player->forgets, 1);
    draw(*view, { 0, 0, 400, 300 });
    EXPECT_EQ(shown.player->renders, 2);
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "canvas" }));
    EXPECT_EQ(recorder.calls[0].canvas, GetDefaultImage(WorkingIconImage));

    // Once ready, the new player renders.
    next.player->ready = true;
    view->renderThreadSpendTime();
    draw(*view, { 0, 0, 400, 300 });
    EXPECT_EQ(next.player->renders, 1);
}

TEST_F(MediaViewDrawing, SwitchingKeepsAPreviousPlayerOnlyWhenItHasSomethingToShow)
{
    struct Case {
        const char* name;
        bool oldReady, newReady;
        bool keepsOld;
    };
    const Case cases[] = {
        { "new player ready", true, true, false },
        { "old player has nothing either", false, false, false },
        { "new player loading over a ready one", true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownItem old(400, 300);
        ShownItem next(400, 300);
        old.player->ready = c.oldReady;
        next.player->ready = c.newReady;
        auto view = makeMediaView(400, 300, fitAll);
        view->setMediaPlayer(old.player);
        view->setMediaPlayer(next.player);
        // Two references mean the item's own plus one in the view. The old player is held just in
        // the last case, the new one in all three.
        EXPECT_EQ(old.player->retainCount(), c.keepsOld ? 2 : 1);
        EXPECT_EQ(next.player->retainCount(), 2);
    }
}

TEST_F(MediaViewDrawing, SettingTheSamePlayerTwiceHoldsOneReferenceAndDestructionGivesItBack)
{
    ShownItem item(400, 300);
    {
        auto view = makeMediaView(400, 300, fitAll);
        view->setMediaPlayer(item.player);
        view->setMediaPlayer(item.player);
        // A second retain would show as 3 here, and letting go of the player to take it again
        // would raise forgets above 1 at the end.
        EXPECT_EQ(item.player->retainCount(), 2);
    }
    EXPECT_EQ(item.player->retainCount(), 1);
    EXPECT_EQ(item.player->forgets, 1);
}

TEST_F(MediaViewDrawing, TheZoneDimsTheMediaAroundItAndShowsItsHandles)
{
    ShownItem item(640, 480);
    auto view = makeMediaView(320, 240, fitAll);
    view->zoneSelectionEnabled = true;
    view->zone = { 100, 100, 300, 200 };
    view->setMediaPlayer(item.player);

    draw(*view, { 0, 0, 320, 240 });
    std::vector<DrawCallRecorder::Call> fills = recorder.ofKind("fillBox");
    std::vector<DrawCallRecorder::Call> outlines = recorder.ofKind("strokeBox");
    // Four dimming fills come first, then eight handles. The bands above and below span the full
    // width and the side ones just the zone's height, so no pixel is dimmed twice.
    ASSERT_EQ(fills.size(), 12u);
    ASSERT_EQ(outlines.size(), 1u);
    // The zone at scale 0.5 is 50, 50, 150, 100 in the view.
    EXPECT_EQ(fills[0].box, (Rectangle { 0, 0, 320, 50 }));
    EXPECT_EQ(fills[1].box, (Rectangle { 0, 100, 320, 240 }));
    EXPECT_EQ(fills[2].box, (Rectangle { 0, 50, 50, 100 }));
    EXPECT_EQ(fills[3].box, (Rectangle { 150, 50, 320, 100 }));
    EXPECT_EQ(fills[0].colors[0], (Color { 0.6f, 0, 0, 0 }));
    EXPECT_EQ(outlines[0].box, (Rectangle { 50, 50, 149, 99 }));
    EXPECT_EQ(outlines[0].colors[0].alpha, 0.3f);
    EXPECT_EQ(outlines[0].colors[0].red, UISelectColor.red);
    // Top-left handle one pixel inside, bottom-right one its size plus one inside.
    EXPECT_EQ(fills[4].box, (Rectangle { 51, 51, 61, 61 }));
    EXPECT_EQ(fills[6].box, (Rectangle { 139, 89, 149, 99 }));

    // A zone covering the whole media dims nothing.
    view->zone = { 0, 0, 640, 480 };
    draw(*view, { 0, 0, 320, 240 });
    EXPECT_EQ(recorder.ofKind("fillBox").size(), 8u);
}

TEST_F(MediaViewDrawing, TheEndOfLoadingBringsTheZoneIntoTheMediaAndTellsTheListener)
{
    ShownItem item(640, 480, TransformRotate90);
    item.player->ready = false;
    ZoneChanges listener;
    auto view = makeMediaView(320, 240, fitAll);
    view->zoneSelectionEnabled = true;
    view->zoneListener = &listener;
    view->setMediaPlayer(item.player);
    // Setting the player tells the listener at once, while the zone is still empty. The tick
    // below, which finds the player still loading, adds no second notice.
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(view->zone, (Rectangle {}));

    view->renderThreadSpendTime();
    EXPECT_EQ(listener.changes, 1);
    item.player->ready = true;
    view->renderThreadSpendTime();
    EXPECT_EQ(listener.changes, 2);
    // The empty zone becomes the whole media as displayed: the quarter turn makes 640 x 480 into
    // 480 x 640.
    EXPECT_EQ(view->zone, (Rectangle { 0, 0, 480, 640 }));
}

} // namespace
