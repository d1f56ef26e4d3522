#pragma once

namespace orvel {

class WorkspaceEditView;

// Told by the workspace editor after it added, deleted, moved or renamed a workspace.
class WorkspacesTrackChanges {
public:
    virtual ~WorkspacesTrackChanges() = default;
    virtual void notifyWorkspacesChanged(WorkspaceEditView*) = 0;
};

} // namespace orvel
