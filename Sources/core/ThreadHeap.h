#pragma once

#include <cstddef>

namespace orvel {

// The calling thread's share of the C heap.
class ThreadHeap {
public:
    // Makes room for about `bytes` more in a few large steps, for a new thread about to make
    // many small objects. glibc grows a thread's heap a few pages at a time, each step a
    // system call that takes the process's memory map for writing, on which threads that
    // allocate at once then queue (and their page faults with them). The room stays the heap's
    // after this returns; only its pages go back to the system.
    static void reserve(size_t bytes) noexcept;
};

} // namespace orvel
