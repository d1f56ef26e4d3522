/*
 * Checks a scroll view's layout, scrolling, rubber band and auto-scroll, mostly by reading frames.
 * The content is a sub-view of the scroll view, and scrolling moves its frame to negative offsets,
 * so scrollTo(-200, 0) puts its left edge at -200. A bar takes 18 pixels, which leaves 182 by 382
 * of the fixture's 200 by 400 when both are shown; many expected values follow from that. Mouse
 * events go straight to the handlers, and the content probe keeps what is passed on to it.
 */
#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/ColorWithAlpha.h"
#include "ui/DrawCallRecorder.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

// Content that keeps what its scroll view hands it.
class ContentProbe : public View {
public:
    struct Zone {
        ZoneSelectionMessage phase;
        Rectangle rect;
        int modifiers;
    };

    void handleZoneSelection(ZoneSelectionMessage phase, Rectangle rect, int modifiers) override
    {
        zones.push_back({ phase, rect, modifiers });
    }
    void rightMouseDown(const Event& event) override { rightPresses.push_back(event); }

    std::vector<Zone> zones;
    std::vector<Event> rightPresses;
};

Event mouse(int type, double x, double y)
{
    // Local and outer coordinates can be the same because the scroll view sits at the root's
    // origin.
    Event event;
    event.type = type;
    event.localX = x;
    event.localY = y;
    event.x = x;
    event.y = y;
    return event;
}

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 800, 600 });
        scroll = new ScrollView;
        scroll->link(root);
        scroll->setFrame({ 0, 0, 200, 400 });
    }
    void TearDown() override { root->release(); }

    ContentProbe* addContent(float w, float h)
    {
        content = new ContentProbe;
        content->setFrame({ 0, 0, w, h });
        content->link(scroll);
        scroll->calibrate();
        return content;
    }

    // A bar that has not been made is null and counts as not shown.
    bool shown(const Scrollbar* bar) const { return bar && bar->isVisible(); }

    // Makes the periodical's next run due, and a waiting drag auto-scroll ready to move.
    void runPeriodical()
    {
        // Setting the last run back stands in for sleeping until the next one.
        scroll->lastTickTime = Timer::timeStamp() - 1;
        scroll->mainThreadSpendTime();
    }

    RootView* root { nullptr };
    ScrollView* scroll { nullptr };
    ContentProbe* content { nullptr };
};

TEST_F(ScrollViewTest, BarsAppearWhereTheContentOutgrowsTheView)
{
    struct Case {
        float w, h;
        bool h_bar, v_bar;
    };
    // One content goes through all rows, so bars must also disappear from one row to the next, and
    // setFrame alone must redo the layout. Content of 200 by 400 fits exactly and shows no bar,
    // and 300 high still fits in the 382 above a horizontal bar.
    const Case cases[] = {
        { 300, 1000, true, true },
        // The vertical bar narrows the view below the content's width.
        { 190, 1000, true, true },
        { 10, 1000, false, true },
        { 200, 400, false, false },
        { 1000, 300, true, false },
    };
    addContent(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        content->setFrame({ 0, 0, c.w, c.h });
        EXPECT_EQ(shown(scroll->hScroller), c.h_bar);
        EXPECT_EQ(shown(scroll->vScroller), c.v_bar);
        EXPECT_FLOAT_EQ(scroll->widthWithoutScroller(), c.v_bar ? 182 : 200);
        EXPECT_FLOAT_EQ(scroll->heightWithoutScroller(), c.h_bar ? 382 : 400);
    }
}

TEST_F(ScrollViewTest, BothBarsShareTheCornerBox)
{
    addContent(300, 1000);
    ASSERT_TRUE(scroll->hScroller && scroll->vScroller && scroll->cornerView);
    EXPECT_DOUBLE_EQ(scroll->hScroller->size(), 182.0 / 300);
    EXPECT_DOUBLE_EQ(scroll->vScroller->size(), 382.0 / 1000);
    // Each bar stops where the other begins, at 182 and 382, and the 18 by 18 square left over is
    // the corner's.
    EXPECT_EQ(scroll->hScroller->frame(), (Rectangle { 0, 382, 182, 400 }));
    EXPECT_EQ(scroll->vScroller->frame(), (Rectangle { 182, 0, 200, 382 }));
    EXPECT_EQ(scroll->cornerView->frame(), (Rectangle { 182, 382, 200, 400 }));
    EXPECT_TRUE(scroll->cornerView->isVisible());
    EXPECT_EQ(scroll->cornerView->colorRefs[0], &UIDarkColor);
    EXPECT_EQ(scroll->hScroller->orientation, 0);
    EXPECT_EQ(scroll->vScroller->orientation, 1);

    // The content becomes small: the bars and the corner hide, the bars made once are kept.
    Scrollbar* bar = scroll->hScroller;
    content->setFrame({ 0, 0, 100, 100 });
    EXPECT_FALSE(scroll->hScroller->isVisible());
    EXPECT_FALSE(scroll->cornerView->isVisible());
    // The size is the visible share of the content, and it stops at 1 when the content is smaller
    // than the view.
    EXPECT_DOUBLE_EQ(scroll->hScroller->size(), 1.0);
    content->setFrame({ 0, 0, 300, 1000 });
    EXPECT_EQ(scroll->hScroller, bar);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ScrollViewTest, ContentSmallerThanTheViewReturnsToTheOrigin)
{
    addContent(100, 100);
    content->setFrame({ -50, 0, 50, 100 });
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 100, 100 }));
}

