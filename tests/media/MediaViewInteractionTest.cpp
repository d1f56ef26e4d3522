/*
 * Checks how a media view reacts to presses, drags, the wheel and forwarded mouse moves. A press
 * picks what the following drags work on: a handle of the selection zone, the zone as a whole or
 * the scroll offset, unless an interactive media gets it first. Drags arrive in view pixels and
 * are turned into media pixels by the displayed scale. The tests call the handlers directly; one
 * test covers handleMouseEvent, whose result tells whether the view takes an event at all.
 */
#include "MediaViewTestSupport.h"

#include "media/MediaViewZoneSelectionChangeListener.h"
#include "ui/RecordingRenderContext.h"
#include "ui/RootView.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int fitAll = MediaViewCenterX | MediaViewCenterY | MediaViewEnlargeToFrame | MediaViewShrinkToFit;

struct ZoneChanges : MediaViewZoneSelectionChangeListener {
    void mediaViewZoneSelectionChanged() override { ++changes; }
    int changes { 0 };
};

void press(MediaView& view, double x, double y) { view.leftMouseDown(mouseEvent(LeftMouseDown, x, y)); }
void dragTo(MediaView& view, double x, double y) { view.mouseDrag(mouseEvent(MouseDrag, x, y)); }

// Presses place the zone through the view's rectangle in its window, so these views live in
// a root view. The pool deletes both once they are let go; the view gives its player back first.
class RootedMediaView {
public:
    RootedMediaView(float width, float height, int flags)
        : root(new RootView)
        , view(new MediaView)
    {
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        view->setFrame({ 100, 50, 100 + width, 50 + height });
        view->setFlags(flags);
        view->link(root);
        RecordingRenderContext context;
        root->render(&context);
    }
    ~RootedMediaView()
    {
        // The player is given back while the view is still linked, the view then leaves the tree,
        // and the root is let go last.
        view->setMediaPlayer(nullptr);
        view->unlink();
        root->release();
    }
    // A copy would unlink the same view and release the same root a second time.
    RootedMediaView(const RootedMediaView&) = delete;
    RootedMediaView& operator=(const RootedMediaView&) = delete;

    MediaView* operator->() const { return view; }
    MediaView& operator*() const { return *view; }

    RootView* root;
    MediaView* view;
};

class MediaViewInteraction : public ::testing::Test {
protected:
    MediaServerFixture server { {} };
};

