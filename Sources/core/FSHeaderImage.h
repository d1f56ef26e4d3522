#pragma once

#include "core/FSBlock.h"
#include "core/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

class Stream;

// The tables of a container's header as read from the file, before the container trusts them.
// A header comes from disk and may be damaged or cut short by a crash: read() bounds every count
// by the bytes that are left, and validate() checks that the chunks and free blocks describe a
// possible file, so that a damaged header never leads the container to overwrite live bytes.
struct FSHeaderImage {
    struct Chunk {
        int32_t id { 0 };
        long long offset { 0 };
        long long size { 0 };
        String name;
        int compression { 0 };
    };
    struct Type {
        uint32_t type { 0 };
        std::vector<Chunk> chunks;
    };

    std::vector<Type> types;
    std::vector<FSBlock> freeBlocks;

    // Reads the header data of `format` (1, 2 or 3) from the stream's position; no byte at or
    // behind `end` belongs to it. False, with `problem` set, when the data does not fit.
    bool read(Stream& in, long long end, int format, std::string* problem);

    // Checks the tables against a container file of `fileLength` bytes: every chunk inside the
    // file behind its 16-byte file header, no two chunks overlapping, the free blocks sorted,
    // disjoint and clear of the chunks. Normalises what is harmless: empty chunks lose their
    // offset, touching free blocks are merged, empty ones and those behind the last chunk
    // dropped.
    bool validate(long long fileLength, std::string* problem);

    // Bytes of one chunk record in the given format, without its name's bytes.
    static long long chunkRecordSize(int format);
};

} // namespace orvel
