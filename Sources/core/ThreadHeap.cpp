#include "core/ThreadHeap.h"

#include <algorithm>
#include <cstdlib>

namespace orvel {

namespace {

// Under the smallest threshold above which malloc maps a block of its own instead of taking it
// from the heap.
constexpr size_t stepBytes = 120 * 1024;
constexpr size_t reserveAtMost = size_t(1) << 30;

} // namespace

void ThreadHeap::reserve(size_t bytes) noexcept
{
    // The steps are listed in a block of their own, which a heap short of memory may refuse.
    const size_t count = std::min(bytes, reserveAtMost) / stepBytes;
    auto** steps = static_cast<void**>(std::malloc(count * sizeof(void*)));
    if (!steps)
        return;
    size_t taken = 0;
    while (taken < count && (steps[taken] = std::malloc(stepBytes)))
        ++taken;
    while (taken > 0)
        std::free(steps[--taken]);
    std::free(steps);
}

} // namespace orvel
