/*
 * Checks that a view tree keeps its links, frames, absolute rectangles, copies and searches
 * consistent. The fixture builds a 400 x 300 root for each test and the tests hang views under it,
 * change one thing and compare the tree with worked-out values. Small subclasses of View and a spy
 * count callbacks or answer scroll requests, so a test can tell what was called as well as where a
 * view ended up. Subviews are listed from back to front, and frames are relative to the superview.
 */
#include "ui/RootView.h"
#include "ui/View.h"
#include "ui/ViewChangeSpy.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

// Counts the callbacks a frame change makes.
class CountingView : public View {
public:
    // The counters get their initial zeros before this body runs, so a callback made by setFrame
    // here is already counted. Tests that need exact numbers therefore reset them after building
    // the tree.
    explicit CountingView(Rectangle frame = { 0, 0, 100, 100 }, int flags = 0)
    {
        setFrame(frame);
        setFrameFlags(flags);
    }

    void notifyFrameChanged() override { ++frameChanges; }
    void notifySubviewFrameChanged(View*) override { ++subviewChanges; }

    int frameChanges { 0 };
    int subviewChanges { 0 };
};

class CountingSpy : public ViewChangeSpy {
public:
    void viewFrameChanged(View*) override { ++calls; }
    int calls { 0 };
};

// A superview that scrolls its content itself when asked.
class ScrollingView : public View {
public:
    // Returning true claims the scroll, and the content view then leaves its own frame alone. The
    // requested position is kept so that a test can compare it.
    bool notifySubviewShouldScrollTo(float left, float top) override
    {
        askedLeft = left;
        askedTop = top;
        return true;
    }
    // Starts at a value that none of the tests ask for, so a request that never came can't pass
    // for a real one.
    float askedLeft { -1 };
    float askedTop { -1 };
};

// A window-sized tree: the root and its views, held by the test.
class ViewTreeTest : public ::testing::Test {
protected:
    // The fixture holds its own reference on the root until TearDown. Views hung below it are not
    // retained by the tests; those that stay loose are retained and released by hand.
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
    }

    void TearDown() override { root->release(); }

    // Returns the concrete type, so that a test can create, link and still reach the counters of a
    // subclass in one line.
    template<typename T> T* add(T* view, View* parent)
    {
        view->link(parent);
        return view;
    }

    // Copies the list into a plain vector, which can be compared with an expected order.
    std::vector<View*> subViewsOf(View* view)
    {
        return { view->subViews().begin(), view->subViews().end() };
    }

    RootView* root { nullptr };
};

TEST_F(ViewTreeTest, LinkingMovesTheViewWithItsSubTreeToTheFrontOfTheNewParent)
{
    View* first = add(new View, root);
    View* second = add(new View, root);
    View* child = new View;
    View* grandChild = add(new View, child);
    // The parent is still loose, so being linked to it gives no root yet.
    EXPECT_EQ(grandChild->rootView(), nullptr);

    child->link(first);
    EXPECT_EQ(child->rootView(), root);
    EXPECT_EQ(grandChild->rootView(), root);

    View* sibling = add(new View, second);
    // There is no unlink first: linking elsewhere has to take the view out of its old parent, and
    // it lands behind the sibling in the list, which is the front.
    child->link(second);
    EXPECT_TRUE(first->subViews().empty());
    EXPECT_EQ(subViewsOf(second), (std::vector<View*> { sibling, child }));
    EXPECT_EQ(child->superView(), second);
    EXPECT_EQ(grandChild->rootView(), root);

    // A null parent works as an unlink. The subtree stays together but loses its root, and the
    // absolute rectangles fall back to empty.
    child->link(nullptr);
    EXPECT_FALSE(child->linked());
    EXPECT_EQ(grandChild->rootView(), nullptr);
    EXPECT_EQ(child->absRect(), Rectangle {});
    EXPECT_EQ(child->absVisibleRect(), Rectangle {});
}

