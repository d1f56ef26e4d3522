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
    look.m_modified = modified;
    look.m_looked = true;
    // The clock is read after the look: a change after it is stamped this second or later.
    look.m_racy = modified.tv_sec >= fileSystemSecond();
    return look;
}

bool RacyFileTime::secondIsOver() const { return fileSystemSecond() > m_modified.tv_sec; }

bool RacyFileTime::isFarAhead() const { return m_modified.tv_sec > fileSystemSecond() + 1; }

void RacyFileTime::waitForItsSecondToEnd() const
{
    while (!secondIsOver() && !isFarAhead())
        Thread::sleep(std::max(secondsUntil(m_modified.tv_sec + 1), 0.0) + tick);
}

RacyFileTime::Now RacyFileTime::lookAgain(const String& path, long long size) const
{
    struct stat status;
    if (stat(stringToPOSIX(path).c_str(), &status) != 0)
        return Now::OutOfReach;
    bool same = status.st_mtim.tv_sec == m_modified.tv_sec && status.st_mtim.tv_nsec == m_modified.tv_nsec
        && status.st_size == size;
    return same ? Now::Unchanged : Now::Changed;
}

bool RacyFileTime::operator==(const RacyFileTime& other) const
{
    return m_looked == other.m_looked && m_racy == other.m_racy && m_modified.tv_sec == other.m_modified.tv_sec
        && m_modified.tv_nsec == other.m_modified.tv_nsec;
}

} // namespace orvel
