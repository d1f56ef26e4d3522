#include "core/NodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <unistd.h>
#include <vector>

using namespace orvel;

namespace {

using PooledSet = std::pmr::set<int64_t>;

std::set<uintptr_t> pagesOf(const PooledSet& set)
{
    static const uintptr_t pageBytes = uintptr_t(sysconf(_SC_PAGESIZE));
    std::set<uintptr_t> pages;
    for (const int64_t& value : set)
        pages.insert(reinterpret_cast<uintptr_t>(&value) / pageBytes);
    return pages;
}

// Adds `count` values from `first` on, each beside a short-lived buffer of 1 to 16 KB, as a
// worker that decodes and stores files does: about a thousand buffers live at a time, and
// each new one takes the place of one of them, a hole among the others.
void addBetweenBuffers(PooledSet& set, int64_t first, int count)
{
    std::vector<void*> buffers(1024, nullptr);
    for (int64_t value = first; value < first + count; ++value) {
        void*& slot = buffers[size_t(value * 2654435761u) % buffers.size()];
        std::free(slot);
        slot = std::malloc(size_t(1024 + (value * 7919) % (15 * 1024)));
        set.insert(value);
    }
    for (void* buffer : buffers)
        std::free(buffer);
}

} // namespace

namespace {

// Pages enough for `count` nodes, with room for the pool's partly filled blocks.
size_t pagesFor(int count)
{
    const size_t pageBytes = size_t(sysconf(_SC_PAGESIZE));
    const size_t nodeBytes = 48;
    const size_t fullPages = count * nodeBytes / pageBytes;
    return fullPages + fullPages / 4 + 8;
}

} // namespace

// The nodes fill whole pages of the pool's own, however the heap reuses the holes that the
// buffers leave: a node a page would pin some 50 times what the nodes take.
TEST(NodePool, NodesMadeBetweenShortLivedBuffersShareTheirPages)
{
    NodePool pool;
    PooledSet set(&pool);
    const int count = 20000;
    addBetweenBuffers(set, 0, count);
    EXPECT_LE(pagesOf(set).size(), pagesFor(count));
}

// Nodes freed as their keys change are taken again for the next ones: a set whose entries
// are made again and again keeps to the pages it has.
TEST(NodePool, FreedNodesAreTakenAgain)
{
    NodePool pool;
    PooledSet set(&pool);
    const int count = 10000;
    std::set<uintptr_t> everyPage;
    for (int round = 0; round < 4; ++round) {
        set.clear();
        addBetweenBuffers(set, int64_t(round) * count, count);
        everyPage.merge(pagesOf(set));
    }
    EXPECT_LE(everyPage.size(), pagesFor(count));
}
