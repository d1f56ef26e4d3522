/*
 * Runs whole drags in a real window and checks which views are called, in what order, and what is
 * dropped. Drags come in three ways: mouse events through the queue, direct calls of the window's
 * drag methods, and drops from outside the program. The probe views write "name:call" entries into
 * one shared log, so a single sequence shows the order across source and target. The root view
 * holds the drag, and after a refused release it also holds the aborting image until its slide is
 * finished.
 */
#include "render/GLTestSupport.h"

#include "SDLWindowEvents.h"

#include "core/UndoManager.h"
#include "catalog/MediaBrowserFile.h"
#include "platform/linux/Event.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowTicks.h"
#include "ui/DragProbeView.h"

#include <algorithm>
#include <mutex>

using namespace orvel;
using namespace orvel::test;

namespace {

// A window of 400 x 300 with a drag source on the left and a target on the right; events go
// through SDL's queue and the host's dispatch, as the main loop does it.
class WindowDragAndDropTest : public ::testing::Test, protected SDLWindowEvents {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        window = new Window;
        window->init({ 100, 100, 500, 400 }, "drag", WindowTypeNormal, true, 0, 0);
        ASSERT_NE(window->nativeWindow(), nullptr);
        root = window->rootView();
        root->setFrame({ 0, 0, 400, 300 });
        root->renderThreadSpendTime();
        source = add(root, "src", { 0, 0, 100, 100 });
        // The position handed to startDrag is that of the event that starts the drag, not of the
        // press before it. The distance between it and the image's corner is kept while the image
        // follows the pointer.
        source->startsDrag = [this](const Event& e) {
            root->startDrag(newDragImage({ 10, 10, 42, 42 }, photoType), int(e.x), int(e.y), source);
        };
        target = add(root, "target", { 200, 0, 300, 100 });
        target->setDropAcceptedTypes({ photoType, MediaBrowserFile::classTypeAsID() });
        drain();
    }

    void TearDown() override
    {
        // SetUp can end before there is a window, and TearDown still runs then.
        if (!window)
            return;
        // A test that stopped at a failed assertion may leave a drag behind. It is ended here
        // while the window, the source and the log still exist.
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        window->die();
        Window::mainThreadPeriodical();
    }

    // The frame is in the coordinates of the parent, which matters for views nested in another
    // probe view.
    DragProbeView* add(View* parent, const char* name, Rectangle frame)
    {
        auto* view = new DragProbeView(name, frame, log);
        view->link(parent);
        return view;
    }

    void button(bool down, int x, int y) { SDLWindowEvents::button(down, SDL_BUTTON_LEFT, x, y); }
    // The left button is reported as held, so the move counts as a drag and not as hovering.
    void motion(int x, int y) { SDLWindowEvents::motion(x, y, SDL_BUTTON_LMASK); }

    // Presses on the source at (20, 20) and drags far enough for it to start its drag.
    void startFromSource()
    {
        button(true, 20, 20);
        motion(30, 20);
        ASSERT_TRUE(root->dragInProgress());
    }

    // An outside drag of these SDL events, with the pointer at (x, y) in the window.
    void dropFromOutside(int x, int y, const std::vector<std::pair<Uint32, const char*>>& events)
    {
        // SDL's drop events carry no position, so the pointer itself has to be at the place of the
        // drop before they arrive.
        SDL_WarpMouseInWindow(window->nativeWindow()->sdlWindow(), x, y);
        drain();
        for (const auto& [type, text] : events) {
            SDL_Event e {};
            e.type = type;
            e.drop.windowID = windowID();
            // SDL expects the receiver of a drop event to free this text with SDL_free, so it must
            // come from SDL's allocator. The begin and complete events have none.
            e.drop.file = text ? SDL_strdup(text) : nullptr;
            push(e);
        }
    }

    RootView* root { nullptr };
    DragProbeView* source { nullptr };
    DragProbeView* target { nullptr };
    DragLog log;
};

