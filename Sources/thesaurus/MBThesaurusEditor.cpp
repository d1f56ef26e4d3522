/*
 * Changes the thesaurus tree for the user interface and makes the changes undoable. An undo step
 * is a dictionary whose keys name the entries, words or parents involved; the `UndoAction` that
 * carries it reports back to this editor, where `handle` passes it to `processUndoRedo`, which
 * reads the same keys. Entries are reference counted: the tree holds one reference to each linked
 * entry and a step's list holds its own, so an entry taken out of the tree survives for a later
 * redo or undo. The tree is changed under `treeLock`, and `setDirty`, which calls the listeners
 * before it returns, runs after that lock is released.
 */
#include "thesaurus/MBThesaurusEditor.h"

#include "core/Dictionary.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "platform/linux/Language.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/Clipboard.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int removeKeywordsSlot = 517;
constexpr int addKeywordsSlot = 518;
constexpr int renameKeywordsSlot = 519;
constexpr int moveKeywordSlot = 592;

// The entries of one of a step's lists; the step's list keeps them alive. Empty when the
// step has no such list.
std::vector<MBThesaurusEntry*> entriesOfStep(const Dictionary& step, const char* key)
{
    std::vector<MBThesaurusEntry*> entries;
    Object* object = step.object(key);
    if (auto* list = dynamic_cast<List*>(object)) {
        for (Object* item : list->getVectorAndLock()) {
            if (auto* entry = dynamic_cast<MBThesaurusEntry*>(item))
                entries.push_back(entry);
        }
        list->unlock();
    }
    if (object)
        object->release();
    return entries;
}

// A borrowed pointer to one object of a step, valid while the step lives; null when the key is
// missing or holds another type.
template<typename T> T* objectOfStep(const Dictionary& step, const char* key)
{
    Object* object = step.object(key);
    T* typed = dynamic_cast<T*>(object);
    // The step holds its own reference for as long as it lives.
    if (object)
        object->release();
    return typed;
}

List* listOf(const std::vector<MBThesaurusEntry*>& entries)
{
    auto* list = new List;
    for (MBThesaurusEntry* entry : entries)
        list->add(entry);
    return list;
}

// Entries leave the tree, whose reference they give up (the step keeps its own). Only the
// linked ones: an entry that another step took out meanwhile belongs to that step.
MBThesaurusEntry* takeOut(const std::vector<MBThesaurusEntry*>& entries)
{
    // Read before the loop, since an unlinked entry no longer has a parent. Null when the list is
    // empty or its first entry was already out of the tree.
    MBThesaurusEntry* level = entries.empty() ? nullptr : entries.front()->parent();
    for (MBThesaurusEntry* entry : entries) {
        if (!entry->parent())
            continue;
        entry->unlink();
        entry->release();
    }
    return level;
}

// Entries go back under the parents they were taken from, and the tree holds them again.
void putBack(const std::vector<MBThesaurusEntry*>& entries)
{
    for (MBThesaurusEntry* entry : entries) {
        MBThesaurusEntry* parent = entry->formerParent();
        if (entry->parent() || !parent)
            continue;
        // linkTo lets go of the former parent, which may be all that keeps it.
        parent->retain();
        // The tree's reference is taken only when the link succeeds. It mirrors the release in
        // `takeOut`, so repeated undo and redo leave the count balanced.
        if (entry->linkTo(parent)) {
            entry->retain();
            parent->sort();
        }
        parent->release();
    }
}

} // namespace

// Steps are filed under this name, and a text import clears the group by it.
const char* const MBThesaurusEditor::undoGroup = "_MediaLibrary_";

MBThesaurusEditor::MBThesaurusEditor(MBThesaurus* thesaurus)
    : m_thesaurus(thesaurus)
{
}

MBThesaurusEditor::~MBThesaurusEditor()
{
    // `addStep` registers the editor with each action, and actions live on in the undo manager; an
    // editor that stayed registered would be called after its destruction.
    removeFromAllBroadcasters();
}

// Files a finished dictionary as one undo step. `kind` decides which keys `processUndoRedo` looks
// up, so it has to match what the caller stored.
void MBThesaurusEditor::addStep(int nameSlot, StepKind kind, Object* dictionary)
{
    auto* action = new UndoAction(undoGroup, tableText(nameSlot), kind, dictionary);
    action->broadcaster().registerListener(this);
    UndoManager::addActionToCurrentManager(action);
}

