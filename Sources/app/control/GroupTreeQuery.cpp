/*
 * Answers the "groups" command with the current catalogue's groups as nested JSON objects.
 * describe calls itself for each subgroup, and the command holds the catalogue's data lock around
 * the whole recursion, so the tree is read under a single hold.
 */
#include "app/control/GroupTreeQuery.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

namespace {

// The caller holds the catalogue's data lock.
nlohmann::json describe(MediaBrowserGroup& group)
{
    // Starts as an array so that a group without subgroups reports [] and not null.
    nlohmann::json subgroups = nlohmann::json::array();
    for (MediaBrowserGroup* subgroup : group.subgroups)
        subgroups.push_back(describe(*subgroup));
    return { { "name", group.name.asCString() }, { "items", group.nObjects() }, { "subgroups", subgroups } };
}

} // namespace

void GroupTreeQuery::add()
{
    ControlCommands::add("groups", [](const nlohmann::json&) {
        GetCurrentLibraryAutoRelease current;
        MediaBrowserLibrary* catalogue = current.library;
        if (!catalogue)
            throw ControlError("no current catalogue");
        catalogue->lock(false);
        // A catalogue without a root group answers null, while having no current catalogue is an
        // error.
        nlohmann::json tree = catalogue->rootGroup() ? describe(*catalogue->rootGroup()) : nlohmann::json();
        catalogue->unlock(false);
        return tree;
    });
}

} // namespace orvel
