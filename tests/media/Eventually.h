#pragma once

#include "core/Thread.h"

#include <functional>

namespace orvel {

// Polls until the condition holds or about five seconds have passed.
inline bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        Thread::sleep(0.005);
    }
    return condition();
}

} // namespace orvel