// Returns the new entry with a reference for the caller, besides the tree's. It neither records a
// step nor marks the tree changed: callers do both, so that several words can share one step, as
// in `objectsPaste`.
MBThesaurusEntry* MBThesaurusEditor::addKeyword(MBThesaurusEntry* parent, const String& word)
{
    WriteLockHold hold(m_thesaurus->treeLock);
    auto* entry = new MBThesaurusEntry(word, parent);
    if (parent)
        parent->sort();
    entry->retain();
    return entry;
}

void MBThesaurusEditor::registerNewKeywordsAddedToUndoManager(const std::vector<MBThesaurusEntry*>& entries)
{
    auto* step = new Dictionary;
    step->setObject("wordAdded", listOf(entries));
    addStep(addKeywordsSlot, keywordsAdded, step);
}

// Returns the entry's position among its siblings after sorting, so that a view can follow it: if
// the new word sends the first of three to the end, the result is 2. The result is -1 when editing
// is off, the entry is null or it has no parent.
int MBThesaurusEditor::renameObject(MBThesaurusEntry* entry, const String& text)
{
    if (!m_editMode || !entry)
        return -1;
    auto* step = new Dictionary;
    bool unchanged;
    int index = -1;
    {
        WriteLockHold hold(m_thesaurus->treeLock);
        // The comparison and the copy of the old word have to come before `setWord`, which
        // overwrites it.
        unchanged = text == entry->word();
        step->setObject("oldname", new String(entry->word()));
        step->setObject("newname", new String(text));
        step->setObject("object", entry);
        entry->setWord(text, true);
        if (MBThesaurusEntry* parent = entry->parent()) {
            parent->sort();
            const auto& siblings = parent->children();
            index = int(std::find(siblings.begin(), siblings.end(), entry) - siblings.begin());
        }
    }
    m_thesaurus->setDirty();
    // A rename to the same text leaves no step in the undo history.
    if (unchanged)
        step->release();
    else
        addStep(renameKeywordsSlot, keywordRenamed, step);
    return index;
}

void MBThesaurusEditor::objectsDeleteSelection(MBThesaurusEntry* parent, const std::vector<Object*>& selected,
    UndoAction** dropStep)
{
    if (!m_editMode || !parent)
        return;
    Object* dropObject = dropStep && *dropStep ? (*dropStep)->object() : nullptr;
    auto* step = dynamic_cast<Dictionary*>(dropObject);
    bool ownStep = !step;
    if (ownStep) {
        if (dropObject)
            dropObject->release();
        step = new Dictionary;
        // Matches the reference that `object()` hands out for an existing step's dictionary, so
        // that the single release at the end serves both cases.
        step->retain();
    }
    auto* removed = new List;
    step->setObject("wordRemoved", removed);
    {
        WriteLockHold hold(m_thesaurus->treeLock);
        // Works on a copy, because `unlink` changes the parent's own list during the loop.
        // Selected objects that are not children of `parent` are ignored.
        std::vector<MBThesaurusEntry*> children = parent->children();
        for (MBThesaurusEntry* child : children) {
            if (std::find(selected.begin(), selected.end(), child) == selected.end())
                continue;
            child->unlink();
            // The list takes its reference before the tree's is released; in the other order the
            // entry could be destroyed in between.
            removed->add(child);
            child->release();
        }
    }
    m_thesaurus->setDirty();
    if (ownStep)
        addStep(removeKeywordsSlot, keywordsRemoved, step);
    step->release();
}

namespace {

// How far the subtree of an entry reaches below it: 0 for an entry without children.
int heightBelow(const MBThesaurusEntry* entry)
{
    // An entry with a child that has a child of its own gives 2.
    int height = 0;
    for (const MBThesaurusEntry* child : entry->children())
        height = std::max(height, heightBelow(child) + 1);
    return height;
}

// Whether a subtree this high fits under the target within the depth the readers accept, so
// that the saved tree can be read again.
bool fitsUnder(const MBThesaurusEntry* target, int height)
{
    // The root has depth 0. A subtree of height 3 dropped on an entry at depth 2 reaches level 2 +
    // 1 + 3 = 6, which must not exceed `maxDepth`.
    int depth = 0;
    for (const MBThesaurusEntry* up = target; up->parent(); up = up->parent())
        ++depth;
    return depth + 1 + height <= MBThesaurusEntry::maxDepth;
}

} // namespace

