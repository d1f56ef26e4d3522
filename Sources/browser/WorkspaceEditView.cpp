/*
 * Moves arrangements between the working area and the stored workspaces, and edits the workspace
 * list through a floating panel. The shared state is the list and current index in
 * WorkspaceManager, guarded by its lock. To switch, the screen is first stored into the workspace
 * that is still current, then the index changes, then the new arrangement is applied; changing the
 * index first would store the screen into the wrong workspace. Additions, deletions, renames and
 * the end of a drag are reported through tellTracker.
 */
#include "browser/WorkspaceEditView.h"

#include "browser/Workspace.h"
#include "browser/WorkspaceManager.h"
#include "browser/WorkspaceSuperView.h"
#include "browser/WorkspacesTrackChanges.h"
#include "core/Dictionary.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace orvel {

namespace {

constexpr int titleSlot = 507;
constexpr int addSlot = 90;
constexpr int untitledSlot = 407;

// The workspace list's index for a stored current index that may lie outside it.
int clampedCurrent()
{
    int count = int(WorkspaceManager::allWorkspaces.size());
    // With 3 workspaces a stored index of 7 becomes 2 and -1 becomes 0. The inner max keeps the
    // upper bound at 0 for an empty list, since std::clamp needs a bound not below the lower one.
    return std::clamp(WorkspaceManager::itsCurrentWorkspace, 0, std::max(count - 1, 0));
}

} // namespace

WorkspaceEditView::WorkspaceEditView(View* parent, WorkspaceSuperView* superView)
    : FloatingMessageView(true, 16, 32)
    , superView(superView)
{
    // Balanced by the release in the destructor, so the working area outlives the panel that calls
    // it.
    superView->retain();
    Rectangle parentFrame = parent->frame();
    setVisible(false);
    deserializeCurrentSetup();

    // Centres a 300 by 300 panel: in a parent 1000 wide, left is 500 - 150 = 350 and right is 650.
    float left = (parentFrame.right - parentFrame.left) * 0.5f - 150;
    float top = (parentFrame.bottom - parentFrame.top) * 0.5f - 150;
    setFrame({ left, top, left + 300, top + 300 });
    link(parent);
    {
        WriteLockHold hold(boxLock());
        font = GetDefaultFont(DefaultFontLarge);
        minWidth = 300;
        minHeight = 150;
    }
    setCaption(tableText(titleSlot), orvel_LanguageAny);

    Rectangle content = contentView->frame();
    float w = content.right - content.left;
    float h = content.bottom - content.top;
    // The button starts at h - 27 and the list below ends at h - 32, which leaves 5 units between
    // them.
    Button* add = addButton(tableText(addSlot), { w - 120, h - 27, w - 30, h - 7 }, this, addTag, false, nullptr);
    add->setFrameFlags(0x34);

    int follow = FrameRightFollowsWidth | FrameBottomFollowsHeight;
    list = ListView::createListView(contentView, this, 23, 200, { 0, 20, w, h - 32 }, follow, true,
        ScrollbarSkinNoTrack, nullptr);
    list->setFrameFlags(follow);
    list->behaviourFlags = ListReturnRenames | ListIgnoreClickModifiers | ListNoSelectAllCommands;
    ObjectTypeID type = Workspace::classTypeAsID();
    list->setTableDropFlags(type, TableDropWholeTable | TableDropInsertAt);
    list->setDropAcceptedTypes({ type });
    list->dragEnabled = true;
    list->moveOnDrag = true;
    list->calibrate();
    if (auto* scroll = dynamic_cast<ScrollView*>(list->superView())) {
        scroll->setCenterVertically(false);
        scroll->calibrate();
    }
    // Done last, since it needs the list built above.
    selectCurrentRow();
}

WorkspaceEditView::~WorkspaceEditView() { superView->release(); }

void WorkspaceEditView::selectCurrentRow()
{
    // The row is read under the lock but selected after it is released, because
    // notifySelectionChanged takes the frame lock before this one.
    int row;
    {
        std::lock_guard<Lock> hold(WorkspaceManager::lock);
        row = clampedCurrent();
    }
    list->setSelection(row);
}

void WorkspaceEditView::tellTracker()
{
    if (tracker)
        tracker->notifyWorkspacesChanged(this);
}

void WorkspaceEditView::setCurrentWorkspace(int index) { list->setSelection(index); }

void WorkspaceEditView::serializeCurrentSetup()
{
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    // Without a current workspace there is nowhere to store the arrangement, and the screen is
    // left as it is. Callers may already hold the lock, which therefore has to allow nested holds.
    Workspace* current = WorkspaceManager::currentWorkspace();
    if (!current)
        return;
    Dictionary* layout = superView->serializeToDict();
    current->setLayout(layout);
}

void WorkspaceEditView::deserializeCurrentSetup()
{
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    Workspace* current = WorkspaceManager::currentWorkspace();
    if (current)
        superView->deserializeFromDict(dynamic_cast<Dictionary*>(current->layout()));
}

bool WorkspaceEditView::holdsWindowKeys()
{
    return isVisible();
}

