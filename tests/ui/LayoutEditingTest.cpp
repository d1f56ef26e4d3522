/*
 * Checks how views are edited in place: selection by press, resizing and moving by handles,
 * nudging by arrow keys, duplication, menu commands, the clipboard, drops and selection marks. The
 * fixture builds a root, a board in normal mode and two edited views, a and b, then calls the
 * spBehav_ methods directly with events it makes itself. The selected views and the change handler
 * are static members of View, shared between tests, so both are reset around each one. A drag has
 * to follow a press, since it moves what is selected and measures from where that press happened.
 */
#include "ShapeDrawRecorder.h"
#include "core/List.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "ui/Clipboard.h"
#include "ui/DragProbeView.h"
#include "ui/SpecialBehaviorChangeHandler.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int shift = 0x01;

// Counts the notifications instead of reacting to them, so a test can tell that a change of
// selection or frame was announced.
class CountingHandler : public SpecialBehaviorChangeHandler {
public:
    void specialBehaviorSelectionChanged() override { ++selections; }
    void specialBehaviorFramesChanged() override { ++frames; }
    int selections { 0 };
    int frames { 0 };
};

// A board (normal mode) holding edited views, as a layout editor shows them.
class LayoutEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The selected set is static and outlasts a test, so it is emptied before the new tree is
        // built; a leftover pointer would name a view of an earlier tree.
        clearSelection();
        View::specialBehaviorChangeHandler = &handler;
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 600, 400 });
        // The board starts at (50, 50) in the window, which puts a at (60, 60) there. Local and
        // window points therefore differ, and code that mixes them up gives wrong frames.
        board = newView({ 50, 50, 550, 350 }, root, SpecialViewBehaviourNormal);
        a = newView({ 10, 10, 110, 70 }, board, SpecialViewBehaviourEdited);
        b = newView({ 200, 10, 300, 70 }, board, SpecialViewBehaviourEdited);
    }

    void TearDown() override
    {
        // The handler is a member of the fixture and dies with it, so the static pointer must be
        // reset before that.
        View::specialBehaviorChangeHandler = nullptr;
        // Emptied before the root is released, so the set does not keep pointers into a tree that
        // is going away.
        clearSelection();
        Clipboard::setClip(nullptr, ClipboardFromProgram);
        root->release();
    }

    static void clearSelection()
    {
        std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
        View::specialBehaviorSelectedViews().clear();
    }

    // Returns a copy made under the lock. Callers can compare it without holding the lock, and it
    // stays as it was when later presses change the real set.
    static std::set<View*> selection()
    {
        std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
        return View::specialBehaviorSelectedViews();
    }

    // The frame is in the parent's coordinates. The returned pointer carries no reference of its
    // own for the caller, so a test that needs a view after its removal has to retain it first.
    static View* newView(Rectangle frame, View* parent, SpecialViewBehaviour mode)
    {
        auto* view = new View;
        view->setFrame(frame);
        view->setSpecialBehaviour(mode);
        view->link(parent);
        return view;
    }

    // Sets the window position only and leaves localX and localY at their defaults. It suits a
    // drag that follows an earlier one: at() would add the origin the view has moved to, not the
    // one it was pressed at.
    static Event inWindow(int type, float x, float y, int modifiers)
    {
        Event e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.modifiers = modifiers;
        return e;
    }

    // An event at (x, y) in the view's own coordinates.
    static Event at(View* view, int type, float x, float y, int modifiers = 0)
    {
        // Taken at the time of the call, so the result depends on where the view is now. For a at
        // (60, 60) in the window, local (50, 2) becomes (110, 62).
        Rectangle abs = view->absRect();
        Event e = inWindow(type, abs.left + x, abs.top + y, modifiers);
        e.localX = x;
        e.localY = y;
        return e;
    }

    static void press(View* view, float x, float y, int modifiers = 0)
    {
        view->spBehav_leftMouseDown(at(view, LeftMouseDown, x, y, modifiers));
    }

    // Drags by (dx, dy) from the press at (x, y), in one step.
    static void pressAndDrag(View* view, float x, float y, float dx, float dy, int modifiers = 0)
    {
        // The press moves nothing, so both events are built from the same origin and lie exactly
        // (dx, dy) apart in the window.
        press(view, x, y, modifiers);
        view->spBehav_mouseDrag(at(view, MouseDrag, x + dx, y + dy, modifiers));
    }

    // b and an edited view fixed in the layout, selected; a is pressed next.
    View* selectBAndAFixedView()
    {
        View* fixed = newView({ 400, 10, 450, 40 }, board, SpecialViewBehaviourEdited);
        fixed->setViewFlags(ViewFlagFixedInLayout);
        // A press without Shift replaces the selection, so b goes first and the fixed view is then
        // added with Shift. Both points are the centres of their views, clear of the handles.
        press(b, 50, 30);
        press(fixed, 25, 15, shift);
        return fixed;
    }

    static Event key(const char* name)
    {
        Event e;
        e.type = KeyDown;
        e.key = String(name);
        return e;
    }

    static bool enabled(View* view, int id)
    {
        MenuItem item;
        item.menuID = id;
        // Starts as disabled, so a true result can only have been set by the view.
        item.enabled = false;
        view->spBehav_updateMenuItem(&item);
        return item.enabled;
    }

    CountingHandler handler;
    RootView* root { nullptr };
    View* board { nullptr };
    View* a { nullptr };
    View* b { nullptr };
};