// Links a clone and leaves the original alone, so one clip can be pasted repeatedly. The caller
// must hold `treeLock` for writing, and releases the returned copy once the undo step has it.
MBThesaurusEntry* MBThesaurusEditor::linkCopy(const MBThesaurusEntry* entry, MBThesaurusEntry* target)
{
    MBThesaurusEntry* copy = entry->clone();
    copy->linkTo(target);
    target->sort();
    return copy;
}

// Copies clones of the dropped entries under the target and records them like newly added
// keywords; a move relinks the entries themselves and records both parents. Entries that would
// reach too deep are skipped in both cases.
void MBThesaurusEditor::objectsDropped(MBThesaurusEntry* target, const std::vector<Object*>& objects, bool copy)
{
    if (!target)
        return;
    std::vector<MBThesaurusEntry*> copies;
    Dictionary* moveStep = nullptr;
    {
        WriteLockHold hold(m_thesaurus->treeLock);
        if (copy) {
            for (Object* object : objects) {
                auto* entry = dynamic_cast<MBThesaurusEntry*>(object);
                if (entry && fitsUnder(target, heightBelow(entry)))
                    copies.push_back(linkCopy(entry, target));
            }
        } else {
            moveStep = new Dictionary;
            moveStep->setObject("newSuperWord", target);
            auto* moved = new List;
            moveStep->setObject("wordMoved", moved);
            for (Object* object : objects) {
                auto* entry = dynamic_cast<MBThesaurusEntry*>(object);
                // Only entries of the tree move: an unlinked one belongs to whoever holds it.
                MBThesaurusEntry* from = entry ? entry->parent() : nullptr;
                // `from` is read before `linkTo`, after which the parent is the target. An entry
                // that `linkTo` refuses stays out of the step.
                if (!from || !fitsUnder(target, heightBelow(entry)) || !entry->linkTo(target))
                    continue;
                // Set at the first entry that really moved. When none did, the key is missing and
                // undoing the step finds no parent to move to.
                if (moved->length() == 0)
                    moveStep->setObject("oldSuperWord", from);
                moved->add(entry);
            }
            target->sort();
        }
    }
    if (moveStep) {
        addStep(moveKeywordSlot, keywordsMoved, moveStep);
    } else {
        registerNewKeywordsAddedToUndoManager(copies);
        for (MBThesaurusEntry* entry : copies)
            entry->release();
    }
    m_thesaurus->setDirty();
}

// Puts clones on the clipboard, so later edits of the tree do not alter the clip. The set yields
// the indexes in ascending order, which keeps the order of the column, and indexes outside the
// children are skipped.
void MBThesaurusEditor::objectsCopySelection(MBThesaurusEntry* parent, const std::set<int>& selectedIndexes)
{
    if (!parent)
        return;
    auto* copies = new List;
    {
        ReadLockHold hold(m_thesaurus->treeLock);
        const auto& children = parent->children();
        for (int index : selectedIndexes) {
            if (index < 0 || size_t(index) >= children.size())
                continue;
            MBThesaurusEntry* copy = children[size_t(index)]->clone();
            copies->add(copy);
            // No tree will hold this copy (a paste links copies of it), so it gives up its
            // own reference as well as the caller's: the clip alone keeps it.
            copy->release();
            copy->release();
        }
    }
    // When nothing was copied, the clipboard keeps its earlier content.
    if (copies->length() > 0)
        Clipboard::setClip(copies, ClipboardFromProgram);
    copies->release();
}

// Judges a list by its first item alone. An empty clipboard or a list without a first item gives
// false, since a cast of null stays null.
bool MBThesaurusEditor::canPasteCurrentClipboard()
{
    Object* clip = Clipboard::currentClip(nullptr);
    bool pastable = dynamic_cast<String*>(clip) != nullptr;
    if (auto* list = dynamic_cast<List*>(clip)) {
        Object* first = list->objectAtPos(0);
        pastable = dynamic_cast<String*>(first) || dynamic_cast<MBThesaurusEntry*>(first);
        if (first)
            first->release();
    }
    if (clip)
        clip->release();
    return pastable;
}

