/*
 * Brings the distinct items of a job into the folder `destination` and has the catalogue follow
 * them. A first pass gathers path, size and volume of each item, so the byte total is known before
 * anything moves. The second pass takes the entries grouped by volume, waits for the volume, then
 * lets moveCataloguedFile move the file and relink its item. What fails is added to `failures` and
 * the run goes on.
 */
#include "batch/MBBatchMove.h"

#include "batch/BatchPaths.h"
#include "batch/MediaRelink.h"
#include "platform/linux/File.h"

#include <set>

namespace orvel {

namespace {

// `source` is the catalogue path, which for an image sequence differs from the path on disk.
struct MoveEntry {
    String source;
    String volume;
    long long size { 0 };
    bool done { false };
};

} // namespace

const BatchJobLook MBBatchMove::look { 410, 220, 445, 448, { 100, 44, 370, 57 }, 159, 426, 449, 450, 281 };

MBBatchMove::MBBatchMove(View* parent, MediaBrowserLibrary* library, List& items)
    : MBBatchJob(parent, library, items, look)
{
}

MBBatchMove::~MBBatchMove() = default;

void MBBatchMove::runBody(std::vector<String>& failures)
{
    std::vector<MoveEntry> entries;
    std::set<String, StringLess> taken;
    std::set<String, StringLess> volumes;
    long long total = 0;
    for (int i = 0; i < itemCount(); ++i) {
        ItemFacts facts = factsOfItem(i);
        // A path seen before is skipped, so it is neither moved twice nor counted twice in
        // `total`.
        if (!facts.path.isEmpty() && taken.insert(facts.path).second) {
            MoveEntry entry { facts.path, String(), facts.size, false };
            File::extractVolumeName(diskPathOf(facts.path), entry.volume);
            volumes.insert(entry.volume);
            total += facts.size;
            entries.push_back(std::move(entry));
        }
        if (shouldStop())
            return;
    }

    long long done = 0;
    for (const String& volume : volumes) {
        for (MoveEntry& entry : entries) {
            if (shouldStop())
                return;
            if (entry.done || entry.volume != volume)
                continue;
            showCurrentFile(entry.source);
            if (!waitForVolume(volume, entry.source))
                return;

            bool isSequence = false;
            String diskSource = diskPathOf(entry.source, &isSequence);
            // An image sequence moves as its whole folder and keeps its marker in the catalogue.
            String diskDestination = pathInFolder(destination, diskSource.lastPathComponent());
            String newPath = isSequence ? String(diskDestination, imageSequenceMarker) : diskDestination;
            RelinkOutcome outcome = moveCataloguedFile(library, entry.source, newPath, diskSource, diskDestination);
            if (!outcome.moved)
                addFailure(failures, entry.source, outcome.reason);
            else if (outcome.sidecarFailed)
                addFailure(failures, outcome.sidecarPath, outcome.reason);

            // A failed move counts too, so that the bar still reaches `total`.
            done += entry.size;
            showProgress(done, total);
            entry.done = true;
        }
    }
}

} // namespace orvel
