#pragma once

#include "core/String.h"

#include <cstdint>
#include <ctime>

namespace orvel {

// What a look at a file tells of the date it gives, kept to the second: the date is "racy"
// when the look came in the second of the file's last change, or before it by the clock, as
// another change within that second, to the same size, would leave date and size as they
// were. Such a look keeps the exact time of the change (st_mtim). Once the second is over, a
// look that finds the same exact time and size settles the date: any later change falls in a
// later second. The clock is the file system's own (CLOCK_REALTIME_COARSE, which the kernel
// stamps files with, or a little behind the stamps it gives).
class RacyFileTime {
public:
    // No look at the file: a record read back from a store.
    RacyFileTime() = default;
    // A look just taken at a file changed at `modified`.
    static RacyFileTime ofLook(const timespec& modified);

    bool isLooked() const { return m_looked; }
    bool isRacy() const { return m_racy; }
    // The clock has left the change's second.
    bool secondIsOver() const;
    // The change's second is more than a second ahead of the clock (a clock set back, a file
    // dated ahead): no wait is made for it. The next second may be a stamp a tick ahead.
    bool isFarAhead() const;
    // Returns once the second is over; at once when it is far ahead.
    void waitForItsSecondToEnd() const;

    // What a look at the file now tells against this look and the size it gave.
    enum class Now { Unchanged, Changed, OutOfReach };
    Now lookAgain(const String& path, long long size) const;

    bool operator==(const RacyFileTime&) const;

private:
    // Every catalogue item keeps one: the change's time in 16 bytes, flags included.
    int64_t m_seconds { 0 };
    int32_t m_nanoseconds { 0 };
    bool m_looked { false };
    bool m_racy { false };
};

} // namespace orvel
