/*
 * Checks the two halves of repainting: which rectangles a root view collects as its views change,
 * and what a pass then draws from them. Most tests build a small tree of probes, call settle to
 * drop what building it left dirty, make a change, and compare dirtyRects or the recording context
 * after render. Frames of sub-views are relative to their parent, while the collected areas and
 * clips are in root coordinates. Menu commands climbing the same tree are checked as well.
 */
#include "RecordingRenderContext.h"
#include "platform/linux/ApplicationService.h"
#include "render/Palette.h"
#include "core/RWLockGuards.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvel;
using orvel::test::ProbeView;
using orvel::test::RecordingRenderContext;

namespace {

class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
    }

    void TearDown() override { root->release(); }

    ProbeView* probe(Rectangle frame, View* parent)
    {
        auto* view = new ProbeView(frame);
        view->link(parent);
        return view;
    }

    // Renders what is dirty now and forgets it, so that a test sees only what follows.
    void settle()
    {
        // Rendering comes first because it writes to the context as well; a reset before it would
        // leave this pass's draws among those the test looks at.
        root->render(&context);
        context.reset();
    }

    RootView* root { nullptr };
    RecordingRenderContext context;
};

TEST_F(RootViewTest, SetFrameKeepsOnlyTheSize)
{
    root->setFrame({ 10, 20, 110, 220 });
    EXPECT_EQ(root->frame(), (Rectangle { 0, 0, 100, 200 }));
    EXPECT_EQ(root->rootView(), root);
}

TEST_F(RootViewTest, OverlappingRefreshesMergeAndTouchingOnesStayApart)
{
    settle();
    ProbeView* a = probe({ 0, 0, 50, 50 }, root);
    ProbeView* b = probe({ 40, 40, 100, 100 }, root);
    ProbeView* touching = probe({ 200, 0, 250, 50 }, root);
    ProbeView* neighbour = probe({ 250, 0, 300, 50 }, root);
    settle();

    a->refresh(false);
    b->refresh(false);
    touching->refresh(false);
    neighbour->refresh(false);
    // The first two share 40..50 on both axes and become their union, 0..100. The last two meet at
    // x = 250 without sharing any area, so each keeps its own rectangle.
    EXPECT_EQ(root->dirtyRects(),
        (std::vector<Rectangle> { { 0, 0, 100, 100 }, { 200, 0, 250, 50 }, { 250, 0, 300, 50 } }));
}

TEST_F(RootViewTest, RefreshesAddOnlyVisibleWholePixelAreas)
{
    ProbeView* outside = probe({ 500, 0, 600, 50 }, root);
    ProbeView* fractional = probe({ 10.7f, 20.2f, 30.9f, 40.5f }, root);
    ProbeView* hidden = probe({ 100, 100, 120, 120 }, root);
    hidden->setVisible(false);
    settle();

    outside->refresh(true);
    hidden->refresh(false);
    EXPECT_TRUE(root->dirtyRects().empty());
    hidden->refresh(true);
    fractional->refresh(false);
    // Each edge drops its fraction, the right and bottom ones too: 30.9 becomes 30 and 40.5
    // becomes 40. The hidden view is listed because a full refresh of it counts, unlike the
    // partial one above.
    EXPECT_EQ(root->dirtyRects(), (std::vector<Rectangle> { { 100, 100, 120, 120 }, { 10, 20, 30, 40 } }));

    auto* loose = new ProbeView;
    loose->retain();
    loose->refresh(true);
    // With no tree to report to, the refresh must not leave the view marked as pending.
    EXPECT_FALSE(loose->refreshPending());
    loose->release();
}

