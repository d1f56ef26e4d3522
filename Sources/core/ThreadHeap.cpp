#include "core/ThreadHeap.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvel {

namespace {

// Under the smallest threshold above which malloc maps a block of its own instead of taking it
// from the heap.
constexpr size_t stepBytes = 120 * 1024;
constexpr size_t reserveAtMost = size_t(1) << 30;

} // namespace

void ThreadHeap::reserve(size_t bytes)
{
    std::vector<void*> steps;
    steps.reserve(std::min(bytes, reserveAtMost) / stepBytes + 1);
    for (size_t reserved = 0; reserved < std::min(bytes, reserveAtMost); reserved += stepBytes) {
        void* step = std::malloc(stepBytes);
        if (!step)
            break;
        steps.push_back(step);
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        std::free(*step);
}

} // namespace orvel
