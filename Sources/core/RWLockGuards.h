#pragma once

#include "core/RWLock.h"

namespace orvel {

// Scoped holds of an RWLock: the view tree takes its class-wide locks in many nested
// places, and a hold that cannot be forgotten keeps the unlock paths right.
class ReadLockHold {
public:
    explicit ReadLockHold(RWLock& lock)
        : m_lock(lock)
    {
        m_lock.lock();
    }
    ~ReadLockHold() { m_lock.unlock(); }

    ReadLockHold(const ReadLockHold&) = delete;
    ReadLockHold& operator=(const ReadLockHold&) = delete;

private:
    RWLock& m_lock;
};

class WriteLockHold {
public:
    explicit WriteLockHold(RWLock& lock)
        : m_lock(lock)
    {
        m_lock.writeLock(false);
    }
    ~WriteLockHold() { m_lock.writeUnlock(); }

    WriteLockHold(const WriteLockHold&) = delete;
    WriteLockHold& operator=(const WriteLockHold&) = delete;

private:
    RWLock& m_lock;
};

} // namespace orvel
