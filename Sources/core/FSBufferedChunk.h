#pragma once

#include "core/Data.h"

namespace orvel {

// The whole uncompressed content of an open compressed chunk. It reaches the file, compressed,
// only when the chunk is closed, and only when something changed it.
class FSBufferedChunk : public Data {
public:
    FSBufferedChunk() = default;
    ~FSBufferedChunk() override;

    long long write(const void* bytes, long long count) override;
    void setSize(long long size) override;

    bool changed { false };
};

} // namespace orvel
