#pragma once

#include <cstdint>

namespace orvel {

// The kernel's wait on a 32-bit word of this process, for locks that sleep only when they must.
// A waiter passes the value it saw, and sleeps only while the word still holds it; the bits of
// `waiters` say what it waits for, so that a wake reaches only the waiters it names. A wait may
// also return without a wake: callers look at the word again.
class Futex {
public:
    static void wait(const uint32_t* word, uint32_t seen, uint32_t waiters);
    // Any address will do, also that of a word already freed: the kernel only looks up its waiters.
    static void wake(const uint32_t* word, int count, uint32_t waiters);
};

} // namespace orvel
