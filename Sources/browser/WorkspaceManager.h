#pragma once

#include "core/Lock.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class Workspace;

// The process-wide list of workspaces and the index of the current one, read from the
// preferences when the application service starts and written back when it ends. Readers
// and writers of either take `lock` (recursive); with the view locks, View::setFrameLock()
// comes first.
class WorkspaceManager {
public:
    // The preference keys.
    static constexpr const char* listKey = "WORKSPACES";
    static constexpr const char* currentKey = "CURRENTWORKSPACE";
    // A stored list that cannot be read is kept under this key (with a number when taken).
    static constexpr const char* damagedListKey = "WORKSPACES_DAMAGED";

    // Appends the stored workspaces to the list and takes the stored current index as it is.
    static void init();
    // Writes the list and the index into the preferences and empties the list; an empty list
    // writes nothing, so that the stored one stays.
    static void cleanup();
    // The current workspace's layout in the framework's XML form; empty without workspaces.
    static String currentWorkspaceToString();
    // The current workspace, its index clamped into the list; null when the list is empty.
    // Under `lock`; not retained.
    static Workspace* currentWorkspace();

    static Lock lock;
    // One reference on each workspace.
    static std::vector<Workspace*> allWorkspaces;
    // Kept as set, possibly outside the list; every use as an index clamps it.
    static int itsCurrentWorkspace;
};

} // namespace orvel