TEST_F(WindowDragAndDropTest, DragFromStartToDropCallsTheViewsInOrderAndRecordsTheUndo)
{
    target->makesUndo = true;
    UndoManager* undo = UndoManager::currentUndoManager();
    int actionsBefore = undo->actionCount();

    startFromSource();
    motion(250, 50);
    motion(260, 50);
    // The drag began with the pointer at (30, 20) and the image at (10, 10), an offset of (20,
    // 10). With the pointer at (260, 50) the corner is at (240, 40), and the image stays 32 x 32.
    EXPECT_EQ(root->dragView()->frame(), (Rectangle { 240, 40, 272, 72 })) << "the image follows the pointer";
    // Retained so that it can still be asked for its parent after the drag has ended.
    View* image = static_cast<View*>(root->dragView()->retain());
    button(false, 260, 50);

    // The highlight goes off and on again while the pointer stays over the target, and is off
    // before the drop starts. The drop position is the target's own: 260 - 200 = 60. The source
    // hears of the finished drop before the target's closing calls.
    EXPECT_EQ(log,
        (DragLog { "target:enterHighlight", "target:exitHighlight", "target:enterHighlight", "target:exitHighlight",
            "target:droppingStart", "target:drop 60,50", "src:finished dropped to target", "target:dropFinished",
            "target:droppingEnd self" }));
    ASSERT_EQ(target->dropped.size(), 1u);
    EXPECT_EQ(target->dropped[0]->typeAsID(), photoType);
    EXPECT_FALSE(root->dragInProgress());
    EXPECT_EQ(image->superView(), nullptr);
    EXPECT_EQ(undo->actionCount(), actionsBefore + 1) << "the drop is undoable";
    image->release();
    undo->release();
}

TEST_F(WindowDragAndDropTest, ReleasesThatDropNothingAbortAndSlideTheImageBack)
{
    add(root, "refusing", { 100, 150, 400, 300 });
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> moves;
        std::pair<int, int> release;
    };
    // In the second case no move precedes the release at (250, 200), so the place of the release
    // has to decide, not the answer of the last update.
    const Case cases[] = {
        { "over a view that refuses", { { 250, 200 } }, { 250, 200 } },
        { "accepted at the last update, refused where released", { { 250, 50 } }, { 250, 200 } },
        { "outside the window", { { 250, 50 }, { -1, 50 } }, { -1, 50 } },
    };
    for (const Case& c : cases) {
        log.clear();
        startFromSource();
        for (auto [x, y] : c.moves)
            motion(x, y);
        button(false, c.release.first, c.release.second);
        EXPECT_FALSE(root->dragInProgress()) << c.name;
        EXPECT_TRUE(target->dropped.empty()) << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "src:finished aborted"), 0) << c.name << ": not before the slide";
        ASSERT_NE(root->abortingDragView(), nullptr) << c.name;
        // Ends the slide at once instead of waiting for it. Only now does the source hear that its
        // drag was aborted, and the next case can start a new one.
        root->finishAnyAbortingDrag();
        EXPECT_EQ(log.back(), "src:finished aborted") << c.name;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "refusing:enterHighlight"), 0);
}

TEST_F(WindowDragAndDropTest, LocalOnlyViewsTakeTheirOwnDragsAndExceptedTypes)
{
    struct Case {
        const char* name;
        bool fromTarget;
        TypeSet exceptions;
        ObjectTypeID dragged;
        bool accepted;
    };
    // A local view takes a drag if it is the source itself or if the dragged type is among the
    // exceptions; either is enough.
    const Case cases[] = {
        { "its own drag", true, {}, photoType, true },
        { "another view's drag", false, {}, photoType, false },
        { "an excepted type", false, { photoType, textType }, photoType, true },
        { "a type that is not excepted", false, { textType }, photoType, false },
    };
    target->setDragAndDropLocal(true);
    for (const Case& c : cases) {
        target->setDragAndDropLocalExceptionTypes(c.exceptions);
        root->startDrag(newDragImage({ 0, 0, 10, 10 }, c.dragged), 0, 0, c.fromTarget ? target : source);
        EXPECT_EQ(window->dragUpdate(250, 50), c.accepted) << c.name;
        // The release answers the other way round from the update: false when the drop was taken,
        // true when it was not.
        EXPECT_EQ(window->dragRelease(250, 50), !c.accepted) << c.name;
        root->finishAnyAbortingDrag();
    }
}

