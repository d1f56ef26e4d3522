#pragma once

#include "ui/ColumnListSource.h"
#include "ui/FloatingMessageView.h"

namespace orvel {

class ListView;
class WorkspaceSuperView;
class WorkspacesTrackChanges;

// "Manage Workspaces": the panel listing the workspaces, where the user adds, renames,
// deletes, reorders and copies them. It is also the one place that moves arrangements
// between the workspace list and the working area: selecting a row stores the arrangement on
// screen into the current workspace and applies the selected one. Made once, hidden, and
// kept for the run; the View menu's workspace items select its rows. Main thread.
class WorkspaceEditView : public FloatingMessageView, public ColumnListSource {
public:
    static constexpr int addTag = -100;

    // Applies the current workspace to the working area, then builds the hidden panel.
    WorkspaceEditView(View* parent, WorkspaceSuperView* superView);
    ~WorkspaceEditView() override;

    // Selects row i, which stores and applies as a click on it would.
    virtual void setCurrentWorkspace(int index);
    // The arrangement on screen goes into the current workspace.
    virtual void serializeCurrentSetup();
    // The current workspace's arrangement goes on screen.
    virtual void deserializeCurrentSetup();

    // The close button hides; "Add" makes an "Untitled" workspace with one empty tab.
    void handle(Message*) override;
    // A form, closed by its icon or Escape: it holds the window's keys while shown.
    bool holdsWindowKeys() override;

    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void notifySelectionChanged(ColumnListView*) override;
    bool supportEditField(ColumnListView*) override { return true; }
    void renameObject(ColumnListView*, Object*, String text) override;
    // The last workspace is never deleted.
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    // A row seen twice in the new order was copied (Alt held while dragging).
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>& order) override;
    void notifyDragWillStart(ColumnListView*) override { dragging = true; }
    void notifyDragDidEnd(ColumnListView*, bool) override;

    // Owned by the view tree.
    ListView* list { nullptr };
    // Retained.
    WorkspaceSuperView* superView;
    bool dragging { false };
    // Told of every change of the list or a name; not owned.
    WorkspacesTrackChanges* tracker { nullptr };

private:
    void tellTracker();
    void selectCurrentRow();
};

} // namespace orvel
