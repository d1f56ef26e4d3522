#include "core/LargeTableAllocator.h"

#include <cstdint>
#include <sys/mman.h>

namespace orvel {

namespace {

constexpr size_t hugePageBytes = size_t(2) << 20;

size_t roundedToHugePages(size_t bytes) { return (bytes + hugePageBytes - 1) & ~(hugePageBytes - 1); }

// A mapping whose start and length are multiples of the huge page, so that every page of it
// can be a huge one: mapped one huge page longer, then trimmed at both ends.
void* mapHugePageAligned(size_t bytes)
{
    size_t length = roundedToHugePages(bytes);
    void* mapped = mmap(nullptr, length + hugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + hugePageBytes - 1) & ~(hugePageBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (size_t tail = start + length + hugePageBytes - (aligned + length))
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    // Only advice: where huge pages are off, the block is ordinary pages.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void* allocateLargeTableBytes(size_t bytes)
{
    if (bytes < hugePageBytes)
        return ::operator new(bytes);
    void* block = mapHugePageAligned(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void freeLargeTableBytes(void* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes < hugePageBytes)
        ::operator delete(block);
    else
        munmap(block, roundedToHugePages(bytes));
}

} // namespace orvel
