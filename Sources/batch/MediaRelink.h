#pragma once

#include "core/String.h"

#include <mutex>

namespace orvel {

class MediaBrowserLibrary;

// What became of one file that was moved or renamed with its catalogue entry.
struct RelinkOutcome {
    bool moved { false };
    // Set when the file moved but its sidecar, which exists, stayed behind.
    bool sidecarFailed { false };
    // Set when the file stayed because a worker still used it.
    bool inUse { false };
    String sidecarPath;
    // Why the file, or its sidecar, did not move, for the job's report; empty when the system
    // gives no cause the program knows.
    String reason;
};

// Held while a catalogued file moves on disk and the program's paths follow it, and while
// metadata is written into a catalogued file: a write never meets a file on its way, and one
// that comes after a move finds the file where the move put it.
std::mutex& cataloguedFileLock();

// Moves a catalogued file (or an image sequence's folder) on disk together with its ".xmp"
// sidecar, while the media server and the catalogue follow it, so that the item keeps its
// URL id, preview and metadata record. `catalogPath` and `newCatalogPath` are the paths as
// the catalogue holds them (image-sequence marker included); `diskSource` and
// `diskDestination` are what moves on disk. Never replaces an existing file, nor a sidecar: a
// file with a sidecar whose name the destination holds stays. Runs on a
// worker thread: it waits, for a bounded time, for the media server to let the file go, and
// moves nothing when it does not.
RelinkOutcome moveCataloguedFile(MediaBrowserLibrary* library, const String& catalogPath, const String& newCatalogPath,
    const String& diskSource, const String& diskDestination);

} // namespace orvel
