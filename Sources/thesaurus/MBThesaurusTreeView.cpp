/*
 * Shows the thesaurus as columns and turns what the user does in them into edits. The view is its
 * own TreeSource, so questions about rows are answered straight from the entries, with no copy to
 * keep in step. Changes go through the Editor; the thesaurus's change message then comes back to
 * handle(), which rebuilds the columns. Two locks share a name: plain treeLock is the view's and
 * covers its settings, selection and drag state, while m_thesaurus->treeLock covers the entries.
 */
#include "thesaurus/MBThesaurusTreeView.h"

#include "core/List.h"
#include "core/Message.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusCell.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/ColumnListView.h"
#include "ui/FrameFlags.h"
#include "ui/ScrollView.h"

#include <string>

namespace orvel {

namespace {

// Keys both the accepted drop types and dropFlags; setEditMode must change the two together.
constexpr ObjectTypeID entryType = fourCC("THET");
constexpr int dropOnRowOrColumn = 3;

// The pieces of the text between the separators; always at least one.
std::vector<String> piecesOf(const String& text, const char* separator)
{
    // The list is this function's to release, and getVectorAndLock leaves it locked, so it is
    // unlocked and then released once the pieces are in the vector. "Paris;Lyon" split at ";"
    // gives two pieces, "Paris" gives one.
    List* list = text.componentsSeparatedByString(String(separator));
    std::vector<String> pieces;
    for (Object* piece : list->getVectorAndLock())
        pieces.push_back(piece->asString());
    list->unlock();
    list->release();
    return pieces;
}

// Null for a null object as well as for one of another class, so one test covers both.
MBThesaurusEntry* asEntry(Object* object)
{
    return dynamic_cast<MBThesaurusEntry*>(object);
}

} // namespace

// Undo and redo take the view to the level that the step changed.
class MBThesaurusTreeView::Editor : public MBThesaurusEditor {
public:
    Editor(MBThesaurus* thesaurus, MBThesaurusTreeView* view)
        : MBThesaurusEditor(thesaurus)
        , m_view(view)
    {
    }

protected:
    void showLevel(MBThesaurusEntry* entry) override
    {
        m_view->setCurrentLevel(entry, true, true);
        m_view->calibrate();
    }

private:
    // Not counted: the view owns this editor, so the pointer holds for the editor's whole life.
    MBThesaurusTreeView* m_view;
};

MBThesaurusTreeView::MBThesaurusTreeView(MBThesaurus* thesaurus, bool zoneSelection)
    : TreeView(zoneSelection)
    , m_thesaurus(thesaurus)
    , m_editor(std::make_unique<Editor>(thesaurus, this))
{
    m_thesaurus->registerListener(this);
}

MBThesaurusTreeView::~MBThesaurusTreeView()
{
    // Repeats what willBeDeleted does, for a view destroyed without that call: no broadcaster may
    // keep a pointer to the view or to its editor.
    removeFromAllBroadcasters();
    m_editor->removeFromAllBroadcasters();
}

void MBThesaurusTreeView::willBeDeleted()
{
    removeFromAllBroadcasters();
    m_editor->removeFromAllBroadcasters();
    TreeView::willBeDeleted();
}

MBThesaurusTreeView* MBThesaurusTreeView::createTreeView(MBThesaurus* thesaurus, View* parent, Rectangle frame,
    int frameFlags, bool editMode)
{
    auto* scroll = new ScrollView;
    scroll->link(parent);
    scroll->setFrame(frame);
    scroll->setFrameFlags(frameFlags);
    scroll->zoneSelectionEnabled = false;
    scroll->fitContentHeight = true;
    auto* view = new MBThesaurusTreeView(thesaurus, true);
    view->link(scroll);
    // Makes the view answer its own columns; lock(), object() and the rest of the source's methods
    // are reached through this.
    view->setSource(view);
    Rectangle f = scroll->frame();
    // The scroll view's own size, moved by 1 both ways: a scroll view 600 by 300 gives { 1, 1,
    // 601, 301 }.
    view->setFrame({ 1, 1, f.right - f.left + 1, f.bottom - f.top + 1 });
    view->setFrameFlags(FrameBottomFollowsHeight);
    auto* cell = new MBThesaurusCell;
    view->setDefaultCell(cell);
    {
        WriteLockHold hold(view->treeLock);
        view->rowHeight = rowHeightInColumns;
        view->columnWidth = leastColumnWidth;
        view->dragEnabled = true;
        view->columnsMoveOnDrag = false;
        if (editMode)
            view->columnBehaviourFlags |= ListReturnRenames;
    }
    // Goes to the editor directly, because the view's setEditMode would also set the drop types
    // and columnsMoveOnDrag.
    view->m_editor->setEditMode(editMode);
    view->calibrate();
    scroll->calibrate();
    return view;
}

bool MBThesaurusTreeView::editMode() const
{
    return m_editor->editMode();
}

void MBThesaurusTreeView::setEditMode(bool on)
{
    m_editor->setEditMode(on);
    setDropAcceptedTypes(on ? TypeSet { entryType } : TypeSet {});
    {
        WriteLockHold hold(treeLock);
        if (on)
            columnBehaviourFlags |= ListReturnRenames;
        else
            columnBehaviourFlags &= ~ListReturnRenames;
        // Zero takes the drop places away again when editing ends, alongside the empty type set
        // above.
        dropFlags[entryType] = on ? dropOnRowOrColumn : 0;
        columnsMoveOnDrag = on;
    }
    calibrate();
}

void MBThesaurusTreeView::handle(Message* message)
{
    switch (message->id()) {
    case MBThesaurus::changedMessageID:
        calibrate();
        break;
    case UndoAction::undoMessageID:
    case UndoAction::redoMessageID:
        m_editor->handle(message);
        break;
    default:
        break;
    }
}

MBThesaurusEntry* MBThesaurusTreeView::addKeyword(MBThesaurusEntry* parent, const String& word)
{
    return m_editor->addKeyword(parent, word);
}

void MBThesaurusTreeView::registerNewKeywordsAddedToUndoManager(const std::vector<MBThesaurusEntry*>& entries)
{
    m_editor->registerNewKeywordsAddedToUndoManager(entries);
}

// The source's answers.

void MBThesaurusTreeView::lock()
{
    // Locks the thesaurus, not the view's own treeLock. Every lock() needs its unlock().
    m_thesaurus->treeLock.lock();
}

void MBThesaurusTreeView::unlock()
{
    m_thesaurus->treeLock.unlock();
}

Object* MBThesaurusTreeView::rootObject(TreeView*)
{
    return m_thesaurus->root();
}

Object* MBThesaurusTreeView::superObject(TreeView*, Object* object)
{
    MBThesaurusEntry* entry = asEntry(object);
    return entry ? entry->parent() : nullptr;
}

// Any entry opens a column, with children or without.
bool MBThesaurusTreeView::isLeaf(TreeView*, Object*)
{
    return false;
}

int MBThesaurusTreeView::nObjects(TreeView*, Object* object)
{
    MBThesaurusEntry* entry = asEntry(object);
    return entry ? int(entry->children().size()) : 0;
}

Object* MBThesaurusTreeView::object(TreeView*, Object* object, int index)
{
    MBThesaurusEntry* entry = asEntry(object);
    if (!entry || index < 0 || size_t(index) >= entry->children().size())
        return nullptr;
    // The caller gets a reference of its own and must release it, unlike the entries from
    // rootObject and superObject. With five children, indexes 0 to 4 give an entry; -1 and 5 give
    // null.
    return entry->children()[size_t(index)]->retain();
}

void MBThesaurusTreeView::notifyCurrentLevelChanged(TreeView*, Object*)
{
    tellLevelChangeHandler();
}

void MBThesaurusTreeView::notifyCurrentLevelSelectionChanged(TreeView*)
{
    tellLevelChangeHandler();
}

void MBThesaurusTreeView::tellLevelChangeHandler()
{
    if (!levelChangeHandler)
        return;
    // The message lives on the stack, so the handler must not keep it after returning. A new level
    // and a new selection send the same id; the handler has to ask the view what is shown.
    Message message(levelChangedMessageID, nullptr);
    levelChangeHandler->handle(&message);
}

bool MBThesaurusTreeView::canPasteCurrentClipboard(TreeView*)
{
    return MBThesaurusEditor::canPasteCurrentClipboard();
}

bool MBThesaurusTreeView::supportClipboardCopy(TreeView*)
{
    return true;
}

bool MBThesaurusTreeView::supportEditField(TreeView*)
{
    return true;
}

// Editing.

void MBThesaurusTreeView::renameObject(TreeView*, Object* object, String text)
{
    MBThesaurusEntry* entry = asEntry(object);
    if (!editMode() || !entry)
        return;
    int index = m_editor->renameObject(entry, text);
    // The columns are rebuilt first, so that the index from the editor, the entry's place after
    // the rename, is looked up among the new rows. A negative index leaves the scrolling alone.
    calibrate();
    if (index >= 0)
        scrollToIndex(entry->parent(), index);
}

void MBThesaurusTreeView::objectsDeleteSelection(TreeView*, Object* super, ColumnListView* column, UndoAction** undo)
{
    MBThesaurusEntry* parent = asEntry(super);
    if (!editMode() || !parent || !column)
        return;
    // Collected before setCurrentLevel moves the view. The objects come with references, which
    // keep the entries alive while the editor removes them; the loop below gives each one back
    // once.
    std::set<Object*> chosen;
    column->getSelectedObjects(chosen);
    setCurrentLevel(parent, true, true);
    std::vector<Object*> selected(chosen.begin(), chosen.end());
    m_editor->objectsDeleteSelection(parent, selected, undo);
    for (Object* object : chosen)
        object->release();
    calibrate();
}

void MBThesaurusTreeView::objectsCopySelection(TreeView*, Object* super, ColumnListView* column)
{
    if (!column)
        return;
    std::set<int> indexes;
    {
        // Only the reading of the selection is under the view's lock; it is let go before the
        // editor is called.
        ReadLockHold hold(treeLock);
        column->getMultiSelection(indexes);
    }
    m_editor->objectsCopySelection(asEntry(super), indexes);
}

// Inside the one selected row's entry, otherwise beside the rows.
void MBThesaurusTreeView::objectsPaste(TreeView*, Object* super, ColumnListView* column)
{
    MBThesaurusEntry* target = asEntry(super);
    if (!target)
        return;
    // With only row 2 selected the paste goes into children()[2]; with no row or several it stays
    // with the column's own entry. An index outside the children also leaves the target as it is.
    if (column && column->nSelected() == 1) {
        int index = -1;
        column->selection(index);
        if (index >= 0 && size_t(index) < target->children().size())
            target = target->children()[size_t(index)];
    }
    m_editor->objectsPaste(target);
    calibrate();
}

void MBThesaurusTreeView::objectsDropped(TreeView*, Object* super, int index, const std::vector<Object*>& objects,
    int, UndoAction**)
{
    MBThesaurusEntry* target = asEntry(super);
    if (!target)
        return;
    // An index on a row drops into that row's entry; any other, such as -1 or one past the last
    // row, drops into the column's entry.
    if (index >= 0 && size_t(index) < target->children().size())
        target = target->children()[size_t(index)];
    bool copy = false;
    {
        ReadLockHold hold(treeLock);
        // Both are needed: without a drag column in this view the editor is told it is not a copy.
        copy = dragIsCopy && dragColumn;
    }
    m_editor->objectsDropped(target, objects, copy);
    refresh(false);
}

// Path strings.

String MBThesaurusTreeView::currentPathAsString()
{
    ReadLockHold hold(treeLock);
    auto* level = asEntry(currentLevel);
    if (!level)
        return String();
    std::vector<Object*> selected;
    selectedObjectsForSuperObject(level, selected);
    std::string path;
    // One selected object is left out of the path; only two or more are listed, joined with ";".
    if (selected.size() >= 2) {
        for (Object* object : selected) {
            if (!path.empty())
                path += ';';
            if (MBThesaurusEntry* entry = asEntry(object))
                path += entry->word().asCString();
        }
    }
    {
        // Taken while the view's treeLock is held. Code that needs both locks must keep this
        // order, or two threads could wait for each other.
        ReadLockHold thesaurusHold(m_thesaurus->treeLock);
        // Builds the path from its end upwards: "Paris;Lyon" becomes "France/Paris;Lyon", then
        // "Europe/France/Paris;Lyon". The root adds no "/", and neither does the first word put
        // into an empty path.
        for (MBThesaurusEntry* at = level; at; at = at->parent()) {
            std::string word = at->word().asCString();
            if (at->parent() && !path.empty())
                path = word + "/" + path;
            else
                path = word + path;
        }
    }
    for (Object* object : selected)
        object->release();
    return String(path.c_str());
}

// A piece that names no entry ends the walk where it is: the view shows the deepest entry
// found, so a path stored before the thesaurus changed still lands as near as it can.
void MBThesaurusTreeView::setPathFromString(const String& path)
{
    std::vector<String> pieces = piecesOf(path, "/");
    MBThesaurusEntry* level = nullptr;
    std::set<int> indexes;
    bool selectSeveral = false;
    {
        ReadLockHold hold(m_thesaurus->treeLock);
        MBThesaurusEntry* at = m_thesaurus->root();
        bool lost = false;
        // Walks all pieces but the last, which may name several entries. For
        // "Europe/France/Paris;Lyon" it stops at France.
        for (size_t i = 0; i + 1 < pieces.size() && !lost; ++i) {
            MBThesaurusEntry* next = at->findSubEntryByString(pieces[i]);
            if (next)
                at = next;
            else
                lost = true;
        }
        level = at;
        // A single last piece is a level to open; several are rows to select in the level reached.
        // After a lost piece the last one is ignored, since it belongs to a place that was not
        // found.
        std::vector<String> parts = piecesOf(pieces.back(), ";");
        if (!lost && parts.size() == 1) {
            if (MBThesaurusEntry* child = at->findSubEntryByString(parts.front()))
                level = child;
        } else if (!lost) {
            selectSeveral = true;
            for (const String& part : parts) {
                // Names that are not found are skipped and the others still selected; the set
                // drops repeated ones.
                int index = at->findSubEntryIndexByString(part);
                if (index >= 0)
                    indexes.insert(index);
            }
        }
        // The lock ends here, before setCurrentLevel uses the entry; the reference keeps it alive
        // until the release below.
        level->retain();
    }
    setCurrentLevel(level, true, true);
    // A level that was already shown keeps no selection of a path before: the path says it all.
    setSelectionForCurrentLevel(selectSeveral ? indexes : std::set<int> {});
    level->release();
}

} // namespace orvel
