#pragma once

#include "core/String.h"

namespace orvel {

// An exclusive advisory lock on a file, held by this object and given back when it goes (or
// when the process ends, however it ends). Another holder, in this process or another,
// cannot take it meanwhile.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file, made when missing, and takes the lock without waiting; false when
    // another holder has it or the file cannot be opened.
    bool tryLock(const String& path);
    void unlock();
    bool isLocked() const { return m_descriptor >= 0; }

private:
    int m_descriptor { -1 };
};

} // namespace orvel
