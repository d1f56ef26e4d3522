#include "browser/WorkspaceManager.h"

#include "core/Preferences.h"
#include "browser/Workspace.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/List.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace orvel {

Lock WorkspaceManager::lock;
std::vector<Workspace*> WorkspaceManager::allWorkspaces;
int WorkspaceManager::itsCurrentWorkspace = 0;

namespace {

const char* const nameKey = "NAME";
const char* const layoutKey = "STRUCT";

// One stored entry as a workspace; null, changing nothing, for an entry that is no dictionary
// or whose layout is no dictionary.
Workspace* workspaceFromEntry(Object* entry)
{
    auto* stored = dynamic_cast<Dictionary*>(entry);
    if (!stored)
        return nullptr;
    Object* layout = stored->object(layoutKey);
    if (layout && !dynamic_cast<Dictionary*>(layout)) {
        layout->release();
        return nullptr;
    }
    auto* workspace = new Workspace;
    workspace->setName(stored->objectAsString(nameKey, String()));
    workspace->setLayout(layout);
    if (layout)
        layout->release();
    return workspace;
}

// The first of "WORKSPACES_DAMAGED", "WORKSPACES_DAMAGED_2", ... that holds nothing yet, so
// that an earlier damaged list is not replaced either.
String freeDamagedKey()
{
    String key(WorkspaceManager::damagedListKey);
    for (int n = 2; Preferences::valueExists(key); ++n)
        key = String((std::string(WorkspaceManager::damagedListKey) + "_" + std::to_string(n)).c_str());
    return key;
}

// The stored list is the user's: before the list written at quit can replace it, it is kept
// under a key of its own.
void keepDamagedList(Object* stored, const char* reason)
{
    String key = freeDamagedKey();
    Preferences::setObject(key, stored);
    fprintf(stderr,
        "Workspaces: the stored workspace list \"%s\" is damaged (%s); it is kept unchanged as \"%s\" in the "
        "preferences\n",
        WorkspaceManager::listKey, reason, key.asCString().c_str());
}

} // namespace

void WorkspaceManager::init()
{
    std::lock_guard<Lock> hold(lock);
    itsCurrentWorkspace = Preferences::integerValue(currentKey, 0);
    Object* stored = Preferences::object(listKey);
    if (!stored)
        return;
    auto* list = dynamic_cast<List*>(stored);
    if (!list) {
        keepDamagedList(stored, "it is not a list");
        stored->release();
        return;
    }
    int skipped = 0;
    for (int i = 0; i < list->length(); ++i) {
        Object* entry = list->objectAtPos(i);
        Workspace* workspace = workspaceFromEntry(entry);
        if (entry)
            entry->release();
        if (!workspace) {
            ++skipped;
            continue;
        }
        workspace->retain();
        allWorkspaces.push_back(workspace);
    }
    if (skipped)
        keepDamagedList(stored, "some entries are not workspaces and were left out");
    stored->release();
}

void WorkspaceManager::cleanup()
{
    std::lock_guard<Lock> hold(lock);
    if (allWorkspaces.empty())
        return;
    auto* list = new List;
    list->retain();
    for (Workspace* workspace : allWorkspaces) {
        auto* entry = new Dictionary;
        entry->setObject(nameKey, new String(workspace->name()));
        if (workspace->layout())
            entry->setObject(layoutKey, workspace->layout());
        list->add(entry);
        workspace->release();
    }
    allWorkspaces.clear();
    Preferences::setObject(listKey, list);
    Preferences::setIntegerValue(currentKey, itsCurrentWorkspace);
    list->release();
}

Workspace* WorkspaceManager::currentWorkspace()
{
    std::lock_guard<Lock> hold(lock);
    if (allWorkspaces.empty())
        return nullptr;
    int last = int(allWorkspaces.size()) - 1;
    return allWorkspaces[size_t(std::clamp(itsCurrentWorkspace, 0, last))];
}

String WorkspaceManager::currentWorkspaceToString()
{
    std::lock_guard<Lock> hold(lock);
    Workspace* current = currentWorkspace();
    if (!current || !current->layout())
        return String();
    Data data;
    data.mode = StreamModeXML;
    data.writeObject(current->layout());
    std::string text(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
    return String(text.c_str());
}

} // namespace orvel
