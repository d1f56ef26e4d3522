#pragma once

#include "batch/MBBatchJob.h"

#include <utility>
#include <vector>

namespace orvel {

// A folder found by the search walk: its depth (the number of "/" in its path) and its path.
using SearchFolder = std::pair<int, String>;

// Shallowest folders first; the paths take no part.
bool comparePathByLevel(const SearchFolder& a, const SearchFolder& b);

// Finds again the files of catalogue items that are no longer where the catalogue says, in
// the folder tree below a folder the user picks, and re-points each item found at its new
// path, keeping its URL id, metadata record and groups; edits stored while the file was
// missing are then written into it. A file is taken when it keeps as much
// of its old folder path as possible and, when the catalogue recorded a size, has exactly
// that size.
class MBBatchSearchMissingFiles : public MBBatchJob {
public:
    MBBatchSearchMissingFiles(View* parent, MediaBrowserLibrary* library, List& items);
    ~MBBatchSearchMissingFiles() override;

    static const BatchJobLook look;

    void startCopy() override;
    // Counts the job as a working thread of its catalogue and starts the worker.
    virtual void startSearch();

    // Appends `path` and, depth first, every folder below it; stops early on Abort.
    void addPath(String path, std::vector<SearchFolder>& folders);

protected:
    void runBody(std::vector<String>& failures) override;

private:
    // The first folder path followed by one of the path's tails where the item is present
    // with the recorded size; empty when there is none.
    String findCandidate(const String& path, long long size, const std::vector<SearchFolder>& folders) const;
    // False when the media server could not let the old path go. The found file's left
    // edits go to `toWrite`.
    bool relink(int index, const String& oldPath, const String& newPath, List& toWrite);
    // Adds to `toWrite` an item for the file found at `path` when its record holds edits
    // that never reached the file (made while it was missing).
    static void addLeftEdits(int urlID, const String& path, List& toWrite);
    // Hands the found files' left edits to a metadata write job.
    void writeLeftEdits(List& toWrite);
    // The items' search; appends the paths not found and the found files' left edits.
    void searchItems(std::vector<String>& failures, List& toWrite);
    void walk(const String& path, std::vector<SearchFolder>& folders, std::vector<String>& visited);
};

} // namespace orvel
