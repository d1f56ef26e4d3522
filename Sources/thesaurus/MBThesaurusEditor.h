#pragma once

#include "core/Listener.h"
#include "core/String.h"

#include <atomic>
#include <set>
#include <vector>

namespace orvel {

class MBThesaurus;
class MBThesaurusEntry;
class Object;
class UndoAction;

// The editing of the keyword tree behind a thesaurus tree view: adding, renaming, removing,
// moving and copying entries, copy and paste through the internal clipboard, and the undo and
// redo of each. Every change is made under the thesaurus's write lock, then marks it dirty
// (which tells every tree view), and is recorded as one step of the undo group
// "_MediaLibrary_" whose messages come back here.
//
// Steps keep counted references to the entries they took out of the tree, so these live on
// while the step is in the history. A step whose editor is gone changes nothing.
//
// Main thread only.
class MBThesaurusEditor : public Listener {
public:
    // Kinds of the undo steps; each holds a Dictionary.
    enum StepKind : int {
        // "wordRemoved": List of the entries taken out.
        keywordsRemoved = 1,
        // "wordAdded": List of the new entries.
        keywordsAdded = 2,
        // "oldname", "newname": Strings; "object": the entry.
        keywordRenamed = 3,
        // "newSuperWord", "oldSuperWord": the parents after and before; "wordMoved": List.
        keywordsMoved = 4,
    };

    static const char* const undoGroup;

    explicit MBThesaurusEditor(MBThesaurus* thesaurus);
    ~MBThesaurusEditor() override;

    MBThesaurusEditor(const MBThesaurusEditor&) = delete;
    MBThesaurusEditor& operator=(const MBThesaurusEditor&) = delete;

    // Renaming and removing work only in edit mode; the rest works in both.
    bool editMode() const { return m_editMode; }
    void setEditMode(bool on) { m_editMode = on; }

    // A new entry from the word (markers read, numbered when the parent has the word),
    // linked under the parent, whose children are sorted. Retained for the caller. Records no
    // step and does not mark the thesaurus dirty: the caller does both.
    MBThesaurusEntry* addKeyword(MBThesaurusEntry* parent, const String& word);
    // One "Add Keywords" step holding the entries, in their order.
    void registerNewKeywordsAddedToUndoManager(const std::vector<MBThesaurusEntry*>& entries);

    // Renames with the kind kept; the step is recorded only when the text differs from the
    // word. The entry's index among its sorted siblings afterwards; -1 when nothing happened.
    int renameObject(MBThesaurusEntry* entry, const String& text);
    // Takes the selected children of `parent` out of the tree. With `dropStep` pointing to a
    // step (a drop that took the rows elsewhere) they are recorded in it; otherwise in a
    // "Remove Keywords" step of their own.
    void objectsDeleteSelection(MBThesaurusEntry* parent, const std::vector<Object*>& selected, UndoAction** dropStep);
    // Moves the dropped entries under the target, or with `copy` links copies of their
    // subtrees there. Objects that are not entries are skipped, and so is an entry dropped
    // into its own subtree, which would leave the tree.
    void objectsDropped(MBThesaurusEntry* target, const std::vector<Object*>& objects, bool copy);
    // Puts copies of the selected children (by index, ascending) on the internal clipboard;
    // with nothing selected the clipboard stays as it was.
    void objectsCopySelection(MBThesaurusEntry* parent, const std::set<int>& selectedIndexes);
    // A String clip, or a List whose first item is a String or an entry.
    static bool canPasteCurrentClipboard();
    // Strings of the clip become new keywords under the target, entries copies of their
    // subtrees; one "Add Keywords" step for all of them.
    void objectsPaste(MBThesaurusEntry* target);

    // Undoes or redoes one of this editor's steps. The entry whose children the view shows
    // afterwards, or null when the view keeps its level.
    MBThesaurusEntry* processUndoRedo(bool undo, UndoAction* action);
    void handle(Message*) override;

protected:
    // Called after an undo or redo that moves the view to the children of `entry`.
    virtual void showLevel(MBThesaurusEntry* entry) { }

private:
    // Makes the step named by the text slot, registers this editor for its messages and adds
    // it to the current history.
    void addStep(int nameSlot, StepKind kind, Object* dictionary);
    MBThesaurusEntry* linkCopy(const MBThesaurusEntry* entry, MBThesaurusEntry* target);

    MBThesaurus* m_thesaurus;
    std::atomic<bool> m_editMode { false };
};

} // namespace orvel