TEST_F(LayoutEditingTest, ClicksSelectAloneShiftAddsAndShiftOnABodyDeselects)
{
    // a is 100 x 60, so (50, 30) is the middle of its body, where a press selects but hits no
    // handle.
    press(a, 50, 30);
    EXPECT_EQ(selection(), (std::set<View*> { a }));
    press(b, 50, 30, shift);
    EXPECT_EQ(selection(), (std::set<View*> { a, b }));
    press(b, 50, 30, shift);
    EXPECT_EQ(selection(), (std::set<View*> { a })) << "removed on the same press";
    press(b, 50, 30);
    EXPECT_EQ(selection(), (std::set<View*> { b }));
    // Four presses each changed the selection. The count is a lower bound, so announcing one
    // change more than once is allowed.
    EXPECT_GE(handler.selections, 4);

    View* fixed = newView({ 5, 5, 50, 30 }, b, SpecialViewBehaviourInsideEdited);
    fixed->setViewFlags(ViewFlagFixedInLayout);
    press(fixed, 25, 15);
    EXPECT_EQ(selection(), (std::set<View*> { fixed, b })) << "a fixed view brings its superview along";
}

TEST_F(LayoutEditingTest, HandlesResizeAndMoveTheSelectionDownToFivePixels)
{
    // The press point is local to a, (dx, dy) is the drag, and the expected frame is in the
    // board's coordinates. Corner handles resize: (2, 2) by (5, 3) moves left and top from 10, 10
    // to 15, 13. Middle handles move the whole view: (50, 2) by (7, -4) gives 17, 6, 117, 66.
    // Dragging the right edge by -300 stops it at 15, five pixels from the left edge. With Shift
    // only the larger part counts: (6, 20) leaves the width alone and moves the bottom from 70 to
    // 90.
    struct Case {
        float x, y, dx, dy;
        int modifiers;
        Rectangle expected;
    };
    // a is (10, 10, 110, 70): 100 x 60.
    const Case cases[] = {
        { 2, 2, 5, 3, 0, { 15, 13, 110, 70 } },
        { 95, 2, 5, 3, 0, { 10, 13, 115, 70 } },
        { 95, 55, 5, 3, 0, { 10, 10, 115, 73 } },
        { 2, 55, 5, 3, 0, { 15, 10, 110, 73 } },
        { 50, 2, 7, -4, 0, { 17, 6, 117, 66 } },
        { 50, 55, 7, -4, 0, { 17, 6, 117, 66 } },
        { 95, 55, -300, 3, 0, { 10, 10, 15, 73 } },
        { 95, 55, 6, 20, shift, { 10, 10, 110, 90 } },
        { 50, 2, 3, 9, shift, { 10, 19, 110, 79 } },
    };
    for (const Case& c : cases) {
        // The expected frames all start from the same rectangle, so the frame and the selection
        // left by the previous case are undone first.
        a->setFrame({ 10, 10, 110, 70 });
        clearSelection();
        pressAndDrag(a, c.x, c.y, c.dx, c.dy, c.modifiers);
        EXPECT_EQ(a->frame(), c.expected) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    }
    EXPECT_GT(handler.frames, 0);
}

