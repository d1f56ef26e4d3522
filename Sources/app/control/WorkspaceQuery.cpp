/*
 * Answers the "workspace" command from WorkspaceManager's shared list. The whole answer, including
 * the optional layout, is built under one hold of the manager's lock.
 */
#include "app/control/WorkspaceQuery.h"

#include "browser/Workspace.h"
#include "browser/WorkspaceManager.h"
#include "platform/linux/control/ControlCommands.h"

#include <mutex>

namespace orvel {

void WorkspaceQuery::add()
{
    ControlCommands::add("workspace", [](const nlohmann::json& request) {
        std::lock_guard guard(WorkspaceManager::lock);
        nlohmann::json names = nlohmann::json::array();
        for (Workspace* workspace : WorkspaceManager::allWorkspaces)
            names.push_back(workspace->name().asCString());
        Workspace* current = WorkspaceManager::currentWorkspace();
        nlohmann::json answer { { "names", names }, { "current", current ? current->name().asCString() : "" } };
        // Compares addresses, not names, so two workspaces with the same name are told apart. With
        // no current workspace in the list, "index" is absent.
        for (size_t index = 0; index < WorkspaceManager::allWorkspaces.size(); ++index) {
            if (WorkspaceManager::allWorkspaces[index] == current)
                answer["index"] = index;
        }
        // The layout is added only on request.
        if (controlField<bool>(request, "layout", false))
            answer["layout"] = WorkspaceManager::currentWorkspaceToString().asCString();
        return answer;
    });
}

} // namespace orvel
