#pragma once

#include "core/Thread.h"

#include <functional>

namespace orvel {

// Polls until the condition holds or about `seconds` have passed.
inline bool eventually(const std::function<bool()>& condition, double seconds = 5.0)
{
    for (int i = 0; i < int(seconds / 0.005); ++i) {
        if (condition())
            return true;
        Thread::sleep(0.005);
    }
    return condition();
}

} // namespace orvel
