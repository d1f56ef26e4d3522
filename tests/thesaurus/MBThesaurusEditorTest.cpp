/*
 * Drives an editor through renames, deletions, drops, copies and pastes, and compares the tree,
 * written out as one line of text, before and after undo and redo. SetUp gives the tests the same
 * small tree of places, and what the editor changes is recorded as steps in the current undo
 * manager. That manager and the clipboard are process-wide, so both are set afresh before a test
 * runs. Entries are reference counted, and some checks read the counts to tell who still holds an
 * entry.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "core/Integer.h"
#include "core/List.h"
#include "core/UndoManager.h"
#include "thesaurus/MBThesaurusEditor.h"
#include "ui/Clipboard.h"

#include <gtest/gtest.h>
#include <memory>

using namespace orvel;

namespace {

using Entry = MBThesaurusEntry;

// Remembers where an undo or redo sends the view.
class RecordingEditor : public MBThesaurusEditor {
public:
    using MBThesaurusEditor::MBThesaurusEditor;
    // Null until a step asks for a level. It then keeps the last one, so a check sees the effect
    // of the latest step that moved the view.
    Entry* shown = nullptr;

protected:
    void showLevel(Entry* entry) override { shown = entry; }
};

// A thesaurus of the test's own, an editor in edit mode and an empty undo history.
class MBThesaurusEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The text lists Paris before Lyon, while the checks below read Lyon first.
        TextData text("Europe\n\tFrance\n\t\tParis\n\t\tLyon\n\tItaly\n\t\tRome\nAsia\n\tJapan\n");
        thesaurus.tabDeserializeFromStream(text, false);
        editor->setEditMode(true);
        // A new history per test makes a false canUndo mean that the test's own edits recorded
        // nothing.
        auto* history = new UndoManager;
        UndoManager::setCurrentUndoManager(history);
        // The clipboard outlives a test, and the copy test expects to find it empty at first.
        Clipboard::setClip(nullptr, ClipboardFromProgram);
    }
    // Runs before the fixture's members are destroyed, so the history is detached while editor and
    // thesaurus still exist.
    void TearDown() override { UndoManager::setCurrentUndoManager(nullptr); }

    // Walks the words of a "/" path without a List, whose release would hold the entries
    // until the pool deletes it.
    Entry* at(const std::string& path)
    {
        Entry* entry = thesaurus.root();
        // For "Europe/France" the first pass cuts at 6 and takes "Europe"; the second finds no
        // slash, cuts at the length 13, and leaves start at 14, which ends the loop. An unknown
        // word makes entry null and ends it too, so null means there is no such path.
        for (size_t start = 0; entry && start <= path.size();) {
            size_t slash = std::min(path.find('/', start), path.size());
            entry = childNamed(entry, path.substr(start, slash - start).c_str());
            start = slash + 1;
        }
        return entry;
    }

    std::string tree() { return outline(thesaurus.root()); }

    // Gives back the reference the getter handed out and returns a borrowed pointer, good for as
    // long as the manager stays the current one.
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

    // Declared before the editor, which points at it: members are destroyed in reverse order, so
    // the editor goes first.
    MBThesaurus thesaurus;
    // Held by pointer so that a test can destroy the editor while its steps are still in the
    // history.
    std::unique_ptr<RecordingEditor> editor = std::make_unique<RecordingEditor>(&thesaurus);
};

TEST_F(MBThesaurusEditorTest, ARenameIsNumberedBesideATakenWordAndUndoneWithItsKey)
{
    Entry* paris = at("Europe/France/Paris");
    int parisKey = paris->key();
    // The result is 1 for a change, 0 when the word stays as it was and -1 outside edit mode. Lyon
    // is a sibling here, so the new word gets a number.
    EXPECT_EQ(editor->renameObject(paris, "Lyon"), 1);
    EXPECT_EQ(paris->word().asCString(), std::string("Lyon - 2"));
    EXPECT_EQ(undoName(), "Rename Keywords");

    history()->undo();
    EXPECT_EQ(paris->word().asCString(), std::string("Paris"));
    // The key follows from the word, so an undo has to bring back both.
    EXPECT_EQ(paris->key(), parisKey);
    EXPECT_EQ(outline(at("Europe/France")), "Lyon | Paris");
    history()->redo();
    EXPECT_EQ(paris->word().asCString(), std::string("Lyon - 2"));
}

TEST_F(MBThesaurusEditorTest, AnUnchangedRenameOrOneOutsideEditModeRecordsNoStep)
{
    Entry* rome = at("Europe/Italy/Rome");
    EXPECT_EQ(editor->renameObject(rome, "Rome"), 0);
    EXPECT_FALSE(history()->canUndo(nullptr));

    editor->setEditMode(false);
    EXPECT_EQ(editor->renameObject(rome, "Roma"), -1);
    editor->objectsDeleteSelection(at("Europe/Italy"), { rome }, nullptr);
    EXPECT_EQ(rome->word().asCString(), std::string("Rome"));
    EXPECT_EQ(rome->parent(), at("Europe/Italy"));
    EXPECT_FALSE(history()->canUndo(nullptr));

    // A synonym renamed stays a synonym.
    editor->setEditMode(true);
    // The caller owns a reference to the entry it gets back, besides the tree's, and must release
    // it.
    Entry* big = editor->addKeyword(rome, "{Big}");
    editor->renameObject(big, "Huge");
    EXPECT_TRUE(big->isSynonym());
    big->release();
}

TEST_F(MBThesaurusEditorTest, DeletingRemovesExactlyTheSelectedEntriesAndOneUndoPutsThemBack)
{
    Entry* france = at("Europe/France");
    Entry* paris = at("Europe/France/Paris");
    Entry* lyon = at("Europe/France/Lyon");
    editor->addKeyword(france, "Nice")->release();
    // Stands between the two entries on purpose: an object of another type has to be skipped
    // without ending the loop, or Lyon would stay in the tree.
    Integer notAnEntry(5);
    editor->objectsDeleteSelection(france, { paris, &notAnEntry, lyon }, nullptr);
    EXPECT_EQ(outline(france), "Nice");
    EXPECT_EQ(undoName(), "Remove Keywords");
    // Out of the tree, the step's list is all that holds them.
    EXPECT_EQ(paris->retainCount(), 1);

    history()->undo();
    EXPECT_EQ(outline(france), "Lyon | Nice | Paris");
    // Undoing the deletion leaves the view alone; the redo below does ask for the level.
    EXPECT_EQ(editor->shown, nullptr);
    // One reference is the tree's and one the step's.
    EXPECT_EQ(paris->retainCount(), 2);
    history()->redo();
    EXPECT_EQ(outline(france), "Nice");
    EXPECT_EQ(editor->shown, france);
    EXPECT_EQ(lyon->retainCount(), 1);
    // A second undo shows that the redo left the step with what it needs to put the entries back.
    history()->undo();
    EXPECT_EQ(lyon->parent(), france);
    EXPECT_EQ(lyon->retainCount(), 2);
}

TEST_F(MBThesaurusEditorTest, APlainDropMovesAndOneUndoBringsEverythingBack)
{
    Entry* france = at("Europe/France");
    Entry* asia = at("Asia");
    editor->objectsDropped(asia, { at("Europe/France/Paris"), at("Europe/France/Lyon") }, false);
    EXPECT_EQ(outline(asia), "Japan | Lyon | Paris");
    EXPECT_TRUE(france->children().empty());
    EXPECT_EQ(undoName(), "Move keyword");

    history()->undo();
    EXPECT_EQ(outline(france), "Lyon | Paris");
    // Undo shows the level the entries came from, redo the one they were dropped on.
    EXPECT_EQ(editor->shown, france);
    history()->redo();
    EXPECT_EQ(outline(asia), "Japan | Lyon | Paris");
    EXPECT_EQ(editor->shown, asia);
}

TEST_F(MBThesaurusEditorTest, ADropIntoItsOwnSubtreeIsRefusedAndTheTreeStaysWhole)
{
    std::string before = tree();
    Entry* europe = at("Europe");
    // Europe under its own grandchild would be cut off from the root and form a loop.
    editor->objectsDropped(at("Europe/France/Paris"), { europe }, false);
    editor->objectsDropped(europe, { europe }, false);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(europe->parent(), thesaurus.root());
}

TEST_F(MBThesaurusEditorTest, DropsThatWouldNestDeeperThanTheReadersAcceptAreRefused)
{
    // A chain down to the deepest level an entry may lie at.
    Entry* deepest = at("Asia/Japan");
    // Japan lies at depth 2 and a pass adds one level, so the last entry made lies at maxDepth.
    for (int depth = 2; depth < MBThesaurusEntry::maxDepth; ++depth)
        deepest = new Entry(String("w"), deepest);
    Entry* aboveDeepest = deepest->parent();
    for (bool copy : { false, true }) {
        // Rome would land one level too deep. Italy would itself fit below aboveDeepest, but its
        // child Rome would not, so the check has to count the levels inside the dragged subtree.
        editor->objectsDropped(deepest, { at("Europe/Italy/Rome") }, copy);
        editor->objectsDropped(aboveDeepest, { at("Europe/Italy") }, copy);
    }
    EXPECT_TRUE(deepest->children().empty());
    EXPECT_EQ(aboveDeepest->children().size(), 1u);
    // A refused move must not have taken the entry out of its old place.
    EXPECT_NE(at("Europe/Italy/Rome"), nullptr);
    // A leaf still fits one level above the deepest.
    editor->objectsDropped(aboveDeepest, { at("Europe/Italy/Rome") }, false);
    EXPECT_EQ(aboveDeepest->children().size(), 2u);
    EXPECT_EQ(at("Europe/Italy/Rome"), nullptr);
}

TEST_F(MBThesaurusEditorTest, ACopyingDropCopiesTheSubtreeAndLeavesTheOriginal)
{
    Entry* france = at("Europe/France");
    editor->objectsDropped(at("Asia/Japan"), { france }, true);
    EXPECT_EQ(outline(at("Asia")), "Japan(France(Lyon | Paris))");
    EXPECT_EQ(outline(at("Europe")), "France(Lyon | Paris) | Italy(Rome)");
    EXPECT_EQ(undoName(), "Add Keywords");

    history()->undo();
    EXPECT_EQ(outline(at("Asia")), "Japan");
    EXPECT_EQ(editor->shown, at("Asia/Japan"));
}

TEST_F(MBThesaurusEditorTest, CopyAndPasteGoThroughTheClipboardAndUndoAsOneStep)
{
    Entry* italy = at("Europe/Italy");
    editor->objectsCopySelection(at("Europe"), {});
    EXPECT_EQ(Clipboard::currentClip(nullptr), nullptr);

    // Europe has two children, so 7 matches nothing and is passed over. The clip follows the order
    // of the tree, not of the indexes: France, at 0, comes first.
    editor->objectsCopySelection(at("Europe"), { 1, 0, 7 });
    EXPECT_TRUE(MBThesaurusEditor::canPasteCurrentClipboard());
    // The getter hands out a reference, which the release below gives back before the paste.
    auto* clip = static_cast<List*>(Clipboard::currentClip(nullptr));
    ASSERT_EQ(clip->length(), 2);
    EXPECT_EQ(clip->objectAtPosNoRetain(0)->asString().asCString(), std::string("France"));
    // Held by the clip alone, so that it goes with the clip.
    EXPECT_EQ(clip->objectAtPosNoRetain(0)->retainCount(), 1);
    clip->release();
    Entry* japan = at("Asia/Japan");
    editor->objectsPaste(japan);
    EXPECT_EQ(outline(japan), "France(Lyon | Paris) | Italy(Rome)");
    // Italy keeps its child because the clip holds copies.
    EXPECT_EQ(outline(italy), "Rome");

    history()->undo();
    EXPECT_TRUE(japan->children().empty());
    EXPECT_EQ(editor->shown, japan);
    history()->redo();
    EXPECT_EQ(outline(japan), "France(Lyon | Paris) | Italy(Rome)");
}

TEST_F(MBThesaurusEditorTest, PastedTextsBecomeKeywordsWithTheirMarkers)
{
    Entry* asia = at("Asia");
    struct Case {
        Object* clip;
        bool pastable;
    };
    auto* texts = new List;
    texts->add(new String("[Places]"));
    // One text in a list is enough to make it pastable; the number beside it is skipped.
    texts->add(new Integer(3));
    texts->add(new String("Osaka"));
    auto* numbers = new List;
    numbers->add(new Integer(3));
    const Case cases[] = {
        { new String("{Big Apple}"), true },
        { texts, true },
        { numbers, false },
        { new List, false },
        { new Integer(4), false },
    };
    // The cases share one tree, so the single outline after the loop also proves that the clips
    // refused added nothing.
    for (const Case& test : cases) {
        Clipboard::setClip(test.clip, ClipboardFromProgram);
        EXPECT_EQ(MBThesaurusEditor::canPasteCurrentClipboard(), test.pastable) << test.clip->asString().asCString();
        editor->objectsPaste(asia);
    }
    EXPECT_EQ(outline(asia), "Japan | Osaka | [Places] | {Big Apple}");
    Clipboard::setClip(nullptr, ClipboardFromProgram);
    EXPECT_FALSE(MBThesaurusEditor::canPasteCurrentClipboard());
}

TEST_F(MBThesaurusEditorTest, AStepWhoseEditorIsGoneChangesNothing)
{
    editor->objectsDeleteSelection(at("Asia"), { at("Asia/Japan") }, nullptr);
    // The step stays in the history after its editor is gone. Undoing it must do nothing, so Japan
    // stays out.
    editor.reset();
    history()->undo();
    EXPECT_EQ(outline(at("Asia")), "");
}

} // namespace
