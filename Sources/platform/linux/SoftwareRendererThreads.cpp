/*
 * Clamps the core count to 1 through 4 and passes it to Mesa through the environment: 16 cores
 * give 4, a count of 0 gives 1.
 */
#include "platform/linux/SoftwareRendererThreads.h"

#include "platform/linux/SystemInfo.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace orvel {

int softwareRendererThreads(int cores)
{
    return std::clamp(cores, 1, softwareRendererThreadCap);
}

void limitSoftwareRendererThreads()
{
    std::string count = std::to_string(softwareRendererThreads(sysNProcessors()));
    // A value the user set stays.
    setenv("LP_NUM_THREADS", count.c_str(), 0);
}

} // namespace orvel
