/*
 * Gathers one flat list of source and target paths from the job's items on the worker thread, then
 * hands the finished list to the shared copy phase of the base class.
 */
#include "batch/MBBatchCopy.h"

#include "batch/BatchCopyList.h"
#include "batch/BatchPaths.h"

#include <set>

namespace orvel {

const BatchJobLook MBBatchCopy::look { 450, 240, 223, 139, { 100, 44, 370, 57 }, 159, 426, 237, 209, 281 };

MBBatchCopy::MBBatchCopy(View* parent, MediaBrowserLibrary* library, List& items)
    : MBBatchJob(parent, library, items, look)
{
}

MBBatchCopy::~MBBatchCopy() = default;

void MBBatchCopy::runBody(std::vector<String>& failures)
{
    BatchCopyList list;
    std::set<String, StringLess> seen;
    for (int i = 0; i < itemCount(); ++i) {
        ItemFacts facts = factsOfItem(i);
        if (facts.path.isEmpty())
            continue;
        String source = diskPathOf(facts.path);
        // The set holds disk paths, so two items that resolve to the same file give one copy.
        if (!seen.insert(source).second)
            continue;
        list.add(source, pathInFolder(destination, source.lastPathComponent()), facts.size);
        if (shouldStop())
            return;
    }

    runCopyPhase(list, failures);
}

} // namespace orvel