void WorkspaceEditView::handle(Message* message)
{
    Control* control = ControlMessage::valueChangeOf(message);
    if (!control)
        return;
    switch (control->tag()) {
    case FloatingViewCloseButtonTag:
        setVisible(false);
        break;
    case addTag: {
        {
            WriteLockHold frameHold(setFrameLock());
            std::lock_guard<Lock> hold(WorkspaceManager::lock);
            // The old workspace has to be stored before resetToEmpty clears the screen.
            serializeCurrentSetup();
            superView->resetToEmpty();
            auto* workspace = new Workspace;
            // This reference belongs to the workspace list; objectsDeleteSelection releases it
            // when the row is deleted.
            workspace->retain();
            workspace->setName(tableText(untitledSlot));
            // The emptied area is stored at once, so the new workspace has a layout to return to
            // before it is first left.
            Dictionary* layout = superView->serializeToDict();
            workspace->setLayout(layout);
            WorkspaceManager::allWorkspaces.push_back(workspace);
            WorkspaceManager::itsCurrentWorkspace = int(WorkspaceManager::allWorkspaces.size()) - 1;
        }
        // The list is updated after both locks are released. The current index already names the
        // new row, so notifySelectionChanged finds nothing to switch and does not store or apply
        // again.
        list->calibrate();
        list->setSelection(WorkspaceManager::itsCurrentWorkspace);
        list->beginFieldEdit(WorkspaceManager::itsCurrentWorkspace);
        tellTracker();
        break;
    }
    default:
        break;
    }
}

// nObjects and object read the workspace list without locking, so their caller has to hold this
// lock around them.
void WorkspaceEditView::lock() { WorkspaceManager::lock.lock(); }

void WorkspaceEditView::unlock() { WorkspaceManager::lock.unlock(); }

int WorkspaceEditView::nObjects(ColumnListView*) { return int(WorkspaceManager::allWorkspaces.size()); }

Object* WorkspaceEditView::object(ColumnListView*, int index)
{
    if (index < 0 || size_t(index) >= WorkspaceManager::allWorkspaces.size())
        return nullptr;
    Workspace* workspace = WorkspaceManager::allWorkspaces[size_t(index)];
    // Retained for the caller, so the row survives a deletion from the list while it is in use.
    workspace->retain();
    return workspace;
}

void WorkspaceEditView::notifySelectionChanged(ColumnListView*)
{
    // While rows are dragged the selection does not mean a switch; notifyDragDidEnd selects the
    // current row again once the order is settled.
    if (dragging)
        return;
    int selected = -1;
    list->selection(selected);
    // No row selected keeps the current workspace.
    if (selected < 0)
        return;
    WriteLockHold frameHold(setFrameLock());
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    // Also ends the calls that follow a selection made by the panel itself after it has set the
    // index.
    if (selected == WorkspaceManager::itsCurrentWorkspace)
        return;
    serializeCurrentSetup();
    WorkspaceManager::itsCurrentWorkspace = selected;
    deserializeCurrentSetup();
}

void WorkspaceEditView::renameObject(ColumnListView*, Object* object, String text)
{
    if (auto* workspace = dynamic_cast<Workspace*>(object))
        workspace->setName(text);
    tellTracker();
}

void WorkspaceEditView::objectsDeleteSelection(ColumnListView*, UndoAction**)
{
    int selected = -1;
    list->selection(selected);
    {
        WriteLockHold frameHold(setFrameLock());
        std::lock_guard<Lock> hold(WorkspaceManager::lock);
        auto& all = WorkspaceManager::allWorkspaces;
        // Needs a valid row and at least two workspaces, so one remains to become current.
        if (selected >= 0 && size_t(selected) < all.size() && all.size() >= 2) {
            all[size_t(selected)]->release();
            all.erase(all.begin() + selected);
            // The row that moves up becomes current, or the new last one if the end was deleted:
            // from 3 rows, deleting row 2 selects row 1, and deleting row 0 selects row 0. The
            // screen is not stored first, since it would go into a workspace that did not make it.
            if (size_t(selected) >= all.size())
                selected = int(all.size()) - 1;
            WorkspaceManager::itsCurrentWorkspace = selected;
            deserializeCurrentSetup();
        }
    }
    list->calibrate();
    if (selected >= 0)
        list->setSelection(selected);
    tellTracker();
}

void WorkspaceEditView::objectsReplacedBy(ColumnListView*, const std::vector<Object*>& order)
{
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    auto& all = WorkspaceManager::allWorkspaces;
    Workspace* current = WorkspaceManager::currentWorkspace();
    int currentIndex = WorkspaceManager::itsCurrentWorkspace;
    // The list's references move into the new order; a row seen twice is a copy.
    all.clear();
    // Example: with A current, the order [B, A, A] gives [B, A, copy of A] and current index 2.
    std::set<Object*> seen;
    for (size_t k = 0; k < order.size(); ++k) {
        auto* workspace = dynamic_cast<Workspace*>(order[k]);
        if (!workspace)
            continue;
        // The first sighting keeps the workspace itself and the reference the list already held,
        // so nothing is retained here. The current workspace is found by pointer, so its index
        // follows it to its new row.
        if (seen.insert(workspace).second) {
            all.push_back(workspace);
            if (workspace == current)
                currentIndex = int(all.size()) - 1;
            continue;
        }
        auto* copy = new Workspace;
        copy->retain();
        copy->setName(workspace->name());
        if (Object* layout = workspace->layout()) {
            // Cloned so that the copy and its source do not share one layout object.
            Object* cloned = layout->clone();
            copy->setLayout(cloned);
        }
        all.push_back(copy);
        // The dropped copy becomes current: the last one when several rows were copied.
        currentIndex = int(all.size()) - 1;
        // From here on the original no longer matches current, so meeting it later in the order
        // cannot take the index back from the copy.
        current = copy;
    }
    WorkspaceManager::itsCurrentWorkspace = currentIndex;
}

void WorkspaceEditView::notifyDragDidEnd(ColumnListView*, bool)
{
    // Cleared before the row is selected, or notifySelectionChanged would still ignore selections.
    dragging = false;
    selectCurrentRow();
    tellTracker();
}

} // namespace orvel
