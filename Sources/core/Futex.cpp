/*
 * Makes the raw futex system calls and drops their results, errors included.
 */
#include "core/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel {

void Futex::wait(const uint32_t* word, uint32_t seen, uint32_t waiters)
{
    // The null timeout waits without limit; an empty `waiters` mask fails at once.
    syscall(SYS_futex, word, FUTEX_WAIT_BITSET_PRIVATE, seen, nullptr, nullptr, waiters);
}

void Futex::wake(const uint32_t* word, int count, uint32_t waiters)
{
    syscall(SYS_futex, word, FUTEX_WAKE_BITSET_PRIVATE, count, nullptr, nullptr, waiters);
}

} // namespace orvel