TEST_F(ScrollViewTest, ScrollToAndScrollCoordsAgree)
{
    addContent(1000, 1000);
    scroll->scrollTo(-200, 0);
    // The bar's value is the offset over the whole content width, 200 / 1000, not over the 818
    // pixels that can be scrolled.
    EXPECT_DOUBLE_EQ(scroll->hScroller->doubleValue(0), 0.2);
    float x = 1;
    float y = 1;
    scroll->scrollCoords(x, y);
    EXPECT_FLOAT_EQ(x, -200);
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(content->frame().left, -200);

    // A content's scrollToRect reaches its scroll view.
    EXPECT_TRUE(scroll->notifySubviewShouldScrollTo(-100, -300));
    EXPECT_FLOAT_EQ(content->frame().left, -100);
    EXPECT_FLOAT_EQ(content->frame().top, -300);

    // Past the end the bar clamps the value.
    scroll->scrollTo(-5000, 0);
    // The left edge stops at 182 - 1000 = -818, which leaves no gap at the right.
    EXPECT_FLOAT_EQ(content->frame().right, 182);
}

TEST_F(ScrollViewTest, WithoutContentNothingScrolls)
{
    scroll->scrollTo(-10, -10);
    // Set to 1 so that an output left unwritten would show up against the expected 0.
    float x = 1;
    float y = 1;
    scroll->scrollCoords(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(scroll->redirectFirstResponderTo(), scroll);
    scroll->rightMouseDown(mouse(RightMouseDown, 5, 5));
    scroll->scrollWheel(mouse(ScrollWheel, 5, 5));
}

TEST_F(ScrollViewTest, GrowingTheViewKeepsScrolledContentAtTheRightEdge)
{
    addContent(1000, 300);
    scroll->scrollTo(-800, 0);
    EXPECT_FLOAT_EQ(content->frame().right, 200);
    scroll->setFrame({ 0, 0, 400, 400 });
    // At 300 high the content needs no vertical bar, so the full width counts. Offset 800 would
    // leave a gap in a view 400 wide; the most it can be is 1000 - 400 = 600, hence the value 0.6.
    EXPECT_DOUBLE_EQ(scroll->hScroller->doubleValue(0), 0.6);
    EXPECT_FLOAT_EQ(content->frame().left, -600);
    EXPECT_FLOAT_EQ(content->frame().right, 400);
}

TEST_F(ScrollViewTest, WheelMovesContentByContentOverVisibleSize)
{
    addContent(1000, 300);
    scroll->scrollTo(-500, 0);
    Event wheel = mouse(ScrollWheel, 0, 0);
    wheel.deltaX = 4;
    scroll->scrollWheel(wheel);
    // The step is the delta times content over visible width: 4 * 1000 / 200 = 20, added to -500.
    EXPECT_FLOAT_EQ(content->frame().left, -480);

    // A vertical movement alone scrolls sideways only when asked to.
    Event vertical = mouse(ScrollWheel, 0, 0);
    vertical.deltaY = -4;
    scroll->scrollWheel(vertical);
    EXPECT_FLOAT_EQ(content->frame().left, -480);
    scroll->wheelScrollsHorizontally = true;
    scroll->scrollWheel(vertical);
    EXPECT_FLOAT_EQ(content->frame().left, -500);
}

TEST_F(ScrollViewTest, CentringPlacesNarrowContentInTheMiddle)
{
    scroll->setFrame({ 0, 0, 300, 300 });
    addContent(100, 50);
    scroll->setCenterHorizontally(true);
    scroll->setCenterVertically(true);
    scroll->calibrate();
    // Half the free space goes before the content: (300 - 100) / 2 = 100 and (300 - 50) / 2 = 125.
    // Clearing one axis afterwards moves the content back to 0 on that axis at once, without a
    // calibrate.
    EXPECT_EQ(content->frame(), (Rectangle { 100, 125, 200, 175 }));
    scroll->setCenterHorizontally(false);
    EXPECT_EQ(content->frame(), (Rectangle { 0, 125, 100, 175 }));
    scroll->setCenterVertically(false);
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 100, 50 }));
}

