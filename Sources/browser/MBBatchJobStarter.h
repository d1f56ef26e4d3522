#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class List;
class MediaBrowserLibrary;
class RootView;
class View;

// The batch jobs that the browser's panels start on catalogue items.
enum class MBBatchJobKind : int {
    Copy,
    CopyWithGroups,
    Move,
    Rename,
    SearchMissingFiles,
    Convert,
    WriteMetadata,
};

// Starts batch jobs for the browser, which lies below the batch layer: the batch layer
// installs the starter at start-up. Main thread. Every job owns itself, retains the catalogue
// and keeps its own copy of the list; the caller keeps nothing.
class MBBatchJobStarter {
public:
    virtual ~MBBatchJobStarter() = default;

    // The items are catalogue items (groups for CopyWithGroups; detached items carrying the
    // records to write for WriteMetadata). `parent` is the root view the job's window goes
    // into; a null parent runs without a window where the job allows it.
    virtual void start(MBBatchJobKind kind, View* parent, MediaBrowserLibrary* catalogue, List& items) = 0;
    // The dialog that renames one file.
    virtual void renameFile(RootView* root, MediaBrowserLibrary* catalogue, const String& path) = 0;
    // A report listing files, each with a note saying what happened to it (`notes` holds one
    // per path). Nothing is shown by a starter without reports.
    virtual void showFileReport(View* parent, const String& title, const String& message,
        const std::vector<String>& paths, const std::vector<String>& notes);

    // Null until one is installed; the caller keeps ownership.
    static MBBatchJobStarter* installed();
    static void install(MBBatchJobStarter*);
};

} // namespace orvel
