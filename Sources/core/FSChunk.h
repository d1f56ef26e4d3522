#pragma once

#include "core/String.h"

#include <cstdint>
#include <memory>

namespace orvel {

class FSBufferedChunk;

// One chunk of a container: where its stored bytes lie in the file and how to find it.
struct FSChunk {
    // 0 while the chunk is empty and has no place in the file.
    long long offset { 0 };
    // Bytes of the stored form (for a compressed chunk, of its Data payload).
    long long size { 0 };
    int32_t id { 0 };
    // Empty unless set; names need not be unique.
    String name;
    // 0 plain, anything else compressed.
    int compression { 0 };
    // The unsaved content of a compressed chunk kept for the stream contexts that refer to it.
    std::shared_ptr<FSBufferedChunk> parkedBuffer;
    int parkCount { 0 };
    // Tells apart chunks of equal offset (the empty ones) in the container's offset order.
    uint64_t serial { 0 };

    long long end() const { return offset + size; }
};

// One saved stream context: the open chunk (null when none was open) and the position in it.
struct FMTStreamContext {
    FSChunk* chunk { nullptr };
    long long position { 0 };
};

} // namespace orvel
