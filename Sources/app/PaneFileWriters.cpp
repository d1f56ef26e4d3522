#include "batch/MBBatchApplyMetadata.h"
#include "browser/panes/MBApplyMetadataController.h"

namespace orvel {

namespace {

// The metadata pane hands its saved records to the batch writer, which lives above it. The job
// shows its progress in the pane's window and manages its own life there.
const bool metadataWriterInstalled = [] {
    MBApplyMetadataController::fileWriter = [](View* parent, MediaBrowserLibrary* catalogue, List& items) {
        if (parent)
            new MBBatchApplyMetadata(parent, catalogue, items);
    };
    return true;
}();

} // namespace

} // namespace orvel
