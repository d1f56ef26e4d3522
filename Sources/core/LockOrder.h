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
//
// A lock every taking of both orders held exclusively (a write, a mutex) is their gate: two
// threads cannot be inside it at once, so orders that share one never wait for each other.
// Each order keeps the gates held at all of its takes, so one take outside a gate drops it.
namespace LockOrder {

#if ORVEL_LOCK_ORDER_CHECK
uint64_t newLock();
// Before a take that may wait; `waits` false for a successful try, after it. `exclusive` for
// a write or a mutex.
void taking(uint64_t lock, bool waits, bool exclusive);
// At each give-back, of the same kind as its take; the last one of a thread ends its hold.
void released(uint64_t lock, bool exclusive);
void destroyed(uint64_t lock);
#else
inline uint64_t newLock() { return 0; }
inline void taking(uint64_t, bool, bool) { }
inline void released(uint64_t, bool) { }
inline void destroyed(uint64_t) { }
#endif

} // namespace LockOrder

} // namespace orvel
