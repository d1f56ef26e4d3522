/*
 * Answers from memory whether a file is gone while a background thread does the looking. Asking
 * records the time and, when the answer is absent or old, queues the id in m_pending and wakes the
 * thread. The thread collects the due ids under m_mutex, looks at the disk without it, then locks
 * again to store each answer. A batch that changed an answer ends in one redraw of the view.
 */
#include "browser/MBMissingFiles.h"

#include "core/Timer.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "ui/View.h"

#include <algorithm>
#include <chrono>

namespace orvel {

namespace {

// An image sequence's item names its folder.
String onDisk(String path)
{
    path.replace(String("/(* IMAGE SEQUENCE)"), String());
    return path;
}

String serverPath(int urlID)
{
    MediaServer* server = MediaServer::server();
    return server ? server->IDtoUrl(urlID) : String();
}

} // namespace

MBMissingFiles::MBMissingFiles(View* view, double recheckSeconds)
    : ThreadObject(false)
    , pathOf(serverPath)
    , m_view(view)
    , m_recheckSeconds(recheckSeconds)
{
    if (m_view)
        m_view->retain();
    startThread();
}

MBMissingFiles::~MBMissingFiles()
{
    // The thread calls refresh on m_view, so it has to be gone before the reference is dropped.
    stopThread();
    if (m_view)
        m_view->release();
}

bool MBMissingFiles::isMissing(int urlID)
{
    double now = Timer::timeStamp();
    std::lock_guard hold(m_mutex);
    Answer& answer = m_answers[urlID];
    answer.askedAt = now;
    // With a recheck time of 2, an answer checked at 10 is left alone at 11 and queued at 12, the
    // old value still being returned. The insert fails for an id already waiting, so repeated
    // drawing does not wake the thread again.
    if ((answer.checkedAt == 0 || now - answer.checkedAt >= m_recheckSeconds) && m_pending.insert(urlID).second) {
        m_woken = true;
        m_wake.notify_one();
    }
    return answer.missing;
}

void MBMissingFiles::wakeForStop()
{
    std::lock_guard hold(m_mutex);
    m_woken = true;
    m_wake.notify_one();
}

std::set<int> MBMissingFiles::dueNoLock(double now)
{
    std::set<int> due = m_pending;
    for (auto answer = m_answers.begin(); answer != m_answers.end();) {
        // A file last asked for at 100 is dropped by a pass at 131 unless it is waiting; asked for
        // again, it starts as not missing.
        if (now - answer->second.askedAt > forgetSeconds && !m_pending.count(answer->first)) {
            answer = m_answers.erase(answer);
            continue;
        }
        if (answer->second.checkedAt != 0 && now - answer->second.checkedAt >= m_recheckSeconds)
            due.insert(answer->first);
        ++answer;
    }
    return due;
}

void MBMissingFiles::threadEntry()
{
    // A recheck time of 0 (tests) still leaves the thread a moment between passes.
    auto interval = std::chrono::duration<double>(std::max(m_recheckSeconds, 0.05));
    while (true) {
        std::set<int> batch;
        {
            std::unique_lock hold(m_mutex);
            // m_woken is set under the same mutex, so a wake sent while the thread is at the disk
            // is not lost. A timeout also leads to a pass, which finds the answers that have grown
            // old.
            m_wake.wait_for(hold, interval, [this] { return m_woken || stopRequested(); });
            if (stopRequested())
                return;
            m_woken = false;
            batch = dueNoLock(Timer::timeStamp());
        }
        bool changed = false;
        for (int urlID : batch) {
            if (stopRequested())
                return;
            String path = pathOf(urlID);
            // An id the server no longer knows has nothing to show as missing.
            bool missing = !path.isEmpty() && !File::exists(onDisk(path));
            std::lock_guard hold(m_mutex);
            Answer& answer = m_answers[urlID];
            changed |= answer.missing != missing;
            answer.missing = missing;
            answer.checkedAt = Timer::timeStamp();
            m_pending.erase(urlID);
        }
        if (changed && m_view)
            m_view->refresh(false);
    }
}

size_t MBMissingFiles::pendingCount()
{
    std::lock_guard hold(m_mutex);
    return m_pending.size();
}

} // namespace orvel
