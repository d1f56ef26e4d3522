#include "core/NodePool.h"

namespace orvel {

namespace {

// A tree node of a map with a String key is about 100 bytes; larger requests, which no node
// makes, go to the heap.
std::pmr::pool_options nodeSizes()
{
    std::pmr::pool_options options;
    options.largest_required_pool_block = 512;
    return options;
}

} // namespace

NodePool::NodePool()
    : std::pmr::unsynchronized_pool_resource(nodeSizes())
{
}

} // namespace orvel
