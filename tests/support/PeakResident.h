#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The most memory this process has held, from /proc; -1 when it cannot be read.
inline int64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) << 10;
    return -1;
}