TEST_F(ViewTreeTest, LinkingToTheCurrentSuperViewKeepsTheOrder)
{
    View* back = add(new View, root);
    View* front = add(new View, root);
    // Had this removed and appended the view again, the order would have become front, back.
    back->link(root);
    EXPECT_EQ(subViewsOf(root), (std::vector<View*> { back, front }));
}

TEST_F(ViewTreeTest, ReorderingAndDeletingSubViews)
{
    View* a = add(new View, root);
    View* b = add(new View, root);
    View* c = add(new View, root);
    c->moveToBack();
    EXPECT_EQ(subViewsOf(root), (std::vector<View*> { c, a, b }));
    c->moveToFront();
    EXPECT_EQ(subViewsOf(root), (std::vector<View*> { a, b, c }));

    // Without a superview or subviews these calls must have no effect.
    View* loose = new View;
    loose->retain();
    loose->moveToFront();
    loose->unlink();
    loose->deleteAllSubViews();
    EXPECT_FALSE(loose->linked());
    loose->release();

    root->deleteAllSubViews();
    EXPECT_TRUE(root->subViews().empty());
    EXPECT_EQ(a->superView(), nullptr);
    EXPECT_EQ(a->rootView(), nullptr);
}

TEST_F(ViewTreeTest, AbsoluteRectanglesFollowTheAncestorsAndClipToThem)
{
    View* panel = add(new View, root);
    panel->setFrame({ 50, 40, 150, 140 });
    View* inner = add(new View, panel);
    inner->setFrame({ 80, -10, 180, 30 });

    // The panel's origin is added: 80 + 50 = 130 and -10 + 40 = 30. The visible part is then cut
    // to the panel, whose top is 40 and whose right edge is 150.
    EXPECT_EQ(inner->absRect(), (Rectangle { 130, 30, 230, 70 }));
    EXPECT_EQ(inner->absVisibleRect(), (Rectangle { 130, 40, 150, 70 }));
    EXPECT_EQ(root->computeAbsRectForView(inner), (Rectangle { 130, 30, 230, 70 }));

    // Moving the ancestor moves the whole sub-tree.
    panel->setFrame({ 0, 0, 100, 100 });
    // The inner view's own frame was not touched, so its absolute rectangle must have been brought
    // up to date through the panel.
    EXPECT_EQ(inner->absRect(), (Rectangle { 80, -10, 180, 30 }));
    inner->setFrame({ 200, 0, 250, 50 });
    // Starting at 200, the view lies wholly outside the 100 wide panel. The result must be the
    // empty rectangle, not one with crossed edges.
    EXPECT_EQ(inner->absVisibleRect(), Rectangle {});
}

// One set of flags and the frame expected after the superview has grown by 10 in width and 20 in
// height.
struct ResizeCase {
    int flags;
    Rectangle expected;
};

class AutoresizingTest : public ViewTreeTest, public ::testing::WithParamInterface<ResizeCase> { };

TEST_P(AutoresizingTest, GrowingTheSuperViewAppliesTheFlags)
{
    View* super = add(new View, root);
    super->setFrame({ 0, 0, 200, 100 });
    View* sub = add(new View, super);
    sub->setFrame({ 10, 10, 60, 40 });
    // Set after linking, so the centring flags already move the view here: (200 - 50) / 2 = 75,
    // which growth then turns into 80.
    sub->setFrameFlags(GetParam().flags);

    super->setFrame({ 0, 0, 210, 120 });
    EXPECT_EQ(sub->frame(), GetParam().expected);
}

// An edge that follows moves by the full growth. Left and right together shift the view from
// 10..60 to 20..70, while right alone widens it to 10..70.
INSTANTIATE_TEST_SUITE_P(Flags, AutoresizingTest,
    ::testing::Values(ResizeCase { 0, { 10, 10, 60, 40 } },
        ResizeCase { FrameLeftFollowsWidth | FrameRightFollowsWidth, { 20, 10, 70, 40 } },
        ResizeCase { FrameRightFollowsWidth, { 10, 10, 70, 40 } },
        ResizeCase { FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight,
            { 20, 30, 70, 60 } },
        ResizeCase { FrameRightFollowsWidth | FrameBottomFollowsHeight, { 10, 10, 70, 60 } },
        ResizeCase { FrameCenterHorizontally, { 80, 10, 130, 40 } },
        ResizeCase { FrameCenterVertically, { 10, 45, 60, 75 } }));