TEST_F(ScrollViewTest, FittedContentFollowsTheVisibleWidth)
{
    // Set before the content arrives, so that the layout done there already sees it. The content
    // is narrowed to the 182 beside the vertical bar, which is why 1000 wide needs no horizontal
    // bar.
    scroll->fitContentWidth = true;
    addContent(1000, 1000);
    EXPECT_FALSE(shown(scroll->hScroller));
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 182, 1000 }));
}

TEST_F(ScrollViewTest, FramedLookInsetsTheBarsInsideABorder)
{
    scroll->framedLook = 1;
    addContent(300, 1000);
    ASSERT_NE(scroll->borderView, nullptr);
    EXPECT_EQ(scroll->borderView->frame(), (Rectangle { 0, 0, 201, 401 }));
    EXPECT_EQ(scroll->borderView->style, BoxStyleOutlined);
    // The border takes one pixel at each side, so the bars end at 199 and 399 instead of 200 and
    // 400.
    EXPECT_EQ(scroll->hScroller->frame(), (Rectangle { 1, 381, 182, 399 }));
    EXPECT_EQ(scroll->vScroller->frame(), (Rectangle { 181, 1, 199, 382 }));
    EXPECT_EQ(scroll->cornerView->frame(), (Rectangle { 182, 382, 199, 399 }));
    EXPECT_EQ(scroll->cornerView->cornerStyles[2], CornerHard);
    EXPECT_EQ(scroll->hScroller->skin, ScrollbarSkinFramedCorner);

    content->setFrame({ 0, 0, 100, 1000 });
    EXPECT_EQ(scroll->vScroller->skin, ScrollbarSkinFramed);
    // Without a horizontal bar there is no corner to share, and the vertical bar runs on from 382
    // to 399.
    EXPECT_EQ(scroll->vScroller->frame(), (Rectangle { 181, 1, 199, 399 }));
}

TEST_F(ScrollViewTest, ContentLinkedAfterTheFramedBorderIsStillTheContent)
{
    scroll->framedLook = 1;
    // The border is made here, with no content yet, so contentView must not take it for the
    // content linked later.
    scroll->calibrate();
    ASSERT_NE(scroll->borderView, nullptr);
    addContent(300, 1000);
    EXPECT_EQ(scroll->contentView(), content);
    EXPECT_TRUE(shown(scroll->vScroller));
}

TEST_F(ScrollViewTest, RubberBandReportsItsPhasesInContentCoordinates)
{
    scroll->zoneSelectionEnabled = true;
    addContent(1000, 1000);
    scroll->scrollTo(-100, -50);
    Event press = mouse(LeftMouseDown, 30, 40);
    press.modifiers = ShiftModifiers;
    scroll->leftMouseDown(press);
    scroll->mouseDrag(mouse(MouseDrag, 10, 90));
    scroll->leftMouseUp(mouse(LeftMouseUp, 60, 20));
    ASSERT_EQ(content->zones.size(), 3u);
    EXPECT_EQ(content->zones[0].phase, ZoneSelectionStart);
    // Content coordinates are the pointer's plus the scroll offset: 30 + 100 = 130 and 40 + 50 =
    // 90. The start rectangle is empty.
    EXPECT_EQ(content->zones[0].rect, (Rectangle { 130, 90, 130, 90 }));
    EXPECT_EQ(content->zones[0].modifiers, ShiftModifiers);
    // The pointer went left of the press, to 10 + 100 = 110, and the edges are still in order,
    // with the press point now on the right.
    EXPECT_EQ(content->zones[1].rect, (Rectangle { 110, 90, 130, 140 }));
    EXPECT_EQ(content->zones[2].phase, ZoneSelectionEnd);
    EXPECT_EQ(content->zones[2].rect, (Rectangle { 130, 70, 160, 90 }));
    EXPECT_FALSE(scroll->zoneSelecting);

    // Disabled, a press starts nothing.
    scroll->zoneSelectionEnabled = false;
    scroll->leftMouseDown(press);
    scroll->leftMouseUp(press);
    EXPECT_EQ(content->zones.size(), 3u);
}

TEST_F(ScrollViewTest, RubberBandWithoutContentStartsNothing)
{
    scroll->zoneSelectionEnabled = true;
    scroll->leftMouseDown(mouse(LeftMouseDown, 5, 5));
    // With nobody to report to, the selection must not open, and the release that follows must
    // cope with that.
    EXPECT_FALSE(scroll->zoneSelecting);
    scroll->leftMouseUp(mouse(LeftMouseUp, 5, 5));
}

