#pragma once

#include <cstdint>

namespace orvel {

// The lock-order check of the test builds (ORVEL_LOCK_ORDER_CHECK). Every lock a thread takes
// while it holds others records that order, per lock; taking one in an order that closes a
// cycle with orders recorded before (this thread or any other, now or earlier) is a deadlock
// waiting for its timing: the check tells the stacks of both orders (and aborts at once with
// ORVEL_LOCK_ORDER=abort).
//
// Re-entrant takes and tries record nothing (they never wait); locks taken while holding a
// tried one do. A lock's id is never reused, so orders of a destroyed lock never meet a new one.
namespace LockOrder {

#if ORVEL_LOCK_ORDER_CHECK
uint64_t newLock();
// Before a take that may wait; `waits` false for a successful try, after it.
void taking(uint64_t lock, bool waits);
// At each give-back; the last one of a thread ends its hold.
void released(uint64_t lock);
void destroyed(uint64_t lock);
#else
inline uint64_t newLock() { return 0; }
inline void taking(uint64_t, bool) { }
inline void released(uint64_t) { }
inline void destroyed(uint64_t) { }
#endif

} // namespace LockOrder

} // namespace orvel