TEST_F(LayoutEditingTest, DraggingAHandleMovesEverySelectedViewButFixedOnes)
{
    View* fixed = selectBAndAFixedView();
    // Shift keeps b and the fixed view selected while a joins them; a plain press would have left
    // a alone.
    press(a, 50, 2, shift);
    // The press was at (110, 62) in the window.
    a->spBehav_mouseDrag(inWindow(MouseDrag, 120, 67, 0));
    // The pointer went from (110, 62) to (120, 67), so a and b both shift by (10, 5), although
    // only a received the events.
    EXPECT_EQ(a->frame(), (Rectangle { 20, 15, 120, 75 }));
    EXPECT_EQ(b->frame(), (Rectangle { 210, 15, 310, 75 }));
    EXPECT_EQ(fixed->frame(), (Rectangle { 400, 10, 450, 40 }));

    // With Shift each view keeps to the axis it moved along most, from where it was pressed.
    a->spBehav_mouseDrag(inWindow(MouseDrag, 122, 72, shift));
    // The offset from the press is now (12, 10). The horizontal part is larger, so the vertical
    // one is dropped and top returns from 15 to 10. Adding up steps from the previous drag instead
    // would have kept the earlier 5 pixels.
    EXPECT_EQ(a->frame(), (Rectangle { 22, 10, 122, 70 }));
    EXPECT_EQ(b->frame(), (Rectangle { 212, 10, 312, 70 }));
}

TEST_F(LayoutEditingTest, AHandlePressTakesTheKeyboardAndArrowsNudgeTheSelection)
{
    View* fixed = selectBAndAFixedView();
    press(a, 2, 2, shift);
    EXPECT_EQ(root->firstResponder(), a);
    EXPECT_EQ(a->frame(), (Rectangle { 10, 10, 110, 70 })) << "a press alone moves nothing";

    a->spBehav_keyDown(key("RIGHTARROW"));
    a->spBehav_keyDown(key("DOWNARROW"));
    a->spBehav_keyDown(key("DOWNARROW"));
    // A key with no editing meaning changes nothing: the frames below show one step right and two
    // down, each of one pixel.
    a->spBehav_keyDown(key("x"));
    EXPECT_EQ(a->frame(), (Rectangle { 11, 12, 111, 72 }));
    EXPECT_EQ(b->frame(), (Rectangle { 201, 12, 301, 72 }));
    EXPECT_EQ(fixed->frame(), (Rectangle { 400, 10, 450, 40 }));

    a->retain();
    a->spBehav_keyDown(key("BACKSPACE"));
    EXPECT_EQ(a->superView(), nullptr);
    EXPECT_EQ(b->superView(), nullptr);
    EXPECT_EQ(fixed->superView(), board) << "fixed views are never deleted";
    // The fixed view was selected too and stays in the tree, yet it leaves the selection along
    // with the deleted ones.
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(enabled(fixed, -105)) << "delete needs a selection";
    EXPECT_TRUE(enabled(fixed, -102)) << "paste is always there";
    a->release();
}

TEST_F(LayoutEditingTest, OptionPressDuplicatesTheSelectionIntoEachOriginalsSuperview)
{
    View* inner = newView({ 5, 5, 30, 30 }, b, SpecialViewBehaviourEdited);
    press(a, 50, 30);
    // The two originals have different superviews, the board for a and b for inner, so copies that
    // all went to one place would be noticed.
    press(inner, 10, 10, shift);
    size_t boardCount = board->subViews().size();
    // No drag follows: the press alone makes the copies and moves the selection from the originals
    // to them.
    press(a, 50, 30, OptionModifier);

    std::set<View*> copies = selection();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_FALSE(copies.count(a) || copies.count(inner));
    // The board gains only the copy of a. The copy of inner lands in b, which then holds two
    // views.
    EXPECT_EQ(board->subViews().size(), boardCount + 1);
    EXPECT_EQ(b->subViews().size(), 2u);
    for (View* copy : copies)
        EXPECT_TRUE(copy->superView() == board || copy->superView() == b);
}