TEST_F(WindowDragAndDropTest, TransparentViewsAndRedirectionsPassTheDropOn)
{
    // Added after the target and wider than it, the glass covers it completely. The drop gets
    // through only because the view is transparent.
    DragProbeView* glass = add(root, "glass", { 180, 0, 320, 100 });
    glass->transparent = true;
    DragProbeView* proxy = add(root, "proxy", { 0, 200, 100, 300 });
    proxy->redirect = target;

    root->startDrag(newDragImage({ 0, 0, 10, 10 }, photoType), 0, 0, source);
    EXPECT_TRUE(window->dragUpdate(250, 50));
    EXPECT_TRUE(window->dragUpdate(50, 250)) << "the proxy hands the drop to the target";
    EXPECT_FALSE(window->dragRelease(50, 250));
    EXPECT_EQ(target->dropped.size(), 1u);
    // The pointer is over the proxy at x = 50 and the target begins at 200, so the target sees 50
    // - 200 = -150, outside its own frame.
    EXPECT_FLOAT_EQ(target->lastAcceptX, -150.0f) << "in the target's own coordinates";
    for (const std::string& entry : log)
        EXPECT_EQ(entry.rfind("glass:", 0), std::string::npos) << entry;
}

TEST_F(WindowDragAndDropTest, ADragThatLeavesTheWindowGoesOnInsideIt)
{
    startFromSource();
    // The window is 400 wide and its last column is 399, so -1 and 400 are the first positions
    // outside on either side.
    motion(-1, 50);
    EXPECT_TRUE(root->dragInProgress()) << "x = -1 is outside, and the drag stays in the window";
    motion(400, 50);
    EXPECT_TRUE(root->dragInProgress());
    motion(250, 50);
    button(false, 250, 50);
    EXPECT_EQ(target->dropped.size(), 1u);
}

TEST_F(WindowDragAndDropTest, FullUpdateDropTellsTheSourceFirstAndHasNoReceiver)
{
    target->fullUpdate = true;
    startFromSource();
    motion(250, 50);
    log.clear();
    button(false, 250, 50);
    // Nothing but the release is in the log here. The last entry names no receiver, unlike
    // "dropped to target" after an ordinary drop, and the target gets no droppingStart or drop
    // call.
    EXPECT_EQ(log, (DragLog { "src:willDrop", "target:fullUpdate", "target:exitHighlight", "src:finished dropped" }));
}

TEST_F(WindowDragAndDropTest, HoveringScrollsItsScrollerAndFocusesATargetThatTakesKeys)
{
    DragProbeView* scroller = add(root, "scroller", { 0, 150, 200, 300 });
    scroller->scrolls = true;
    // In the window the field covers (10, 160) to (100, 190), so the moves to (50, 170) and (60,
    // 175) are both over it. The move to (300, 200) leaves the field and the scroller.
    DragProbeView* field = add(scroller, "field", { 10, 10, 100, 40 });
    field->takesFocus = true;
    field->setDropAcceptedTypes({ photoType });

    startFromSource();
    motion(50, 170);
    EXPECT_EQ(root->firstResponder(), field);
    motion(60, 175);
    motion(300, 200);
    DragLog scrolling;
    for (const std::string& entry : log)
        if (entry.find("AutoScroll") != std::string::npos)
            scrolling.push_back(entry);
    // The second move inside the scroller must not enter it again, so one pair is expected for
    // three moves.
    EXPECT_EQ(scrolling, (DragLog { "scroller:enterAutoScroll", "scroller:exitAutoScroll" }));
    EXPECT_NE(std::find(log.begin(), log.end(), "field:terminateHighlight"), log.end());
    button(false, 300, 200);
}

