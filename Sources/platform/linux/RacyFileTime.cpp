#include "platform/linux/RacyFileTime.h"

#include "core/FileSystemPath.h"
#include "core/Thread.h"

#include <algorithm>
#include <sys/stat.h>

namespace orvel {

namespace {

// The clock the kernel stamps files with: its last tick, never ahead of the stamps it gives.
time_t fileSystemSecond()
{
    timespec now { };
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec;
}

double secondsUntil(time_t second)
{
    timespec now { };
    clock_gettime(CLOCK_REALTIME, &now);
    return double(second - now.tv_sec) - double(now.tv_nsec) * 1e-9;
}

// The coarse clock follows the precise one within a tick (1/100 s at most).
constexpr double tick = 0.01;

} // namespace

RacyFileTime RacyFileTime::ofLook(const timespec& modified)
{
    RacyFileTime look;
    look.m_seconds = modified.tv_sec;
    look.m_nanoseconds = int32_t(modified.tv_nsec);
    look.m_looked = true;
    // The clock is read after the look: a change after it is stamped this second or later.
    look.m_racy = modified.tv_sec >= fileSystemSecond();
    return look;
}

bool RacyFileTime::secondIsOver() const { return fileSystemSecond() > m_seconds; }

bool RacyFileTime::isFarAhead() const { return m_seconds > fileSystemSecond() + 1; }

void RacyFileTime::waitForItsSecondToEnd() const
{
    while (!secondIsOver() && !isFarAhead())
        Thread::sleep(std::max(secondsUntil(time_t(m_seconds + 1)), 0.0) + tick);
}

RacyFileTime::Now RacyFileTime::lookAgain(const String& path, long long size) const
{
    struct stat status;
    if (stat(stringToPOSIX(path).c_str(), &status) != 0)
        return Now::OutOfReach;
    bool same = status.st_mtim.tv_sec == m_seconds && status.st_mtim.tv_nsec == m_nanoseconds
        && status.st_size == size;
    return same ? Now::Unchanged : Now::Changed;
}

bool RacyFileTime::operator==(const RacyFileTime& other) const
{
    return m_looked == other.m_looked && m_racy == other.m_racy && m_seconds == other.m_seconds
        && m_nanoseconds == other.m_nanoseconds;
}

} // namespace orvel
