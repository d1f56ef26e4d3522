#pragma once

#include "core/Listener.h"
#include "thesaurus/MBThesaurusEditor.h"
#include "ui/TreeSource.h"
#include "ui/TreeView.h"

#include <memory>
#include <vector>

namespace orvel {

class MBThesaurus;
class MBThesaurusEntry;
class MessageHandler;

// The column browser over the keyword thesaurus, its own tree source. It rebuilds its columns
// whenever the thesaurus announces a change (message -13), so an edit in one view shows in
// all; in edit mode its rows are renamed, removed, moved and copied through an
// MBThesaurusEditor whose undo steps bring the view back to the level they changed.
// Main thread, apart from the column drawing, which reads under the thesaurus's read lock.
class MBThesaurusTreeView : public TreeView, public TreeSource, public Listener {
public:
    static constexpr int levelChangedMessageID = -14;
    static constexpr int rowHeightInColumns = 22;
    static constexpr int leastColumnWidth = 140;

    MBThesaurusTreeView(MBThesaurus* thesaurus, bool columnZoneSelection);
    ~MBThesaurusTreeView() override;

    // The view inside a new ScrollView linked into parent. Edit mode here turns on renaming
    // with Return only: drops are accepted after setEditMode(true).
    static MBThesaurusTreeView* createTreeView(MBThesaurus* thesaurus, View* parent, Rectangle frame, int frameFlags,
        bool editMode);

    // -13 rebuilds the columns; -9 and -10 undo or redo a step of this view.
    void handle(Message*) override;
    // "Europe/France" shows France; "Europe/France/Paris;Lyon" shows France with both selected.
    virtual void setPathFromString(const String& path);
    virtual String currentPathAsString();
    virtual void registerNewKeywordsAddedToUndoManager(const std::vector<MBThesaurusEntry*>& entries);
    virtual void setEditMode(bool on);
    bool editMode() const;
    // Retained for the caller; records no step and marks nothing dirty.
    virtual MBThesaurusEntry* addKeyword(MBThesaurusEntry* parent, const String& word);

    // The thesaurus's read lock, for the tree view, its columns and this source alike.
    void lock() override;
    void unlock() override;

    Object* rootObject(TreeView*) override;
    Object* superObject(TreeView*, Object*) override;
    bool isLeaf(TreeView*, Object*) override;
    int nObjects(TreeView*, Object*) override;
    Object* object(TreeView*, Object*, int index) override;
    void objectsDeleteSelection(TreeView*, Object* super, ColumnListView*, UndoAction** undo) override;
    void renameObject(TreeView*, Object* entry, String text) override;
    void notifyCurrentLevelChanged(TreeView*, Object*) override;
    void notifyCurrentLevelSelectionChanged(TreeView*) override;
    void objectsCopySelection(TreeView*, Object* super, ColumnListView*) override;
    void objectsPaste(TreeView*, Object* super, ColumnListView*) override;
    bool canPasteCurrentClipboard(TreeView*) override;
    bool supportClipboardCopy(TreeView*) override;
    bool supportEditField(TreeView*) override;
    void objectsDropped(TreeView*, Object* super, int index, const std::vector<Object*>&, int mode,
        UndoAction**) override;

    // The TreeView's own answers to its columns, which the TreeSource names hide.
    using TreeView::acceptDropOver;
    using TreeView::canPasteCurrentClipboard;
    using TreeView::cellClicked;
    using TreeView::cellDoubleClicked;
    using TreeView::notifyDragDidEnd;
    using TreeView::notifyDragWillStart;
    using TreeView::notifyHandleMenuMessage;
    using TreeView::notifyKeyDown;
    using TreeView::notifyUpdateMenuItem;
    using TreeView::objectsReplacedBy;
    using TreeView::nObjects;
    using TreeView::object;
    using TreeView::objectsCopySelection;
    using TreeView::objectsDeleteSelection;
    using TreeView::objectsDropped;
    using TreeView::objectsPaste;
    using TreeView::renameObject;
    using TreeView::supportClipboardCopy;
    using TreeView::supportEditField;

    // Leaves the thesaurus and the undo steps before the view goes.
    void willBeDeleted() override;

    // Hears -14; not owned.
    MessageHandler* levelChangeHandler { nullptr };

private:
    class Editor;

    void tellLevelChangeHandler();

    MBThesaurus* m_thesaurus;
    std::unique_ptr<Editor> m_editor;
};

} // namespace orvel