TEST_F(LayoutEditingTest, MoveUpOneLevelKeepsTheScreenPositionAndSameNameDeletesOthers)
{
    View* inner = newView({ 5, 6, 30, 30 }, b, SpecialViewBehaviourEdited);
    press(inner, 10, 10);
    inner->spBehav_handleMenuMessage(-120);
    EXPECT_EQ(inner->superView(), board);
    // The old parent b starts at (200, 10) in the board, so (5, 6, 30, 30) becomes (205, 16, 230,
    // 40): the same place on screen and the same 25 x 24 size.
    EXPECT_EQ(inner->frame(), (Rectangle { 205, 16, 230, 40 }));

    a->setStringID(String("thumb"));
    b->setStringID(String("thumb"));
    View* deep = newView({ 0, 0, 5, 5 }, inner, SpecialViewBehaviourInsideEdited);
    deep->setStringID(String("thumb"));
    // The view that gets the message supplies the name and is itself spared. The selection still
    // holds the unnamed inner, so it plays no part here. One namesake is a sibling and the other
    // sits deeper, inside inner, which shows that the search covers all levels.
    a->spBehav_handleMenuMessage(-121);
    EXPECT_EQ(a->superView(), board);
    EXPECT_EQ(b->superView(), nullptr);
    EXPECT_EQ(deep->superView(), nullptr);
    EXPECT_EQ(inner->superView(), board);

    // Without a name the command would take every unnamed view of the window.
    inner->spBehav_handleMenuMessage(-121);
    // The board has no name either, and taking it would remove everything below it.
    EXPECT_EQ(board->superView(), root);
    EXPECT_EQ(a->superView(), board);
}

// Deleting the namesakes is offered only where there are some: a selection, a name, and
// another view of the window that carries it.
TEST_F(LayoutEditingTest, SameNameDeletionIsOfferedOnlyWhileANamesakeExists)
{
    View* deep = newView({ 0, 0, 5, 5 }, b, SpecialViewBehaviourInsideEdited);
    EXPECT_FALSE(enabled(a, -121)) << "nothing selected";
    press(a, 50, 30);
    EXPECT_FALSE(enabled(a, -121)) << "unnamed, with unnamed views all around";
    a->setStringID(String("thumb"));
    EXPECT_FALSE(enabled(a, -121)) << "no namesake";
    // Placed inside a on purpose: a namesake in the view's own subtree must not enable the
    // command.
    View* own = newView({ 0, 0, 5, 5 }, a, SpecialViewBehaviourInsideEdited);
    own->setStringID(String("thumb"));
    EXPECT_FALSE(enabled(a, -121)) << "the command never looks inside the view itself";
    deep->setStringID(String("thumb"));
    EXPECT_TRUE(enabled(a, -121));
    a->spBehav_handleMenuMessage(-121);
    EXPECT_EQ(deep->superView(), nullptr);
    EXPECT_FALSE(enabled(a, -121)) << "the namesakes are gone";
}

TEST_F(LayoutEditingTest, CopyCutAndPasteGoThroughTheClipboard)
{
    press(a, 50, 30);
    a->spBehav_handleMenuMessage(-100);
    // The clip comes with a reference for the caller, given back by the release below.
    Object* clip = Clipboard::currentClip(nullptr);
    auto* list = dynamic_cast<List*>(clip);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->length(), 1);
    clip->release();

    // Counted before the paste. The paste goes into b, so only the later cut can change this
    // number.
    size_t before = board->subViews().size();
    b->spBehav_handleMenuMessage(-102);
    ASSERT_EQ(b->subViews().size(), 1u);
    // The frame is carried over as numbers, (10, 10, 110, 70), and is now measured from b instead
    // of the board.
    EXPECT_EQ(b->subViews().front()->frame(), a->frame());
    EXPECT_EQ(selection(), (std::set<View*> { a })) << "pasted views are not selected";

    // The cut takes a out of the tree, so the test holds a reference of its own while it still
    // asks for the superview.
    a->retain();
    a->spBehav_handleMenuMessage(-101);
    EXPECT_EQ(a->superView(), nullptr);
    EXPECT_EQ(board->subViews().size(), before - 1);
    a->release();

    Clipboard::setClip(new String("text"), ClipboardFromProgram);
    b->spBehav_handleMenuMessage(-102);
    EXPECT_EQ(b->subViews().size(), 1u) << "a clip that is no list of views pastes nothing";
}

