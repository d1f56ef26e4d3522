#pragma once

#include <cstdint>

namespace orvel {

// Hands the free pages of the C library's heaps back to the system. What a thread frees stays
// in its own heap for its next allocations, so after a burst of loads every worker's heap
// keeps the working memory of its last files (70 MB of a 260 MB program after an import). A
// worker that runs out of work calls this; it takes about a millisecond.
void returnFreedMemoryToSystem();
// The bytes the heaps hold free for later allocations, handed back or not.
int64_t freedMemoryHeld();

} // namespace orvel