// A 640 x 480 media shown at half size in a 320 x 240 view, the zone 100, 100, 300, 200 on
// it: 50, 50, 150, 100 in the view.
TEST_F(MediaViewInteraction, DraggingAHandleOrTheZoneMovesItWithinTheMedia)
{
    struct Case {
        const char* name;
        Rectangle start;
        double pressX, pressY;
        double dragX, dragY;
        int handle;
        Rectangle zone;
    };
    // Handles are 0 top-left, 2 bottom-right, 4 top, 5 right, 6 bottom, 7 left and 8 the whole
    // zone. At half scale a drag counts double: 140, 90 to 170, 100 moves the corner by 60, 20,
    // from 300, 200 to 360, 220. An edge stops 20 short of the opposite one, so a left edge
    // dragged to 500 ends at 300 - 20 = 280. The whole zone is pushed back with its size kept: 700
    // to 900 becomes 440 to 640.
    const Case cases[] = {
        { "bottom-right corner at half scale", { 100, 100, 300, 200 }, 140, 90, 170, 100, 2, { 100, 100, 360, 220 } },
        { "top-left corner", { 100, 100, 300, 200 }, 52, 52, 62, 62, 0, { 120, 120, 300, 200 } },
        { "left edge past the right edge", { 100, 100, 300, 200 }, 52, 72, 252, 72, 7, { 280, 100, 300, 200 } },
        { "left edge past the media", { 100, 100, 300, 200 }, 52, 72, -48, 72, 7, { 0, 100, 300, 200 } },
        { "top edge past the media", { 100, 100, 300, 200 }, 96, 52, 96, -48, 4, { 100, 0, 300, 200 } },
        { "bottom edge", { 100, 100, 300, 200 }, 96, 90, 96, 100, 6, { 100, 100, 300, 220 } },
        { "right edge", { 100, 100, 300, 200 }, 140, 72, 150, 72, 5, { 100, 100, 320, 200 } },
        { "whole zone beyond the right border", { 100, 100, 300, 200 }, 100, 75, 400, 75, 8, { 440, 100, 640, 200 } },
        { "a press outside the zone still moves it", { 100, 100, 300, 200 }, 5, 5, -5, 5, 8, { 80, 100, 280, 200 } },
        // Squares 0 and 1 overlap on a zone 15 view pixels wide: the lower number wins.
        { "overlapping squares", { 100, 100, 130, 200 }, 55, 52, 55, 52, 0, { 100, 100, 130, 200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownItem item(640, 480);
        ZoneChanges listener;
        RootedMediaView view(320, 240, fitAll);
        view->setMediaPlayer(item.player);
        view->zoneSelectionEnabled = true;
        // Attached after the player, because setting a player can itself tell the listener, which
        // would spoil the count of 1 below.
        view->zoneListener = &listener;
        view->zone = c.start;
        press(*view, c.pressX, c.pressY);
        // In the overlapping case the zone spans 50 to 65 in the view, square 0 spans 51 to 61 and
        // square 1 spans 54 to 64, so the press at x = 55 is inside both.
        EXPECT_EQ(view->dragHandle(), c.handle);
        dragTo(*view, c.dragX, c.dragY);
        EXPECT_EQ(view->zone, c.zone);
        // One drag gives one notice, even in the last case, where the zone does not change.
        EXPECT_EQ(listener.changes, 1);
    }
}

TEST_F(MediaViewInteraction, DragStepsAddUpFromTheLastAnchor)
{
    ShownItem item(640, 480);
    RootedMediaView view(320, 240, fitAll);
    view->setMediaPlayer(item.player);
    view->zoneSelectionEnabled = true;
    view->zone = { 100, 100, 300, 200 };
    press(*view, 100, 75);
    dragTo(*view, 110, 75);
    // This step is measured from the previous drag: 10, 5 view pixels, doubled to 20, 10 on top of
    // the first 20, 0. Measuring from the press while adding to the moved zone would count the
    // first step twice and end at 160 instead of 140.
    dragTo(*view, 120, 80);
    EXPECT_EQ(view->zone, (Rectangle { 140, 110, 340, 210 }));
}

TEST_F(MediaViewInteraction, WithoutAPlayerAPressTakesNothingAndDragsOnlyTellTheListener)
{
    ZoneChanges listener;
    auto view = makeMediaView(320, 240, fitAll);
    view->zoneSelectionEnabled = true;
    view->zoneListener = &listener;
    view->zone = { 100, 100, 300, 200 };
    press(*view, 52, 52);
    // -1 means nothing was grabbed. The drag then leaves the zone as it was yet still gives a
    // notice, so a listener cannot take a notice as proof of a change.
    EXPECT_EQ(view->dragHandle(), -1);
    dragTo(*view, 80, 80);
    EXPECT_EQ(view->zone, (Rectangle { 100, 100, 300, 200 }));
    EXPECT_EQ(listener.changes, 1);
}

TEST_F(MediaViewInteraction, EdgeLimitsKeepTheSmallestZoneAndTheMedia)
{
    struct Case {
        int edge;
        Rectangle before;
        Rectangle after;
    };
    // Edges here are 0 left, 1 top, 2 right, 3 bottom and 4 the whole zone, a numbering of its
    // own: as a drag handle, 4 is the top edge. A side is widened to 20, but the media's border
    // wins: 470 to 475 would grow to 490 and is cut to 480, leaving 10. A whole zone is shifted,
    // 600 to 700 becoming 540 to 640. An unknown number changes nothing.
    const Case cases[] = {
        { 0, { 95, 0, 100, 50 }, { 80, 0, 100, 50 } },
        { 0, { -5, 0, 100, 50 }, { 0, 0, 100, 50 } },
        { 1, { 0, 45, 100, 50 }, { 0, 30, 100, 50 } },
        { 1, { 0, 10, 100, 20 }, { 0, 0, 100, 20 } },
        { 2, { 10, 0, 15, 50 }, { 10, 0, 30, 50 } },
        { 2, { 10, 0, 700, 50 }, { 10, 0, 640, 50 } },
        { 3, { 0, 10, 50, 15 }, { 0, 10, 50, 30 } },
        { 3, { 0, 470, 50, 475 }, { 0, 470, 50, 480 } },
        { 4, { -10, -20, 190, 80 }, { 0, 0, 200, 100 } },
        { 4, { 600, 400, 700, 500 }, { 540, 380, 640, 480 } },
        { 9, { -10, -20, 190, 80 }, { -10, -20, 190, 80 } },
    };
    for (const Case& c : cases) {
        Rectangle zone = c.before;
        MediaView::mouseDragZoneLimitRect(c.edge, zone, 640, 480);
        EXPECT_EQ(zone, c.after) << "edge " << c.edge << " from " << c.before.left << ", " << c.before.top;
    }
}

TEST_F(MediaViewInteraction, TheZoneIsBroughtIntoTheDisplayedMedia)
{
    struct Case {
        const char* name;
        SimpleRenderTransform transform;
        Rectangle before;
        Rectangle after;
    };
    // A zone with no area inside the media, whether empty or wholly outside, becomes the whole
    // displayed media, 480 x 640 when turned. One that reaches over the border is cut to it.
    const Case cases[] = {
        { "empty zone on a turned media", TransformRotate90, {}, { 0, 0, 480, 640 } },
        { "too large", TransformNone, { -10, -10, 1000, 1000 }, { 0, 0, 640, 480 } },
        { "wholly outside", TransformNone, { 700, 10, 800, 20 }, { 0, 0, 640, 480 } },
        { "inside stays", TransformNone, { 10, 20, 30, 40 }, { 10, 20, 30, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownItem item(640, 480, c.transform);
        auto view = makeMediaView(320, 240, fitAll);
        view->setMediaPlayer(item.player);
        view->zoneSelectionEnabled = true;
        view->zone = c.before;
        view->setupSelectionZone();
        EXPECT_EQ(view->zone, c.after);
    }
}

TEST_F(MediaViewInteraction, DragScrollMovesInMediaPixelsAndADoubleClickCentresAgain)
{
    ShownItem item(400, 400);
    auto view = makeMediaView(400, 400, fitAll | MediaViewDragScroll);
    auto* mirror = new MediaView;
    mirror->setFrame({ 0, 0, 400, 400 });
    view->setMirrorView(mirror);
    view->setMediaPlayer(item.player);
    view->zoom = 4;

    press(*view, 100, 100);
    dragTo(*view, 140, 120);
    // The media fits at scale 1 and zoom makes that 4, so a drag of 40, 20 view pixels is 10, 5
    // media pixels. The mirror view gets the new offset in the same drag.
    EXPECT_DOUBLE_EQ(view->offsetX, 10);
    EXPECT_DOUBLE_EQ(view->offsetY, 5);
    EXPECT_DOUBLE_EQ(mirror->offsetX, 10);

    // The next press comes within the double-click time: back to the centre.
    press(*view, 140, 120);
    EXPECT_EQ(view->offsetX, 0);
    EXPECT_EQ(view->offsetY, 0);
    EXPECT_EQ(mirror->offsetX, 0);

    view->offsetX = 10;
    std::this_thread::sleep_for(std::chrono::milliseconds(int(MediaView::doubleClickTime * 1000) + 50));
    press(*view, 140, 120);
    EXPECT_EQ(view->offsetX, 10);

    // Without drag scrolling a drag moves nothing.
    view->setFlags(fitAll);
    dragTo(*view, 300, 300);
    EXPECT_EQ(view->offsetX, 10);

    // The mirror got the player through the view and would keep it, so it is emptied before the
    // link to it is cut.
    mirror->setMediaPlayer(nullptr);
    view->setMirrorView(nullptr);
}

TEST_F(MediaViewInteraction, TheWheelMovesTheTimeOfALoadedMediaOnly)
{
    ShownItem item(400, 300);
    auto view = makeMediaView(400, 300, fitAll);
    view->setMediaPlayer(item.player);
    item.player->setTimePosition(2);
    Event wheel = mouseEvent(ScrollWheel, 10, 10);
    wheel.deltaY = 1.5;

    // The same wheel event is sent twice. Before loading it does nothing; afterwards the delta of
    // 1.5 is added to the time as it is, 2 + 1.5 = 3.5.
    item.media->loadState = MediaNotLoaded;
    view->scrollWheel(wheel);
    EXPECT_EQ(item.player->timePosition(), 2);
    item.media->loadState = MediaLoaded;
    view->scrollWheel(wheel);
    EXPECT_EQ(item.player->timePosition(), 3.5);
}

TEST_F(MediaViewInteraction, TheViewTakesTheMouseOnlyWhenSomethingReactsToIt)
{
    ShownItem plain(400, 300);
    ShownItem interactive(400, 300);
    interactive.media->interactive = 1;
    struct Case {
        const char* name;
        EventType type;
        ShownItem* item;
        int flags;
        bool zone;
        bool takes;
    };
    // The wheel is taken even by an empty view. A press needs a reason: an interactive media, drag
    // scrolling or an enabled zone; a player alone is not enough.
    const Case cases[] = {
        { "wheel without anything", ScrollWheel, nullptr, 0, false, true },
        { "press without anything", LeftMouseDown, nullptr, 0, false, false },
        { "press on a plain media", LeftMouseDown, &plain, fitAll, false, false },
        { "press on an interactive media", LeftMouseDown, &interactive, 0, false, true },
        { "press with drag scrolling", LeftMouseDown, nullptr, MediaViewDragScroll, false, true },
        { "press with a zone", LeftMouseDown, &plain, 0, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeMediaView(400, 300, c.flags);
        if (c.item)
            view->setMediaPlayer(c.item->player);
        view->zoneSelectionEnabled = c.zone;
        EXPECT_EQ(view->handleMouseEvent(mouseEvent(c.type, 10, 10)), c.takes);
    }
}

TEST_F(MediaViewInteraction, AnInteractiveMediaGetsThePressesAndMovesWithItsPlacement)
{
    ShownItem item(400, 300);
    item.media->interactive = 1;
    RootedMediaView view(800, 600, fitAll);
    ASSERT_EQ(view->absRect(), (Rectangle { 100, 50, 900, 650 }));
    view->setMediaPlayer(item.player);
    EXPECT_TRUE(view->needsRootMouseEvents());
    view->zoneSelectionEnabled = true;
    view->zone = { 10, 10, 100, 100 };

    Event down = mouseEvent(LeftMouseDown, 30, 40);
    view->leftMouseDown(down);
    ASSERT_EQ(item.player->presses.size(), 1u);
    const ScriptedPlayer::Press& got = item.player->presses[0];
    EXPECT_EQ(got.frame, view->absRect());
    EXPECT_EQ(got.projection.kind, Matrix::Identity);
    // The 400 x 300 media fills the 800 x 600 rectangle at scale 2.
    Coordinate3D corner = got.model.transform({ 400, 300, 0, 1 });
    EXPECT_FLOAT_EQ(corner.x, 800);
    EXPECT_FLOAT_EQ(corner.y, 600);
    // The press went to the media, not to the zone.
    EXPECT_EQ(view->dragHandle(), -1);

    // The local coordinates start at 0, 0, so the expected 50, 20 must come from the view taking
    // off its corner: 150 - 100 and 70 - 50. The false result does not mean the event was ignored,
    // as the move still reached the player.
    Event moved = mouseEvent(MouseMoved, 0, 0);
    moved.x = 150;
    moved.y = 70;
    EXPECT_FALSE(view->rootMouseEvent(moved));
    ASSERT_EQ(item.player->moves.size(), 1u);
    EXPECT_EQ(item.player->moves[0].event.localX, 50);
    EXPECT_EQ(item.player->moves[0].event.localY, 20);
    EXPECT_FALSE(view->rootMouseEvent(mouseEvent(LeftMouseDown, 1, 1)));
    EXPECT_EQ(item.player->moves.size(), 1u);

    // Until it is loaded the media gets nothing, and the zone takes the press.
    item.media->loadState = MediaNotLoaded;
    view->leftMouseDown(down);
    EXPECT_EQ(item.player->presses.size(), 1u);
    // At scale 2 the zone spans 20, 20 to 200, 200 in the view and its top-left square 21 to 31.
    // The press at 30, 40 is below that square, so it takes the whole zone.
    EXPECT_EQ(view->dragHandle(), 8);

    view->setMediaPlayer(nullptr);
    EXPECT_FALSE(view->needsRootMouseEvents());
}

} // namespace
