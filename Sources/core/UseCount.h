#pragma once

#include "core/Lock.h"

namespace orvel {

// Counts the threads that found an object through another object's list and are still
// calling into it, so that the object's destructor can wait until they have left instead
// of freeing what they are using.
class UseCount {
public:
    UseCount() = default;
    UseCount(const UseCount&) = delete;
    UseCount& operator=(const UseCount&) = delete;

    void enter();
    void leave();
    // Returns once every `enter()` has been matched by a `leave()`.
    void waitUntilUnused();

private:
    Lock m_lock;
    int m_count { 0 };
};

} // namespace orvel