TEST_F(ScrollViewTest, RubberBandOutsideTheViewScrollsAndFollowsThePointer)
{
    scroll->zoneSelectionEnabled = true;
    addContent(1000, 1000);
    scroll->leftMouseDown(mouse(LeftMouseDown, 50, 50));
    // 40 pixels below the visible bottom.
    scroll->mouseDrag(mouse(MouseDrag, 50, 440));
    // Drops what the press and the drag reported, so what remains comes from the periodical.
    content->zones.clear();
    runPeriodical();
    // Half the overshoot: 20 pixels.
    EXPECT_FLOAT_EQ(content->frame().top, -20);
    ASSERT_EQ(content->zones.size(), 1u);
    EXPECT_EQ(content->zones[0].phase, ZoneSelectionUpdate);
    // The pointer stands still but the content moved under it, so the bottom is 440 + 20 = 460.
    EXPECT_EQ(content->zones[0].rect, (Rectangle { 50, 50, 50, 460 }));
    scroll->leftMouseUp(mouse(LeftMouseUp, 50, 440));
}

TEST_F(ScrollViewTest, DragNearAnEdgeScrollsAfterAWait)
{
    addContent(1000, 1000);
    // 9 pixels from the visible right edge (182) scrolls; 10 pixels does not.
    EXPECT_EQ(scroll->doAutoScrollDragModeView(172, 200), nullptr);
    View* target = scroll->doAutoScrollDragModeView(173, 200);
    ASSERT_EQ(target, scroll);
    // The view comes back with a reference that the caller must release.
    target->release();
    EXPECT_EQ(scroll->autoScrollX, 1);
    EXPECT_EQ(scroll->autoScrollY, 0);

    scroll->enterDragAutoScroll();
    // The first run just uses up the wait; the second one moves the content by 16.
    runPeriodical();
    EXPECT_FLOAT_EQ(content->frame().left, 0);
    runPeriodical();
    EXPECT_FLOAT_EQ(content->frame().left, -16);
    scroll->exitDragAutoScroll();
    runPeriodical();
    EXPECT_FLOAT_EQ(content->frame().left, -16);

    // Outside the view the question goes up the tree, which has no answer.
    EXPECT_EQ(scroll->doAutoScrollDragModeView(500, 500), nullptr);
}

TEST_F(ScrollViewTest, RightClicksReachTheContentInItsCoordinates)
{
    addContent(1000, 1000);
    scroll->scrollTo(-100, -200);
    Event click = mouse(RightMouseDown, 20, 30);
    scroll->rightMouseDown(click);
    ASSERT_EQ(content->rightPresses.size(), 1u);
    EXPECT_DOUBLE_EQ(content->rightPresses[0].localX, 120);
    EXPECT_DOUBLE_EQ(content->rightPresses[0].localY, 230);
    EXPECT_EQ(scroll->redirectFirstResponderTo(), content);
}

TEST_F(ScrollViewTest, DrawsTheRubberBandAndTheDropHighlight)
{
    scroll->zoneSelectionEnabled = true;
    addContent(1000, 1000);
    scroll->scrollTo(-100, 0);
    scroll->leftMouseDown(mouse(LeftMouseDown, 10, 20));
    scroll->mouseDrag(mouse(MouseDrag, 40, 60));
    scroll->enterDropHighlight(0, 0, {});
    DrawCallRecorder recorder;
    scroll->drawContent(&recorder, { 0, 0, 200, 400 });
    // Ends the selection, so the second drawing below has neither band nor highlight left to
    // paint.
    scroll->leftMouseUp(mouse(LeftMouseUp, 40, 60));

    auto fills = recorder.ofKind("fillBox");
    ASSERT_EQ(fills.size(), 1u);
    // Painted in the scroll view's own coordinates: the band starts at 110 in the content but is
    // drawn at 10.
    EXPECT_EQ(fills[0].box, (Rectangle { 10, 20, 40, 60 }));
    EXPECT_EQ(fills[0].colors[0], withAlpha(UISelectColor, 0.2f));
    auto rounds = recorder.ofKind("roundBox");
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].box, (Rectangle { 1, 1, 180, 380 }));
    EXPECT_EQ(rounds[0].corners, (std::vector<int> { 2, 2, 2, 2 }));

    scroll->exitDropHighlight();
    recorder.calls.clear();
    scroll->drawContent(&recorder, { 0, 0, 200, 400 });
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ScrollViewTest, TakesPressesAndWheelOnly)
{
    for (int type : { LeftMouseDown, RightMouseDown, ScrollWheel })
        EXPECT_TRUE(scroll->handleMouseEvent(mouse(type, 1, 1))) << type;
    // A refused type can still have a working handler: the tests above call mouseDrag and
    // leftMouseUp directly.
    for (int type : { LeftMouseUp, MiddleMouseDown, KeyDown, MouseDrag })
        EXPECT_FALSE(scroll->handleMouseEvent(mouse(type, 1, 1))) << type;
}

} // namespace
