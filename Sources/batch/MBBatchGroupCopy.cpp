/*
 * Turns a tree of groups into folders and one copy list, then runs the base class's copy phase on
 * that list. For each group the walk makes the folder, lists the group's files and only then
 * descends, since a sub-folder needs its parent on disk. A folder that cannot be made sets the
 * job's abort flag, and the run ends before the copy phase.
 */
#include "batch/MBBatchGroupCopy.h"

#include "batch/BatchCopyList.h"
#include "batch/BatchPaths.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

constexpr int folderErrorTitleSlot = 404;
constexpr int folderErrorTextSlot = 245;

} // namespace

const BatchJobLook MBBatchGroupCopy::look { 410, 220, 211, 139, { 100, 44, 370, 57 }, 159, 426, 237, 209, 281 };

MBBatchGroupCopy::MBBatchGroupCopy(View* parent, MediaBrowserLibrary* library, List& groups)
    : MBBatchJob(parent, library, groups, look)
{
}

MBBatchGroupCopy::~MBBatchGroupCopy() = default;

String MBBatchGroupCopy::folderNameOf(const String& groupName)
{
    String name = groupName;
    name.replace(":", " ");
    name.replace("/", " ");
    name.replace("\\", " ");
    // Only these two whole names lose their dots: ".." becomes two blanks, while "a.b" stays as it
    // is.
    if (name == "." || name == "..")
        name.replace(".", " ");
    return name;
}

bool MBBatchGroupCopy::prepareHierachy(MediaBrowserGroup* group, String parentFolder, BatchCopyList& list)
{
    String folder = pathInFolder(parentFolder, folderNameOf(group->name));
    // A folder that is already there is reused, so sibling groups named "a:b" and "a/b" share the
    // folder "a b".
    if (!File::dirExists(folder) && !File::makeDir(folder)) {
        if (RootView* root = rootView())
            new FloatingQuickMessageView(tableText(folderErrorTitleSlot),
                String(tableText(folderErrorTextSlot), folder), root);
        return false;
    }

    std::vector<MediaBrowserGroup*> subgroups;
    library->lock(false);
    for (auto& [urlID, item] : group->files()) {
        String source = diskPathOf(item->url());
        list.add(source, pathInFolder(folder, source.lastPathComponent()), item->fileSize);
    }
    for (MediaBrowserGroup* subgroup : group->subgroups) {
        // Retained under the lock so that the sub-groups outlive the unlock; the recursion then
        // makes folders and takes the lock itself without this level holding it.
        subgroup->retain();
        subgroups.push_back(subgroup);
    }
    library->unlock(false);

    bool prepared = true;
    for (MediaBrowserGroup* subgroup : subgroups) {
        // After a failure no further sub-group is prepared, but the loop goes on to release each
        // one retained above.
        prepared = prepared && prepareHierachy(subgroup, folder, list);
        subgroup->release();
    }
    return prepared;
}

void MBBatchGroupCopy::runBody(std::vector<String>& failures)
{
    BatchCopyList list;
    for (int i = 0; i < itemCount(); ++i) {
        Object* object = items->objectAtPos(i);
        auto* group = dynamic_cast<MediaBrowserGroup*>(object);
        // An object that is no group counts as prepared and adds nothing.
        bool prepared = !group || prepareHierachy(group, destination, list);
        if (object)
            object->release();
        if (!prepared)
            abortRequested = true;
        if (shouldStop())
            return;
    }

    runCopyPhase(list, failures);
}

} // namespace orvel
