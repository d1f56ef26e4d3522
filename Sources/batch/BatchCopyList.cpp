/*
 * Collects the files of a copy job and copies them volume by volume, reporting to the job through
 * hooks. add records each pair with its source's volume and keeps the set of volumes and the byte
 * total in step, which runBatchCopy relies on for its outer loop and its progress.
 */
#include "batch/BatchCopyList.h"

#include "batch/FileFailureReasons.h"
#include "metadata/XMPManager.h"
#include "platform/linux/File.h"

namespace orvel {

// Pairs are not checked for duplicates: a source added twice is listed twice and its size counts
// twice, while its volume is kept once.
void BatchCopyList::add(const String& source, const String& destination, long long size)
{
    Pair pair { source, destination, size, String(), false };
    File::extractVolumeName(source, pair.volume);
    volumes.insert(pair.volume);
    total += size;
    pairs.push_back(std::move(pair));
}

void runBatchCopy(BatchCopyList& list, const BatchCopyHooks& hooks)
{
    long long done = 0;
    for (const String& volume : list.volumes) {
        for (BatchCopyList::Pair& pair : list.pairs) {
            if (hooks.shouldStop())
                return;
            // Each volume passes over the whole list and takes only its own pairs. Pairs already
            // done are skipped, so a later run on the same list does not copy them again.
            if (pair.done || pair.volume != volume)
                continue;
            hooks.showFile(pair.source);
            if (!hooks.waitForVolume(volume, pair.source))
                return;
            String sidecar = XMPManager::sidecarPath(pair.source);
            String sidecarDestination = XMPManager::sidecarPath(pair.destination);
            // When sidecarPath gives back the source itself, there is no separate sidecar to copy.
            bool hasSidecar = sidecar != pair.source && File::exists(sidecar);
            // Beside another's sidecar, the copy would read that one's metadata for its own.
            if (hasSidecar && sidecarDestination != sidecar && File::exists(sidecarDestination)
                && !File::exists(pair.destination)) {
                hooks.failed(pair.source, FileFailureReasons::sidecarNameTaken());
            } else if (!File::copyFile(pair.source, pair.destination)) {
                hooks.failed(pair.source, FileFailureReasons::whyNotPlaced(pair.source, pair.destination));
            } else if (hasSidecar && !File::copyFile(sidecar, sidecarDestination)) {
                // Reached only after the file itself was copied, so here the sidecar alone is
                // listed as failed.
                hooks.failed(sidecar, FileFailureReasons::whyNotPlaced(sidecar, sidecarDestination));
            }
            // Failed files count too, so the display still reaches the total: with sizes 100 and
            // 50 and the first one failing, it shows 100, then 150.
            done += pair.size;
            hooks.showProgress(done, list.total);
            pair.done = true;
        }
    }
}

} // namespace orvel
