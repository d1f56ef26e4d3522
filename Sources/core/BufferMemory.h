#pragma once

#include <cstddef>

namespace orvel {

// Memory for the large buffers the program makes and drops by the thousand (pictures' pixels):
// from `ownPagesFrom` bytes on, a buffer has pages of its own, given back to the system when it
// goes. Left in the heap, a freed buffer would be a hole that the small records allocated
// meanwhile fill, pinning its pages. Smaller ones come from the heap. The caller tells the size
// it asked for when it frees: the block does not record it.
constexpr size_t ownPagesFrom = size_t(32) << 10;

// Null when there is no memory, or for 0 bytes.
void* allocateBufferBytes(size_t bytes);
void freeBufferBytes(void* block, size_t bytes);

} // namespace orvel
