#pragma once

namespace orvel {

// A free region of a chunk container file: bytes [offset, offset + size) that no chunk uses.
struct FSBlock {
    long long offset { 0 };
    long long size { 0 };

    long long end() const { return offset + size; }
    bool operator<(const FSBlock& other) const { return offset < other.offset; }
    bool operator==(const FSBlock& other) const = default;
};

} // namespace orvel
