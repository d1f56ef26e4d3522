/*
 * Exercises the column browser over a thesaurus: paths, edit mode, renaming, deleting, dragging,
 * the clipboard, and how rows are hit and drawn. The fixture builds a fresh tree, undo history and
 * view for each test, and the tests act as the user or the list would, through key events, menu
 * messages and drag notifications. Results are read from the model with outline() and at(), from
 * the view with level() and column(), and from the undo history by step name. Most edits are then
 * undone, and often redone, to check that tree and view come back together.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "core/Message.h"
#include "core/UndoManager.h"
#include "platform/linux/Event.h"
#include "thesaurus/MBThesaurusCell.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "ui/DrawCallRecorder.h"
#include "render/Palette.h"
#include "render/UILook.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

using Entry = MBThesaurusEntry;

// Keeps the ids in order of arrival, so a test can check what was sent as well as whether anything
// was.
class CountingHandler : public MessageHandler {
public:
    void handle(Message* message) override { ids.push_back(message->id()); }
    std::vector<int> ids;
};

Event key(const char* name)
{
    Event e;
    e.type = KeyDown;
    e.key = String(name);
    return e;
}

// The process's undo history is replaced by one of the test's own; the view shows a
// thesaurus of the test's own, in edit mode.
class MBThesaurusTreeViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Rows are sorted, not in text order: column 0 shows Asia at row 0 and Europe at row 1,
        // Europe's column shows France and Italy, and France's shows Lyon and Paris. The row
        // numbers in the tests rely on this.
        TextData text("Europe\n\tFrance\n\t\tParis\n\t\tLyon\n\tItaly\n\t\tRome\nAsia\n\tJapan\n");
        thesaurus.tabDeserializeFromStream(text, false);
        UndoManager::setCurrentUndoManager(new UndoManager);
        // The clipboard is shared by the whole process; emptying it keeps a copy made by an
        // earlier test from counting as something to paste.
        Clipboard::setClip(nullptr, ClipboardFromProgram);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 400 });
        view = MBThesaurusTreeView::createTreeView(&thesaurus, root, { 0, 0, 900, 300 }, 0, true);
        // Creating the view in edit mode is not enough for drops to be accepted; this call
        // switches them on.
        view->setEditMode(true);
    }
    void TearDown() override
    {
        root->deleteAllSubViews();
        root->release();
        UndoManager::setCurrentUndoManager(nullptr);
    }

    Entry* at(const std::string& path)
    {
        Entry* entry = thesaurus.root();
        // Takes one word per round. For Europe/France the first word ends at 6, the next starts at
        // 7 and ends at 13, and start becomes 14, past the end. A word that is not found makes
        // entry null and ends the loop, so the result is null.
        for (size_t start = 0; entry && start <= path.size();) {
            // For the last word find gives npos, which min brings down to the length of the path.
            size_t slash = std::min(path.find('/', start), path.size());
            entry = childNamed(entry, path.substr(start, slash - start).c_str());
            start = slash + 1;
        }
        return entry;
    }

    // currentUndoManager() hands out a reference, which is given back at once. The returned
    // pointer is therefore borrowed and valid only while the manager stays the current one.
    UndoManager* history()
    {
        UndoManager* manager = UndoManager::currentUndoManager();
        manager->release();
        return manager;
    }

    std::string undoName()
    {
        String name;
        history()->canUndo(&name);
        return name.asCString();
    }

    // Column 0 lists the top-level entries, and column i the children of the entry opened i levels
    // down. Fetch it again after a path change, since the view can rebuild its columns.
    ColumnListView* column(size_t i) { return view->columnList().at(i); }
    std::string level() { return view->currentPathAsString().asCString(); }

    MBThesaurus thesaurus;
    RootView* root { nullptr };
    MBThesaurusTreeView* view { nullptr };
};

TEST_F(MBThesaurusTreeViewTest, PathStringsNameTheLevelAndSeveralSelectedWords)
{
    struct Case {
        const char* path;
        const char* shown;
    };
    // The cases run on one view in this order, so each starts from the level and selection the one
    // before left behind. Several selected words are shown in row order, not as typed: Paris;Lyon
    // comes back as Lyon;Paris.
    const Case cases[] = {
        { "Europe/France/Paris;Lyon", "Europe/France/Lyon;Paris" },
        { "europe/FRANCE", "Europe/France" }, // and the words selected before are not
        { "Europe/France/Paris", "Europe/France/Paris" }, // one selected word is the level itself
        { "Europe;Asia", "Asia;Europe" },
        { "", "" },
        { "Europe/Nowhere/Rome", "Europe" }, // as far as the path still leads
        { "Europe/Nowhere", "Europe" },
    };
    for (const Case& c : cases) {
        view->setPathFromString(String(c.path));
        EXPECT_EQ(level(), c.shown) << c.path;
    }

    // An entry without children still opens its column.
    view->setPathFromString(String("Asia/Japan"));
    // The three columns are the top level, Asia's children and Japan's empty list.
    EXPECT_EQ(view->columnList().size(), 3u);
    EXPECT_EQ(column(2)->nObjects(), 0);
}

TEST_F(MBThesaurusTreeViewTest, EditModeDecidesDropsReturnAndRenaming)
{
    view->setPathFromString(String("Europe"));
    // Column 1 was opened after SetUp switched edit mode on, so columns made later take over the
    // mode too.
    EXPECT_EQ(column(1)->dropAcceptedTypes(), TypeSet { MBThesaurusEntry::classTypeAsID() });
    EXPECT_EQ(column(1)->behaviourFlags & ListReturnRenames, ListReturnRenames);
    EXPECT_TRUE(column(1)->moveOnDrag);

    view->setEditMode(false);
    // The column is already open here: switching the mode also changes existing columns, not just
    // new ones.
    EXPECT_TRUE(column(1)->dropAcceptedTypes().empty());
    EXPECT_EQ(column(1)->behaviourFlags & ListReturnRenames, 0);
    EXPECT_EQ(column(1)->dropFlags[MBThesaurusEntry::classTypeAsID()], 0);
    // A rename by direct call and a DELETE on two selected rows are both tried, and neither may
    // touch the tree or leave an undo step.
    view->renameObject(view, at("Europe/France"), String("Gaul"));
    column(1)->setSelection(1);
    view->setPathFromString(String("Europe"));
    column(1)->setMultiSelection(std::set<int> { 0, 1 });
    column(1)->keyDown(key("DELETE"));
    EXPECT_EQ(outline(at("Europe")), "France(Lyon | Paris) | Italy(Rome)") << "nothing is edited outside edit mode";
    EXPECT_FALSE(history()->canUndo(nullptr));

    // A view made in edit mode renames on Return but takes drops only once switched on.
    MBThesaurusTreeView* fresh = MBThesaurusTreeView::createTreeView(&thesaurus, root, { 0, 0, 300, 300 }, 0, true);
    EXPECT_TRUE(fresh->columnList().front()->dropAcceptedTypes().empty());
    EXPECT_EQ(fresh->columnList().front()->behaviourFlags & ListReturnRenames, ListReturnRenames);
}

TEST_F(MBThesaurusTreeViewTest, RenamingInAColumnIsUndone)
{
    view->setPathFromString(String("Europe/France"));
    ColumnListView* france = column(2);
    // Row 1 is Paris; RETURN opens the rename field over the selected row.
    france->setSelection(1);
    france->keyDown(key("RETURN"));
    TextField* field = france->renameFieldView();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "Paris");
    field->setStringValue(String("Lyon"), 0, false);
    // Taking the focus away from the field ends the edit and stores the new word; no second RETURN
    // is sent.
    root->setFirstResponder(nullptr);

    // Lyon is already taken by a sibling, so the rename goes through with a number added instead
    // of failing.
    Entry* renamed = at("Europe/France/Lyon - 2");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(undoName(), "Rename Keywords");
    EXPECT_EQ(france->nObjects(), 2);
    history()->undo();
    // The same entry gets its old word back, so pointers to it stay valid through undo and redo.
    EXPECT_EQ(renamed->word().asCString(), std::string("Paris"));
    // object() returns a reference, which is released after the comparison.
    Object* shown = france->object(1);
    EXPECT_EQ(shown, renamed) << "the column follows the thesaurus";
    shown->release();
    history()->redo();
    EXPECT_EQ(renamed->word().asCString(), std::string("Lyon - 2"));
}

TEST_F(MBThesaurusTreeViewTest, DeletingSelectedRowsIsUndoneUnderTheSameParent)
{
    // Naming two words at the end of the path selects both rows in column 2.
    view->setPathFromString(String("Europe/France/Lyon;Paris"));
    column(2)->keyDown(key("DELETE"));
    EXPECT_EQ(outline(at("Europe")), "France | Italy(Rome)");
    EXPECT_EQ(column(2)->nObjects(), 0);
    EXPECT_EQ(undoName(), "Remove Keywords");

    // Both rows were removed as one step, so a single undo brings both back.
    history()->undo();
    EXPECT_EQ(outline(at("Europe")), "France(Lyon | Paris) | Italy(Rome)");
    EXPECT_EQ(level(), "Europe/France") << "the view stays at its level";
    history()->redo();
    EXPECT_EQ(outline(at("Europe")), "France | Italy(Rome)");
}

TEST_F(MBThesaurusTreeViewTest, DragsBetweenColumnsMoveOrCopyEntries)
{
    // A move of two entries onto another column's row.
    view->setPathFromString(String("Europe"));
    ColumnListView* from = column(1);
    from->setMultiSelection(std::set<int> { 0, 1 });
    // The test plays the part of the list here. The source column announces the drag before the
    // view is told of the drop, and reports its end afterwards.
    view->notifyDragWillStart(from);
    view->notifyDragDidStart(from);
    // The entries are looked up before the drop, because the move changes the paths that lead to
    // them.
    std::vector<Object*> dragged { at("Europe/France"), at("Europe/Italy") };
    view->objectsDropped(column(0), 0, dragged, 2, nullptr); // onto Asia
    view->notifyDragDidEnd(from, false);
    EXPECT_EQ(outline(thesaurus.root()), "Asia(France(Lyon | Paris) | Italy(Rome) | Japan) | Europe");
    EXPECT_EQ(level(), "Asia/France;Italy") << "the moved entries end selected at their new place";
    EXPECT_EQ(undoName(), "Move keyword");

    // The two moved entries form one step and return to Europe together, each with its children.
    history()->undo();
    EXPECT_EQ(outline(thesaurus.root()), "Asia(Japan) | Europe(France(Lyon | Paris) | Italy(Rome))");
    EXPECT_EQ(level(), "Europe") << "undo shows the old parent";

    // A copy drag (Option held) of an entry with children onto a row.
    view->setPathFromString(String("Europe/Italy"));
    from = column(1);
    // The flag sits on the source column, and the drop becomes a copy because of it. The copy
    // takes Rome along and needs no number, as Asia has no other Italy.
    from->copyDrag = true;
    view->notifyDragWillStart(from);
    view->notifyDragDidStart(from);
    view->objectsDropped(column(0), 0, { at("Europe/Italy") }, 2, nullptr);
    EXPECT_EQ(outline(at("Asia")), "Italy(Rome) | Japan");
    EXPECT_EQ(outline(at("Europe")), "France(Lyon | Paris) | Italy(Rome)") << "the dragged entry stays";
    EXPECT_EQ(undoName(), "Add Keywords");
    EXPECT_EQ(level(), "Asia") << "the row dropped onto is the level";

    // Into its own subtree: refused.
    view->setPathFromString(String("Europe"));
    from = column(1);
    from->setSelection(0);
    view->notifyDragWillStart(from);
    view->notifyDragDidStart(from);
    // Row 0 of column 1 is France, a child of the dragged Europe. Moving Europe there would make
    // it its own ancestor and cut the branch off from the root.
    view->objectsDropped(column(1), 0, { at("Europe") }, 2, nullptr);
    view->notifyDragDidEnd(from, false);
    EXPECT_EQ(at("Europe")->parent(), thesaurus.root());
}

TEST_F(MBThesaurusTreeViewTest, CopyAndPasteThroughTheColumnsCommands)
{
    view->setPathFromString(String("Europe"));
    ColumnListView* europe = column(1);
    // Nothing is selected in this column yet, so the clipboard must stay as SetUp left it.
    europe->doHandleMenuMessage(-100);
    EXPECT_FALSE(view->canPasteCurrentClipboard(view)) << "nothing selected copies nothing";

    europe->setMultiSelection(std::set<int> { 0, 1 });
    europe->doHandleMenuMessage(-100);
    ASSERT_TRUE(view->canPasteCurrentClipboard(view));
    view->setPathFromString(String("Asia"));
    column(0)->setSelection(0); // Asia, the one selected row: the paste goes inside it
    column(0)->doHandleMenuMessage(-102);
    // Whole branches are pasted: Lyon, Paris and Rome come along although only their parents were
    // selected.
    EXPECT_EQ(outline(at("Asia")), "France(Lyon | Paris) | Italy(Rome) | Japan");
    EXPECT_EQ(undoName(), "Add Keywords");

    history()->undo();
    EXPECT_EQ(outline(at("Asia")), "Japan");
    EXPECT_EQ(level(), "Asia") << "undo shows where the paste went";
    history()->redo();
    EXPECT_EQ(outline(at("Asia")), "France(Lyon | Paris) | Italy(Rome) | Japan");
}

TEST_F(MBThesaurusTreeViewTest, ChangesElsewhereAndLevelChangesReachTheView)
{
    CountingHandler handler;
    view->levelChangeHandler = &handler;
    view->setPathFromString(String("Asia"));
    // Only the presence and the kind of messages are checked, as setting one path may report more
    // than one change of level.
    EXPECT_FALSE(handler.ids.empty());
    for (int id : handler.ids)
        EXPECT_EQ(id, MBThesaurusTreeView::levelChangedMessageID);

    MBThesaurusTreeView* other = MBThesaurusTreeView::createTreeView(&thesaurus, root, { 0, 0, 300, 300 }, 0, false);
    // addKeyword() returns a reference for the caller. Registering the entry for undo is a
    // separate call, and after the release below the tree still holds it.
    Entry* korea = other->addKeyword(at("Asia"), String("Korea"));
    other->registerNewKeywordsAddedToUndoManager({ korea });
    korea->release();
    // setDirty() reaches its listeners before it returns, so the columns can be checked right
    // away: Japan and Korea make two rows.
    thesaurus.setDirty();
    EXPECT_EQ(column(1)->nObjects(), 2) << "the dirty thesaurus rebuilt this view's columns";
    // The handler is a local and is gone before TearDown deletes the view, so the view must let go
    // of it here.
    view->levelChangeHandler = nullptr;
}

TEST_F(MBThesaurusTreeViewTest, RowsLeaveTheirFirstTenPixelsOut)
{
    MBThesaurusCell cell;
    Rectangle row { 0, 0, 100, 22 };
    EXPECT_EQ(cell.findTextEditFieldSubFrame(nullptr, row), (Rectangle { 10, 0, 100, 22 }));
    struct Case {
        Rectangle probe;
        bool hit;
    };
    // A probe hits when any part of it overlaps the area from 10 to 100: the one from 0 to 12
    // begins in the margin but still counts. The one starting at 22 misses, because the bottom
    // edge is not part of the row.
    const Case cases[] = {
        { { 5, 5, 6, 6 }, false },
        { { 11, 5, 12, 6 }, true },
        { { 0, 5, 12, 6 }, true },
        { { 99, 21, 100, 22 }, true },
        { { 50, 22, 51, 23 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell.hitTest(c.probe, nullptr, nullptr, row, 0, 0), c.hit) << c.probe.left << "," << c.probe.top;
}

TEST_F(MBThesaurusTreeViewTest, RowsShowTheKindOfEntryAndWhetherItHasChildren)
{
    // The colours expected below hold for a look in which the dark and middle colours differ, so
    // the test stops if they are the same.
    ASSERT_FALSE(UIDarkAndMiddleSameColors());
    // The braces and brackets in the text decide the kind of entry; the words themselves play no
    // part.
    Entry* synonym = view->addKeyword(at("Asia/Japan"), String("{Nippon}"));
    Entry* category = view->addKeyword(thesaurus.root(), String("[Places]"));
    MBThesaurusCell cell;
    Rectangle row { 0, 0, 170, 22 };
    Rectangle list { 0, 0, 170, 200 };
    struct Case {
        const char* what;
        Entry* entry;
        const char* box;
        float alpha;
        Color text;
        int textWidth;
        size_t arrows;
    };
    float unfocused = UIDarkColor.alpha * 0.9f;
    // The box is 170 - 1 - 11 = 158 wide. Text in a row with children loses 16 of that and may be
    // 142 wide, as it shares the box with the arrow; the other rows lose only 6 and get 152.
    // Categories and synonyms are drawn at half the strength of plain words, and only the synonym
    // has an outline instead of a filled box.
    const Case cases[] = {
        { "word with children", at("Europe"), "roundBox", unfocused, UILightColor, 170 - 1 - 11 - 16, 2 },
        { "leaf word", at("Europe/Italy/Rome"), "roundBox", unfocused, UILightColor, 170 - 1 - 11 - 6, 0 },
        { "category", category, "roundBox", unfocused * 0.5f, UITextFieldTextColor, 170 - 1 - 11 - 6, 0 },
        { "synonym", synonym, "strokeRoundBox", unfocused * 0.5f, UILightColor, 170 - 1 - 11 - 6, 0 },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.entry, nullptr) << c.what;
        DrawCallRecorder recorder;
        cell.draw(&recorder, nullptr, c.entry, row, 0, 0, false, list, list, false, false, 0, false);
        std::vector<DrawCallRecorder::Call> boxes = recorder.ofKind(c.box);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        // The box starts 1 inside the part of the row right of the ten-pixel margin and keeps 1
        // free on the other sides.
        EXPECT_EQ(boxes[0].box, (Rectangle { 11, 1, 169, 21 })) << c.what;
        EXPECT_FLOAT_EQ(boxes[0].colors[0].alpha, c.alpha) << c.what;
        std::vector<DrawCallRecorder::Call> texts = recorder.ofKind("text");
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0].colors[0], c.text) << c.what;
        EXPECT_EQ(texts[0].widthLimit, c.textWidth) << c.what;
        EXPECT_EQ(texts[0].x, 15) << c.what;
        EXPECT_EQ(texts[0].y, 5) << c.what;
        EXPECT_EQ(recorder.ofKind("canvas").size(), c.arrows) << c.what;
    }

    DrawCallRecorder ghost;
    // Apart from the entry, this call differs from the one above in a single flag, the first after
    // the two list rectangles. It asks for a drag image, and as Europe is not selected nothing may
    // be drawn.
    cell.draw(&ghost, nullptr, at("Europe"), row, 0, 0, false, list, list, true, false, 0, false);
    EXPECT_TRUE(ghost.calls.empty()) << "a drag image shows only the selected rows";
    // Gives back the references addKeyword() returned.
    synonym->release();
    category->release();
}

} // namespace
