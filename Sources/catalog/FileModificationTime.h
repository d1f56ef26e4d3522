#pragma once

#include "core/String.h"

#include <ctime>

namespace orvel {

// When a file was last written, as the system keeps it: seconds since 1970 in UTC with their
// nanoseconds, so that two files are told apart across a change of local time and within one
// second.
class FileModificationTime {
public:
    // Unknown when the path names nothing.
    explicit FileModificationTime(const String& path);

    bool isKnown() const { return m_known; }
    // False when either time is unknown.
    bool isLaterThan(const FileModificationTime& other) const;
    // The time in local time for the user, as "28 December 2026 at 15:40"; empty when unknown.
    String localText() const;

private:
    timespec m_time { };
    bool m_known { false };
};

} // namespace orvel
