/*
 * Reads the system's monotonic clocks as seconds in one double, so that setting the wall clock
 * does not move a stamp.
 */
#include "core/Timer.h"

#include <ctime>

namespace orvel {

double Timer::timeStamp()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Timer::coarseTimeStamp()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace orvel
