#pragma once

#include <memory_resource>

namespace orvel {

// Memory for the nodes of a map or set that lasts while worker threads fill it: the nodes are
// cut from blocks of the pool's own, which soon grow to pages the heap maps apart. Taken one by
// one from the heap of the thread that adds them, such nodes land in the holes of that
// thread's short-lived buffers, one or two a page, and keep those pages from the system once
// the work is done (some 30 MB after an import of 50,000 files). A freed node is reused by the
// pool; the blocks go back when the pool goes.
//
// Not thread-safe, like the container it serves: its user serialises all access.
class NodePool : public std::pmr::unsynchronized_pool_resource {
public:
    NodePool();
};

} // namespace orvel