TEST_F(LayoutEditingTest, EditedViewsTakeViewDragsAndLeaveOtherDropsToTheirOwnRule)
{
    DragLog log;
    auto* edited = new DragProbeView("edited", { 300, 100, 400, 200 }, log);
    edited->setSpecialBehaviour(SpecialViewBehaviourEdited);
    edited->link(board);
    View* palette = newView({ 0, 0, 10, 10 }, board, SpecialViewBehaviourPaletteItem);
    const TypeSet views { View::classTypeAsID() };
    // One more type in the set turns the answer from true to false. At this point the view has no
    // accepted types of its own, so files are refused.
    const TypeSet filesAndViews { fourCC("MURL"), View::classTypeAsID() };

    EXPECT_TRUE(edited->spBehav_dropAccept(0, 0, views, {}));
    EXPECT_FALSE(edited->spBehav_dropAccept(0, 0, filesAndViews, {})) << "the smallest code decides";
    EXPECT_FALSE(palette->spBehav_dropAccept(0, 0, views, {}));
    EXPECT_TRUE(palette->spBehav_transparentForDrop());
    EXPECT_FALSE(edited->spBehav_transparentForDrop());

    // Files dropped on an edited view are its own business, never turned into views.
    edited->setDropAcceptedTypes({ fourCC("MURL") });
    // A real drag is started only to obtain drag objects of the file type; the drop methods are
    // then called by hand.
    root->startDrag(newDragImage({ 0, 0, 10, 10 }, fourCC("MURL")), 0, 0, nullptr);
    std::vector<Object*> objects = root->dragView()->dragObjects();
    EXPECT_TRUE(edited->spBehav_dropAccept(0, 0, { fourCC("MURL") }, objects));
    edited->spBehav_dropObjects(4, 5, objects, nullptr);
    EXPECT_EQ(log, (DragLog { "edited:drop 4,5" }));
    EXPECT_TRUE(edited->subViews().empty());
    // The drag is ended inside the test, before the fixture releases the root.
    root->finishDrag(true, nullptr, nullptr);
    root->finishAnyAbortingDrag();
}

TEST_F(LayoutEditingTest, ModesAreSetOnTheSubTreeAndSelectedViewsShowTheirMarks)
{
    // Two levels below a, so the test can tell a walk over the whole subtree from one over direct
    // children.
    View* inner = newView({ 5, 5, 30, 30 }, a, SpecialViewBehaviourNormal);
    View* deeper = newView({ 1, 1, 3, 3 }, inner, SpecialViewBehaviourNormal);
    a->setSpecialViewBehaviourSubViews(SpecialViewBehaviourInsideEdited);
    EXPECT_EQ(a->specialBehaviour(), SpecialViewBehaviourEdited) << "the view keeps its own mode";
    EXPECT_EQ(inner->specialBehaviour(), SpecialViewBehaviourInsideEdited);
    EXPECT_EQ(deeper->specialBehaviour(), SpecialViewBehaviourInsideEdited);

    Rectangle local { 0, 0, 100, 60 };
    ShapeDrawRecorder unselected;
    a->spBehav_drawContent(&unselected, local);
    EXPECT_TRUE(unselected.ops().empty());

    press(a, 50, 30);
    a->setViewFlags(ViewFlagShowName);
    a->setStringID(String("grid"));
    ShapeDrawRecorder marks;
    a->spBehav_drawContent(&marks, local);
    std::vector<std::string> expected { "fillBox", "text", "strokeBox" };
    // Six handles follow the outline, in two rows of three, which makes nine calls in all.
    expected.insert(expected.end(), 6, "fillBox");
    EXPECT_EQ(marks.ops(), expected);
    // Stops the test before calls is indexed if the number of calls is wrong.
    ASSERT_EQ(marks.calls.size(), expected.size());
    EXPECT_EQ(marks.calls[1].text, String("view (grid)"));
    // The last handle ends at the bottom edge, y = 60. It spans x 42 to 61, so the resize test's
    // press at (50, 55) falls inside it and moves the view.
    EXPECT_EQ(marks.calls.back().box, (Rectangle { 42, 50, 61, 60 })) << "the middle handles are 19 wide";
}

} // namespace
