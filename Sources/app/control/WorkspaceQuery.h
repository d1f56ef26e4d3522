#pragma once

namespace orvel {

// "workspace": the names of the workspaces in list order and the current one's name and
// index; {"layout": true} adds the current one's layout in the framework's XML form.
class WorkspaceQuery {
public:
    static void add();
};

} // namespace orvel