TEST_F(ViewTreeTest, CentringKeepsFractions)
{
    View* super = add(new View, root);
    super->setFrame({ 0, 0, 300, 100 });
    View* sub = add(new View, super);
    sub->setFrame({ 0, 0, 100, 20 });
    sub->setFrameFlags(FrameCenterHorizontally);
    super->setFrame({ 0, 0, 301, 100 });
    // (301 - 100) / 2 = 100.5: the half must not be rounded away.
    EXPECT_FLOAT_EQ(sub->frame().left, 100.5f);
    EXPECT_FLOAT_EQ(sub->frame().right, 200.5f);
}

TEST_F(ViewTreeTest, CentringFlagsCentreALinkedViewAtOnceAndOnlyStoreOnALooseOne)
{
    View* super = add(new View, root);
    super->setFrame({ 0, 0, 300, 200 });
    View* linkedView = add(new View, super);
    linkedView->setFrame({ 0, 0, 100, 50 });
    linkedView->setFrameFlags(FrameCenterHorizontally | FrameCenterVertically);
    EXPECT_EQ(linkedView->frame(), (Rectangle { 100, 75, 200, 125 }));

    View* loose = new View;
    loose->retain();
    loose->setFrame({ 0, 0, 100, 50 });
    loose->setFrameFlags(FrameCenterHorizontally);
    EXPECT_EQ(loose->frame(), (Rectangle { 0, 0, 100, 50 }));
    EXPECT_EQ(loose->frameFlags(), int(FrameCenterHorizontally));
    loose->release();

    View* offCentre = add(new View, super);
    offCentre->setFrame({ 7, 3, 57, 23 });
    // Centres once, without any flag set: (300 - 50) / 2 = 125 and (200 - 20) / 2 = 90.
    offCentre->center();
    EXPECT_EQ(offCentre->frame(), (Rectangle { 125, 90, 175, 110 }));
}

TEST_F(ViewTreeTest, FrameChangesNotifyOnceAndTheSameFrameDoesNothing)
{
    auto* super = add(new CountingView({ 0, 0, 200, 200 }), root);
    auto* sub = add(new CountingView({ 0, 0, 50, 50 }, FrameRightFollowsWidth), super);
    CountingSpy spy;
    super->setFrameSpy(&spy);
    // Construction and linking may have counted already, so both start again from zero.
    super->frameChanges = 0;
    sub->frameChanges = 0;
    root->refresh();
    (void)root->dirtyRects();

    super->setFrame({ 0, 0, 220, 200 });
    EXPECT_EQ(super->frameChanges, 1);
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(sub->frameChanges, 1);
    EXPECT_EQ(super->subviewChanges, 1);
    // The right edge follows the 20 added to the superview, from 50 to 70. That one change
    // accounts for the subview's own call and for the single report to its superview.
    EXPECT_EQ(sub->frame(), (Rectangle { 0, 0, 70, 50 }));

    // A second identical frame: no callback and no area queued.
    auto* quiet = add(new CountingView({ 10, 10, 20, 20 }), root);
    quiet->frameChanges = 0;
    std::vector<Rectangle> before = root->dirtyRects();
    quiet->setFrame({ 10, 10, 20, 20 });
    EXPECT_EQ(quiet->frameChanges, 0);
    EXPECT_EQ(root->dirtyRects(), before);
    // The spy lives on the stack and ends before TearDown releases the tree, so the view must not
    // keep pointing to it.
    super->setFrameSpy(nullptr);
}