void MBThesaurusEditor::objectsPaste(MBThesaurusEntry* target)
{
    Object* clip = target ? Clipboard::currentClip(nullptr) : nullptr;
    if (!clip)
        return;
    std::vector<MBThesaurusEntry*> added;
    if (auto* text = dynamic_cast<String*>(clip)) {
        added.push_back(addKeyword(target, *text));
    } else if (auto* list = dynamic_cast<List*>(clip)) {
        for (int i = 0; i < list->length(); ++i) {
            Object* item = list->objectAtPos(i);
            if (auto* itemText = dynamic_cast<String*>(item)) {
                added.push_back(addKeyword(target, *itemText));
            } else if (auto* entry = dynamic_cast<MBThesaurusEntry*>(item)) {
                // Locked item by item and just for this branch, because `addKeyword` takes the
                // same write lock itself.
                WriteLockHold hold(m_thesaurus->treeLock);
                if (fitsUnder(target, heightBelow(entry)))
                    added.push_back(linkCopy(entry, target));
            }
            if (item)
                item->release();
        }
    }
    clip->release();
    // The pasted items form one step, so a single undo removes them together. The step's list must
    // hold the entries before the references kept here are released below.
    if (!added.empty())
        registerNewKeywordsAddedToUndoManager(added);
    for (MBThesaurusEntry* entry : added)
        entry->release();
    m_thesaurus->setDirty();
}

// Replays a step in either direction. Undoing an addition and redoing a removal both take entries
// out; the opposite cases put them back. Returns the level the entries left or were moved to, for
// the caller to show, and null when the view need not change.
MBThesaurusEntry* MBThesaurusEditor::processUndoRedo(bool undo, UndoAction* action)
{
    Object* object = action ? action->object() : nullptr;
    auto* step = dynamic_cast<Dictionary*>(object);
    MBThesaurusEntry* level = nullptr;
    bool changed = step != nullptr;
    if (step) {
        WriteLockHold hold(m_thesaurus->treeLock);
        switch (action->kind) {
        case keywordsAdded: {
            std::vector<MBThesaurusEntry*> entries = entriesOfStep(*step, "wordAdded");
            if (undo)
                level = takeOut(entries);
            else
                putBack(entries);
            break;
        }
        case keywordsRemoved: {
            std::vector<MBThesaurusEntry*> entries = entriesOfStep(*step, "wordRemoved");
            if (undo)
                putBack(entries);
            else
                level = takeOut(entries);
            break;
        }
        case keywordRenamed: {
            auto* entry = objectOfStep<MBThesaurusEntry>(*step, "object");
            auto* word = objectOfStep<String>(*step, undo ? "oldname" : "newname");
            if (!entry || !word)
                break;
            entry->setWord(*word, true);
            if (MBThesaurusEntry* parent = entry->parent())
                parent->sort();
            break;
        }
        case keywordsMoved: {
            auto* to = objectOfStep<MBThesaurusEntry>(*step, undo ? "oldSuperWord" : "newSuperWord");
            if (!to)
                break;
            for (MBThesaurusEntry* entry : entriesOfStep(*step, "wordMoved")) {
                // An entry without a parent was taken out by another step and must not be linked
                // back in here.
                if (entry->parent())
                    entry->linkTo(to);
            }
            to->sort();
            level = to;
            break;
        }
        default:
            // An unknown kind changes nothing, so the listeners are not told of a change.
            changed = false;
            break;
        }
    }
    // Waits until the switch is done, because the entries and words used there are borrowed from
    // this dictionary.
    if (object)
        object->release();
    if (changed)
        m_thesaurus->setDirty();
    return level;
}

void MBThesaurusEditor::handle(Message* message)
{
    if (message->id() != UndoAction::undoMessageID && message->id() != UndoAction::redoMessageID)
        return;
    // A sender that is no `UndoAction` casts to null, which `processUndoRedo` answers with null.
    // `showLevel` runs after the tree lock has been released.
    MBThesaurusEntry* level = processUndoRedo(message->id() == UndoAction::undoMessageID, dynamic_cast<UndoAction*>(message->sender()));
    if (level)
        showLevel(level);
}

} // namespace orvel
