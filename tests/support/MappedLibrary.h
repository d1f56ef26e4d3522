#pragma once

#include <fstream>
#include <string>

// Whether this process has mapped the shared library of that file name (a prefix of it, such
// as "libcurl.so"): loaded at its start or since.
inline bool libraryMapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + name) != std::string::npos)
            return true;
    return false;
}