TEST_F(ViewTreeTest, CloneCopiesTheTreeButNotItsPlace)
{
    View* original = add(new View, root);
    original->setFrame({ 1, 2, 30, 40 });
    original->setFrameFlags(FrameRightFollowsWidth);
    original->setTag(7);
    original->setStringID("panel");
    original->setTooltip("hello", 1);
    original->setDropAcceptedTypes({ 5, 3 });
    original->setViewFlags(ViewFlagKeepHandler);
    View* a = add(new View, original);
    a->setStringID("a");
    View* b = add(new View, original);
    b->setStringID("b");
    b->setTag(9);

    // The copy belongs to no tree, so the test holds it with its own reference.
    auto* copy = static_cast<View*>(original->clone());
    copy->retain();
    EXPECT_FALSE(copy->linked());
    EXPECT_EQ(copy->rootView(), nullptr);
    EXPECT_EQ(copy->frame(), original->frame());
    EXPECT_EQ(copy->frameFlags(), original->frameFlags());
    EXPECT_EQ(copy->tag(), 7);
    EXPECT_EQ(copy->stringID(), String("panel"));
    EXPECT_EQ(copy->tooltip(1), String("hello"));
    EXPECT_EQ(copy->dropAcceptedTypes(), (TypeSet { 3, 5 }));
    EXPECT_EQ(copy->viewFlags(), uint32_t(ViewFlagKeepHandler));
    // Stops the test here if the subviews are missing, because front and back need a list that
    // isn't empty.
    ASSERT_EQ(copy->subViews().size(), 2u);
    View* copiedB = copy->subViews().back();
    // Subviews are copied too, not shared with the original.
    EXPECT_NE(copiedB, b);
    EXPECT_EQ(copiedB->stringID(), String("b"));
    EXPECT_EQ(copiedB->tag(), 9);
    EXPECT_EQ(copy->subViews().front()->stringID(), String("a"));
    copy->release();
}

TEST_F(ViewTreeTest, ScrollToRectMovesTheViewJustEnough)
{
    View* clipper = add(new View, root);
    clipper->setFrame({ 0, 0, 100, 100 });
    View* content = add(new View, clipper);
    content->setFrame({ 0, 0, 100, 400 });

    content->scrollToRect({ 0, 10, 50, 60 });
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 100, 400 }));

    content->scrollToRect({ 0, 150, 50, 180 });
    // The rectangle is in the content's own coordinates. Its bottom at 180 has to meet the
    // clipper's 100, so the content moves up by 80.
    EXPECT_EQ(content->frame(), (Rectangle { 0, -80, 100, 320 }));

    // Larger than the visible part: its top edge wins.
    content->scrollToRect({ 0, 300, 50, 450 });
    // At 150 high it can't fit into 100, so 300 goes to the top, whatever the earlier scroll
    // position was.
    EXPECT_EQ(content->frame(), (Rectangle { 0, -300, 100, 100 }));
}

TEST_F(ViewTreeTest, ScrollToRectLetsAScrollingSuperViewAnswer)
{
    auto* scroller = add(new ScrollingView, root);
    scroller->setFrame({ 0, 0, 100, 100 });
    View* content = add(new View, scroller);
    content->setFrame({ 0, 0, 100, 400 });
    content->scrollToRect({ 0, 150, 50, 180 });
    // The same request as in the plain case gives the same -80, but as a question to the
    // superview.
    EXPECT_FLOAT_EQ(scroller->askedTop, -80);
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 100, 400 }));
}

TEST_F(ViewTreeTest, StringIDSearches)
{
    View* panel = add(new View, root);
    panel->setStringID("panel");
    View* a = add(new View, panel);
    a->setStringID("x");
    View* b = add(new View, a);
    b->setStringID("x");

    // The search includes the view it starts from, and a found view comes back retained, so the
    // caller releases it.
    View* self = panel->findSubViewWithStringID("panel");
    EXPECT_EQ(self, panel);
    self->release();
    View* first = panel->findSubViewWithStringID("x");
    // Both nested views match, and the outer one wins.
    EXPECT_EQ(first, a);
    first->release();
    EXPECT_EQ(panel->findSubViewWithStringID("none"), nullptr);

    std::vector<View*> all;
    a->findAllSubViewsWithStringID("x", all);
    // Unlike the single search, this one leaves out the starting view, although its ID matches as
    // well. Each result carries a reference to release.
    EXPECT_EQ(all, (std::vector<View*> { b }));
    for (View* view : all)
        view->release();
}

} // namespace