// A controller refreshes while it holds its own lock, which a writer of the tree may be waiting
// for: the refresh waits for none of the tree's locks, and its area comes with the next pass.
TEST_F(RootViewTest, ARefreshWaitsForNoneOfTheTreesLocks)
{
    ProbeView* view = probe({ 20, 20, 60, 60 }, root);
    settle();
    std::atomic<bool> refreshed { false };
    // Declared outside the locked block so that the join comes after the locks are released; a
    // refresh that did wait for them would then fail the check after about five seconds instead of
    // hanging the test.
    std::thread refresher;
    {
        WriteLockHold frameHold(View::setFrameLock());
        WriteLockHold structHold(View::structLock());
        refresher = std::thread([&] {
            view->refresh(false);
            refreshed = true;
        });
        for (int tick = 0; tick < 500 && !refreshed; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(refreshed) << "the refresh waited for the tree's writer";
    }
    refresher.join();
    EXPECT_EQ(root->dirtyRects(), (std::vector<Rectangle> { { 20, 20, 60, 60 } }));
    // Taken out of the tree before the pass: nothing of it is left to find.
    view->refresh(true);
    // The pass inside settle runs while the view is out of the tree; the view must still be able
    // to report its area once linked again.
    view->unlink();
    settle();
    view->link(root);
    view->refresh(false);
    EXPECT_EQ(root->dirtyRects(), (std::vector<Rectangle> { { 20, 20, 60, 60 } }));
}

TEST_F(RootViewTest, AFullRefreshMakesLaterPartialOnesFreeUntilThePass)
{
    ProbeView* view = probe({ 0, 0, 50, 50 }, root);
    settle();
    view->refresh(true);
    EXPECT_TRUE(view->refreshPending());
    size_t before = root->dirtyRects().size();
    view->refresh(false);
    EXPECT_EQ(root->dirtyRects().size(), before);
    root->render(&context);
    EXPECT_FALSE(view->refreshPending());
}

TEST_F(RootViewTest, EachDirtyViewIsDrawnOnceClippedToItsArea)
{
    ProbeView* panel = probe({ 20, 20, 220, 220 }, root);
    ProbeView* inner = probe({ 10, 10, 60, 60 }, panel);
    ProbeView* far = probe({ 300, 0, 350, 50 }, root);
    settle();

    inner->refresh(false);
    root->render(&context);

    ASSERT_EQ(context.draws.size(), 2u);
    // Back to front: the panel under its sub-view, both clipped to the inner view's area.
    EXPECT_EQ(context.draws[0].view, panel);
    EXPECT_EQ(context.draws[0].absFrame, (Rectangle { 20, 20, 220, 220 }));
    // The inner view's origin is the panel's plus its own, 20 + 10 = 30, and its size of 50 gives
    // 80. The panel keeps its whole absFrame and local rectangle; its clip alone shrinks.
    EXPECT_EQ(context.draws[0].clip, (Rectangle { 30, 30, 80, 80 }));
    EXPECT_EQ(context.draws[0].local, (Rectangle { 0, 0, 200, 200 }));
    EXPECT_EQ(context.draws[1].view, inner);
    EXPECT_EQ(context.draws[1].clip, (Rectangle { 30, 30, 80, 80 }));
    EXPECT_EQ(context.countDraws(far), 0);
    EXPECT_EQ(context.backgroundClips, (std::vector<Rectangle> { { 30, 30, 80, 80 } }));
    EXPECT_FALSE(root->needsRender());

    // Nothing dirty: nothing drawn.
    context.reset();
    root->render(&context);
    EXPECT_TRUE(context.draws.empty());
    EXPECT_TRUE(context.backgroundClips.empty());
}

TEST_F(RootViewTest, AViewOverTwoDirtyAreasMergesThemAndIsDrawnOnce)
{
    ProbeView* wide = probe({ 0, 100, 400, 120 }, root);
    ProbeView* left = probe({ 10, 90, 30, 130 }, root);
    ProbeView* right = probe({ 300, 90, 330, 130 }, root);
    settle();

    left->refresh(false);
    right->refresh(false);
    ASSERT_EQ(root->dirtyRects().size(), 2u);
    root->render(&context);

    EXPECT_EQ(context.countDraws(wide), 1);
    EXPECT_EQ(context.countDraws(left), 1);
    EXPECT_EQ(context.countDraws(right), 1);
    // The strip at y 100..120 crosses both areas, so they become their union before drawing; a
    // pass over two separate areas would have to draw the strip twice.
    EXPECT_EQ(context.backgroundClips, (std::vector<Rectangle> { { 10, 90, 330, 130 } }));
}

TEST_F(RootViewTest, HiddenSubTreesAndAncestorClipsAreRespected)
{
    ProbeView* hidden = probe({ 0, 0, 100, 100 }, root);
    ProbeView* insideHidden = probe({ 0, 0, 50, 50 }, hidden);
    ProbeView* clipper = probe({ 200, 200, 250, 250 }, root);
    ProbeView* overflowing = probe({ -20, 10, 80, 30 }, clipper);
    hidden->setVisible(false);
    settle();

    root->refresh();
    root->render(&context);
    EXPECT_EQ(context.countDraws(hidden), 0);
    EXPECT_EQ(context.countDraws(insideHidden), 0);
    ASSERT_EQ(context.countDraws(overflowing), 1);
    for (const auto& draw : context.draws) {
        if (draw.view == overflowing) {
            // In root coordinates the view spans 180..280 by 210..230, and the clipper's 200..250
            // cuts it on both sides.
            EXPECT_EQ(draw.clip, (Rectangle { 200, 210, 250, 230 }));
        }
    }
}

TEST_F(RootViewTest, HidingRepaintsTheAreaShowingDrawsTheView)
{
    ProbeView* back = probe({ 0, 0, 200, 200 }, root);
    ProbeView* front = probe({ 50, 50, 100, 100 }, root);
    settle();

    front->setVisible(false);
    root->render(&context);
    EXPECT_EQ(context.countDraws(back), 1);
    EXPECT_EQ(context.countDraws(front), 0);
    EXPECT_EQ(context.backgroundClips, (std::vector<Rectangle> { { 50, 50, 100, 100 } }));

    context.reset();
    // Hiding what is already hidden changes nothing, so no area is added.
    front->setVisible(false);
    EXPECT_FALSE(root->needsRender());
    front->setVisible(true);
    root->render(&context);
    EXPECT_EQ(context.countDraws(front), 1);
}

// A tab page not shown: what its views do (refresh, link, hide) asks nothing of the pass, while
// the page's own hiding and showing still repaint its area and draw what it holds.
TEST_F(RootViewTest, ViewsUnderAHiddenViewAddNoAreaUntilItIsShown)
{
    ProbeView* page = probe({ 0, 0, 200, 200 }, root);
    ProbeView* field = probe({ 10, 10, 100, 30 }, page);
    ProbeView* front = probe({ 0, 0, 400, 300 }, root);
    settle();
    page->setVisible(false);
    EXPECT_EQ(root->dirtyRects(), (std::vector<Rectangle> { { 0, 0, 200, 200 } }));
    settle();

    field->refresh(false);
    // A full refresh of a hidden view counts when its parent is shown, but not here, where an
    // ancestor is the hidden one.
    field->refresh(true);
    probe({ 10, 40, 100, 60 }, page);
    probe({ 0, 0, 20, 20 }, field)->setVisible(false);
    EXPECT_FALSE(root->needsRender());
    // The pending flag must stay clear too, since a set flag makes later partial refreshes add
    // nothing until a pass.
    EXPECT_FALSE(field->refreshPending());
    // The front view covers the whole window, so this pass goes over the page's area as well and
    // still must skip the field.
    front->refresh(false);
    root->render(&context);
    EXPECT_EQ(context.countDraws(field), 0);

    settle();
    front->setVisible(false);
    page->setVisible(true);
    root->render(&context);
    EXPECT_EQ(context.countDraws(field), 1);
    field->refresh(false);
    EXPECT_EQ(root->dirtyRects(), (std::vector<Rectangle> { { 10, 10, 100, 30 } }));
}

TEST_F(RootViewTest, AnotherVirtualScreenRedrawsTheWholeWindow)
{
    ProbeView* a = probe({ 0, 0, 10, 10 }, root);
    ProbeView* b = probe({ 300, 200, 310, 210 }, root);
    settle();
    a->refresh(false);
    // Just a 10 by 10 corner is dirty, but a screen number other than the 0 of the pass before
    // turns this one into a full redraw.
    context.virtualScreen = 3;
    root->render(&context);
    EXPECT_EQ(context.countDraws(b), 1);
    EXPECT_EQ(context.backgroundClips, (std::vector<Rectangle> { { 0, 0, 400, 300 } }));
    EXPECT_EQ(root->virtualScreenID(), 3);
}

TEST_F(RootViewTest, BackgroundTitleGradientAndBorder)
{
    Color palette { 1, 0.2f, 0.3f, 0.4f };
    root->setBackgroundColorRef(&palette);
    root->setDrawTitleGradient(true);
    root->setDrawBorder(true);
    root->refresh();
    root->render(&context);
    ASSERT_EQ(context.clears.size(), 1u);
    EXPECT_EQ(context.clears[0], palette);
    EXPECT_EQ(context.gradientBoxes, (std::vector<Rectangle> { { 0, 21, 400, 92 } }));
    EXPECT_EQ(context.lines, 3);
    // The root lives on until TearDown, longer than this local colour, so it must not go on
    // pointing at it.
    root->setBackgroundColorRef(nullptr);
}

TEST_F(RootViewTest, AMenuCommandClimbsToTheRootWhichDropsItWithoutAnApplication)
{
    // Notes each command that reaches the root and then passes it to the real handler, so that the
    // case without an application is run as well.
    class CommandRoot : public RootView {
    public:
        void handleMenuMessage(int id) override
        {
            commands.push_back(id);
            RootView::handleMenuMessage(id);
        }
        std::vector<int> commands;
    };
    ASSERT_EQ(ApplicationService::getApplicationService(), nullptr);
    auto* commandRoot = new CommandRoot;
    commandRoot->retain();
    ProbeView* panel = probe({ 0, 0, 100, 100 }, commandRoot);
    probe({ 0, 0, 10, 10 }, panel)->handleMenuMessage(-100);
    panel->handleMenuMessage(-300);
    EXPECT_EQ(commandRoot->commands, (std::vector<int> { -100, -300 }));
    commandRoot->release();
}

} // namespace