TEST_F(WindowDragAndDropTest, FilesDroppedFromAnotherProgramArriveAsCatalogueItems)
{
    dropFromOutside(250, 50,
        { { SDL_DROPBEGIN, nullptr }, { SDL_DROPFILE, "/photos/a.jpg" }, { SDL_DROPFILE, "/photos/b c.png" },
            { SDL_DROPCOMPLETE, nullptr } });
    ASSERT_EQ(target->dropped.size(), 2u);
    EXPECT_EQ(target->dropped[0]->typeAsID(), MediaBrowserFile::classTypeAsID());
    EXPECT_EQ(target->dropped[0]->asString(), String("/photos/a.jpg"));
    EXPECT_EQ(target->dropped[1]->asString(), String("/photos/b c.png"));
    EXPECT_FALSE(root->dragInProgress());
    // Both files travel in one drag, so two items arrive but the drop finishes once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "target:dropFinished"), 1);

    target->forgetDropped();
    dropFromOutside(350, 250, { { SDL_DROPBEGIN, nullptr }, { SDL_DROPFILE, "/photos/a.jpg" }, { SDL_DROPCOMPLETE, nullptr } });
    // The place is one where files were just accepted, so only the kind of the data can cause the
    // refusal.
    dropFromOutside(250, 50, { { SDL_DROPBEGIN, nullptr }, { SDL_DROPTEXT, "some text" }, { SDL_DROPCOMPLETE, nullptr } });
    EXPECT_TRUE(target->dropped.empty()) << "no view takes files there, and text is no file";
    EXPECT_FALSE(root->dragInProgress());
}

TEST_F(WindowDragAndDropTest, OutsideDragAnswersTheDestinationQuestions)
{
    OrvelOpenGLView* view = window->nativeView();
    EXPECT_EQ(view->draggingEntered({}, 250, 50), OrvelOpenGLView::noDragOperation);
    EXPECT_FALSE(root->dragInProgress());

    // Entering with files starts a drag and answers generic even over the source, which takes no
    // drop. The updates that follow give the answer for the view under the pointer.
    EXPECT_EQ(view->draggingEntered({ String("/a.jpg"), String("/b.jpg") }, 20, 20), OrvelOpenGLView::genericDragOperation);
    ASSERT_TRUE(root->dragInProgress());
    EXPECT_FALSE(root->dragView()->isVisible());
    EXPECT_EQ(view->draggingUpdated(20, 20), OrvelOpenGLView::noDragOperation);
    EXPECT_EQ(view->draggingUpdated(250, 50), OrvelOpenGLView::genericDragOperation);
    // True means that the files were dropped, the opposite of what dragRelease answers.
    EXPECT_TRUE(view->performDragOperation(250, 50));
    EXPECT_EQ(target->dropped.size(), 2u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "src:finished dropped to target"), 0) << "no source";

    view->draggingEntered({ String("/a.jpg") }, 250, 50);
    // Leaving ends the drag without a drop.
    view->draggingExited();
    EXPECT_FALSE(root->dragInProgress());
}

TEST_F(WindowDragAndDropTest, APaletteItemDroppedOnAnEditedViewBecomesASelectedEditedCopy)
{
    auto* palette = new View;
    palette->setFrame({ 0, 200, 50, 230 });
    palette->setSpecialBehaviour(SpecialViewBehaviourPaletteItem);
    auto* part = new View;
    part->setFrame({ 1, 1, 10, 10 });
    part->link(palette);
    palette->link(root);
    auto* edited = new View;
    edited->setFrame({ 150, 120, 390, 290 });
    edited->setSpecialBehaviour(SpecialViewBehaviourEdited);
    edited->link(root);

    button(true, 10, 210);
    motion(15, 210);
    ASSERT_TRUE(root->dragInProgress()) << "dragging a palette item drags a copy";
    motion(215, 230);
    button(false, 215, 230);

    ASSERT_EQ(edited->subViews().size(), 1u);
    View* copy = edited->subViews().front();
    // The drag starts at (15, 210) and ends at (215, 230), a shift of (200, 20). The item's corner
    // moves from (0, 200) to (200, 220), which is (50, 100) inside the edited view at (150, 120).
    EXPECT_EQ(copy->frame(), (Rectangle { 50, 100, 100, 130 })) << "where the image was";
    EXPECT_EQ(copy->specialBehaviour(), SpecialViewBehaviourEdited);
    ASSERT_EQ(copy->subViews().size(), 1u);
    // The copy is edited as a whole, while its parts are marked as lying inside it.
    EXPECT_EQ(copy->subViews().front()->specialBehaviour(), SpecialViewBehaviourInsideEdited);
    {
        std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
        EXPECT_EQ(View::specialBehaviorSelectedViews(), (std::set<View*> { copy }));
        // The set is shared by all views and outlives this test, so the copy is taken out before
        // its window goes away.
        View::specialBehaviorSelectedViews().clear();
    }
}

} // namespace
