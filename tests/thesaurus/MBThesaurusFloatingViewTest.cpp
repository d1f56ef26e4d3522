/*
 * Drives the floating thesaurus window by calling its event handlers and layout methods directly,
 * with no event loop. The fixture reads a small tree from tab-indented text and shows it both in
 * the window and in a second tree view under the same root, so an edit made through one can be
 * read back from the model or from the other. The views must go before the thesaurus they show,
 * which TearDown sees to.
 */
#include "thesaurus/ThesaurusTestSupport.h"
#include "ui/BoxRecorder.h"

#include "core/UndoManager.h"
#include "platform/linux/Event.h"
#include "thesaurus/MBThesaurusFloatingView.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Rectangle holds edges, not a size: { 64, 64, 640, 400 } is 576 wide and 336 high.
float widthOf(Rectangle r) { return r.right - r.left; }
float heightOf(Rectangle r) { return r.bottom - r.top; }

// Looks only at the direct subviews of the content view and goes by tag, not by label; null means
// there is no such button.
Button* addButtonOf(MBThesaurusFloatingView* window)
{
    for (View* view : window->contentView->subViews()) {
        if (auto* button = dynamic_cast<Button*>(view); button && button->tag() == MBThesaurusFloatingView::addButtonTag)
            return button;
    }
    return nullptr;
}

// A press and release in the middle of the button.
void click(Button* button)
{
    Rectangle f = button->frame();
    Event event;
    // Local coordinates count from the button's own corner, so half the size is the middle
    // wherever the button stands.
    event.localX = widthOf(f) / 2;
    event.localY = heightOf(f) / 2;
    event.type = LeftMouseDown;
    button->leftMouseDown(event);
    event.type = LeftMouseUp;
    button->leftMouseUp(event);
}

// The window of a thesaurus of the test's own in a window-sized root, with a second tree view
// beside it standing for the keywords panel.
class MBThesaurusFloatingViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        TextData text("Europe\n\tFrance\n\t\tParis\nAsia\n");
        thesaurus.tabDeserializeFromStream(text, false);
        // With a fresh history for each test, canUndo can only report steps made since SetUp.
        UndoManager::setCurrentUndoManager(new UndoManager);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1200, 900 });
        window = new MBThesaurusFloatingView(root, &thesaurus);
        other = MBThesaurusTreeView::createTreeView(&thesaurus, root, { 0, 500, 900, 800 }, 0, false);
    }
    void TearDown() override
    {
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        UndoManager::setCurrentUndoManager(nullptr);
    }

    MBThesaurus thesaurus;
    RootView* root { nullptr };
    MBThesaurusFloatingView* window { nullptr };
    MBThesaurusTreeView* other { nullptr };
};

TEST_F(MBThesaurusFloatingViewTest, StartsHiddenAndClosingOnlyHides)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->superView(), root);
    EXPECT_EQ(window->frame(), (Rectangle { 64, 64, 640, 400 }));
    EXPECT_EQ(window->thesaurus, &thesaurus);
    ASSERT_NE(window->closeButton, nullptr);
    EXPECT_TRUE(window->treeView->editMode());
    EXPECT_TRUE(window->treeView->columnList().at(0)->dropAcceptedTypes().empty())
        << "the window's tree takes no drops";

    window->setVisible(true);
    click(window->closeButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->superView(), root) << "closed, the window stays for the next use";

    window->setVisible(true);
    Event escape;
    escape.type = KeyDown;
    escape.key = String("ESCAPE");
    window->keyDown(escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(outline(thesaurus.root()), "Asia | Europe(France(Paris))");
}

TEST_F(MBThesaurusFloatingViewTest, ResizingKeepsTheLeastSizeTheTreeAndTheAddButtonInPlace)
{
    Rectangle tooSmall { 64, 64, 200, 150 };
    // verifyFrame corrects the rectangle in place: 136 by 86 grows to 400 by 300.
    window->verifyFrame(tooSmall);
    EXPECT_EQ(widthOf(tooSmall), 400);
    EXPECT_EQ(heightOf(tooSmall), 300);

    window->setFrame({ 64, 64, 864, 664 });
    Rectangle content = window->contentView->frame();
    float w = widthOf(content);
    float h = heightOf(content);
    Button* add = addButtonOf(window);
    ASSERT_NE(add, nullptr);
    // The button keeps its size of 100 by 20 and its distance from the right and bottom edges: if
    // w is 800, it spans 675 to 775.
    EXPECT_EQ(add->frame(), (Rectangle { w - 125, h - 25, w - 25, h - 5 }));
    // The tree sits inside other views; the climb stops at the one placed directly in the content
    // view, whose frame can be compared with w and h.
    View* scroller = window->treeView->superView();
    while (scroller->superView() != window->contentView)
        scroller = scroller->superView();
    // The scroller ends 5 units above the button, whose top edge is at h - 25.
    EXPECT_EQ(scroller->frame(), (Rectangle { 0, 26, w, h - 30 }));
}

TEST_F(MBThesaurusFloatingViewTest, AddChangesNothingAndARenameShowsInEveryTreeView)
{
    window->setVisible(true);
    click(addButtonOf(window));
    EXPECT_EQ(outline(thesaurus.root()), "Asia | Europe(France(Paris))");
    EXPECT_FALSE(UndoManager::currentUndoManager()->canUndo(nullptr));
    UndoManager::currentUndoManager()->release();

    // Column 1 now lists Europe's children, so its row 0 is France, the entry the window is about
    // to rename.
    other->setPathFromString(String("Europe"));
    window->treeView->renameObject(window->treeView, childNamed(childNamed(thesaurus.root(), "Europe"), "France"),
        String("Gaul"));
    ColumnListView* shown = other->columnList().at(1);
    ASSERT_EQ(shown->nObjects(), 1);
    Object* row = shown->object(0);
    EXPECT_EQ(row->asString(), String("Gaul")) << "the other view rebuilt its columns";
    row->release();
}

// The grid lies behind the window: its body is opaque from the title down to the bottom band.
TEST_F(MBThesaurusFloatingViewTest, TheBodyHidesWhatLiesBehindIt)
{
    test::BoxRecorder recorder;
    Rectangle f = window->frame();
    window->drawContent(&recorder, { 0, 0, widthOf(f), heightOf(f) });
    auto body = recorder.ofKind("gradientRoundBox");
    ASSERT_EQ(body.size(), 1u);
    for (const Color& corner : body[0].colors)
        EXPECT_FLOAT_EQ(corner.alpha, 1.0f);
}

} // namespace
