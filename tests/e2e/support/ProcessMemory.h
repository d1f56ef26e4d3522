#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace e2e {

// A process's memory as /proc/<pid>/status tells it, in kilobytes: its resident set now and
// the highest it reached.
struct ProcessMemory {
    long residentKB { 0 };
    long peakResidentKB { 0 };

    static ProcessMemory of(pid_t);
    // The peak once it has stood still for three seconds: all that a step just begun takes.
    static long settledPeakKB(pid_t);
    // "412 MB (peak 530 MB)".
    std::string text() const;
};

// A folder of `count` JPEGs of 640x480 noise: a few pictures made by ImageMagick, hard-linked
// to the other names, so that thousands cost little disk and little time.
void makeManyPictures(const std::filesystem::path& folder, int count);

} // namespace e2e
