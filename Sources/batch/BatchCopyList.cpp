#include "batch/BatchCopyList.h"

#include "batch/BatchPaths.h"
#include "platform/linux/File.h"

namespace orvel {

void BatchCopyList::add(const String& source, const String& destination, long long size)
{
    Pair pair { source, destination, size, String(), false };
    File::extractVolumeName(source, pair.volume);
    volumes.insert(pair.volume);
    total += size;
    pairs.push_back(std::move(pair));
}

void runBatchCopy(BatchCopyList& list, const BatchCopyHooks& hooks, std::vector<String>& failures)
{
    long long done = 0;
    for (const String& volume : list.volumes) {
        for (BatchCopyList::Pair& pair : list.pairs) {
            if (hooks.shouldStop())
                return;
            if (pair.done || pair.volume != volume)
                continue;
            hooks.showFile(pair.source);
            if (!hooks.waitForVolume(volume, pair.source))
                return;
            if (!File::copyFile(pair.source, pair.destination)) {
                failures.push_back(pair.source);
            } else {
                String sidecar = sidecarPathOf(pair.source);
                if (File::exists(sidecar) && !File::copyFile(sidecar, sidecarPathOf(pair.destination)))
                    failures.push_back(sidecar);
            }
            done += pair.size;
            hooks.showProgress(done, list.total);
            pair.done = true;
        }
    }
}

} // namespace orvel
