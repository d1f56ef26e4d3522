#include "catalog/DirectoryWatcher.h"

#include "core/FileSystemPath.h"
#include "core/Message.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "platform/linux/FolderEventQueue.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

std::atomic<DirectoryWatcher*> gWatcher { nullptr };

constexpr double longestWait = 1.0;
// Between passes: at most about ten reports a second reach the catalogues.
constexpr double pause = 0.1;

} // namespace

void DirectoryWatcher::init()
{
    if (!gWatcher.load())
        gWatcher.store(new DirectoryWatcher);
}

void DirectoryWatcher::cleanup()
{
    if (DirectoryWatcher* watcher = gWatcher.exchange(nullptr))
        deleteObject(watcher);
}

DirectoryWatcher* DirectoryWatcher::mainWatcher() { return gWatcher.load(); }

DirectoryWatcher::DirectoryWatcher()
    : m_events(new FolderEventQueue)
{
    startThread();
}

DirectoryWatcher::~DirectoryWatcher()
{
    // The thread uses the event queue until it has left its body.
    stopThread();
    delete m_events;
}

void DirectoryWatcher::addPath(String path) { queueRequest(true, path); }

void DirectoryWatcher::removePath(String path) { queueRequest(false, path); }

void DirectoryWatcher::queueRequest(bool add, String path)
{
    {
        std::lock_guard guard(m_requestLock);
        m_requests.emplace_back(add, path);
    }
    // Cuts the current wait short, so that the request is applied soon.
    m_events->wake();
}

void DirectoryWatcher::reportAgainAfter(String path, double seconds)
{
    if (path.isEmpty())
        return;
    double due = Timer::timeStamp() + std::max(seconds, 0.0);
    {
        std::lock_guard guard(m_requestLock);
        auto [entry, added] = m_dueReports.try_emplace(path, due);
        if (!added)
            entry->second = std::min(entry->second, due);
    }
    m_events->wake();
}

void DirectoryWatcher::wakeForStop()
{
    m_events->wake();
    Broadcaster::wakeForStop();
}

void DirectoryWatcher::threadEntry()
{
    // Without a kernel queue nothing is ever watched; requests stay queued.
    if (!m_events->isOpen())
        return;
    WatchedFolders watched;
    while (!stopRequested()) {
        applyRequests(watched);
        reportChange(watched);
        reportDue();
        dispatch();
        m_passes.fetch_add(1, std::memory_order_acq_rel);
        if (!stopRequested())
            Thread::sleep(pause);
    }
}

void DirectoryWatcher::applyRequests(WatchedFolders& watched)
{
    std::vector<std::pair<bool, String>> requests;
    {
        std::lock_guard guard(m_requestLock);
        requests.swap(m_requests);
    }
    for (auto& [add, path] : requests) {
        if (path.isEmpty())
            continue;
        if (add)
            watch(watched, path);
        else
            unwatch(watched, path);
    }
}

void DirectoryWatcher::watch(WatchedFolders& watched, const String& path)
{
    if (watched.count(path))
        return;
    // A folder that can't be watched now is tried again at the next request for it.
    int token = m_events->watch(stringToPOSIX(path));
    if (token >= 0)
        watched[path] = token;
}

void DirectoryWatcher::unwatch(WatchedFolders& watched, const String& path)
{
    auto found = watched.find(path);
    if (found == watched.end())
        return;
    int token = found->second;
    watched.erase(found);
    // Two texts of one folder (with and without a final "/") share the kernel's watch.
    for (auto& [otherPath, otherToken] : watched)
        if (otherToken == token)
            return;
    m_events->unwatch(token);
}

void DirectoryWatcher::reportChange(WatchedFolders& watched)
{
    FolderEventQueue::Change change = m_events->waitForChange(waitBeforeNextDue());
    if (change.token < 0)
        return;
    for (auto entry = watched.begin(); entry != watched.end();) {
        if (entry->second != change.token) {
            ++entry;
            continue;
        }
        broadcast(new Message(folderChangedMessage, new String(entry->first)));
        // A folder deleted and made again under its path is watched at the next request.
        entry = change.ended ? watched.erase(entry) : std::next(entry);
    }
}

double DirectoryWatcher::waitBeforeNextDue()
{
    std::lock_guard guard(m_requestLock);
    double wait = longestWait;
    double now = Timer::timeStamp();
    for (auto& [path, due] : m_dueReports)
        wait = std::min(wait, std::max(due - now, 0.0));
    return wait;
}

void DirectoryWatcher::reportDue()
{
    std::vector<String> due;
    {
        std::lock_guard guard(m_requestLock);
        double now = Timer::timeStamp();
        for (auto entry = m_dueReports.begin(); entry != m_dueReports.end();) {
            if (entry->second > now) {
                ++entry;
                continue;
            }
            due.push_back(entry->first);
            entry = m_dueReports.erase(entry);
        }
    }
    for (const String& path : due)
        broadcast(new Message(folderChangedMessage, new String(path)));
}

} // namespace orvel
