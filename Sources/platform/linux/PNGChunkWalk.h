#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvel {

// The chunks of a PNG file walked by their headers alone, never their data, for the readers that
// take a chunk's declared length at its word before they read it (the XMP toolkit's PNG handler
// and FreeImage's each ask for a text chunk's whole length first).
struct PNGChunkWalk {
    // The walk of the file at `path`; a file that is no PNG walks as one without chunks.
    static PNGChunkWalk of(const std::string& path);
    // Reads `count` bytes at `offset` of a source; false when it has fewer there.
    using Reader = std::function<bool(long long offset, unsigned char* bytes, size_t count)>;
    // The walk of a source of `length` bytes read through `read`.
    static PNGChunkWalk of(const Reader& read, long long length);

    bool isPNG { false };
    // A text chunk (tEXt, zTXt, iTXt) declares more bytes than the file holds after its header.
    bool textRunsPast { false };
    // The bytes of image data the file holds, up to its end chunk or the end of the file.
    int64_t imageDataBytes { 0 };
};

} // namespace orvel
