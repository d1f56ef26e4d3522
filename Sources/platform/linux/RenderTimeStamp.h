#pragma once

#include <cstdint>

namespace orvel {

// The time of the display refresh that a render tick draws for, published for the length
// of the tick (players pick the frame to show with it).
struct RenderTimeStamp {
    // `Timer::timeStamp()` seconds of the refresh this tick was paced for.
    double hostTime { 0.0 };
    // Seconds between two refreshes of the display.
    double refreshPeriod { 0.0 };
    // Refreshes since the render thread started, dropped ones included.
    int64_t refreshCount { 0 };
};

} // namespace orvel
