#pragma once

#include "metadata/PreviewMetadata.h"

#include <FreeImage.h>
#include <vector>

namespace orvel {

class Lock;

// Held around every walk over the metadata of a FreeImage bitmap, so that no two walks of the
// process overlap. It lives as long as the process: workers may still walk while it exits.
Lock& freeImageMetadataLock();

// Turns the metadata FreeImage found in a file into preview metadata entries: the EXIF
// models, then IPTC, then the entries of the file's XMP packet.
class FreeImageMetadataReader {
public:
    FreeImageMetadataReader() = delete;

    // Appends to `entries`; the XMP packet is parsed once the walk has let the lock go.
    static void readEntries(FIBITMAP*, std::vector<PreviewMetadata>& entries);

    // The entry one tag gives (`type` that of its model), or false when it gives none: a
    // missing key or value, a value that holds no readable character, an EXIF tag that the
    // catalogue takes from elsewhere, or a name FreeImage made up for an unknown tag.
    static bool tagEntry(int type, unsigned id, const char* key, const char* value, PreviewMetadata& entry);
};

} // namespace orvel
