#include "platform/linux/FolderEventQueue.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orvel {

namespace {

// Entries of the folder itself, and the folder as an object. Writes to files inside are not
// changes of the folder.
constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t selfEvents = IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

bool isChangeOfTheFolder(const inotify_event& event)
{
    if (event.mask & entryEvents)
        return true;
    // With a name the event concerns an entry inside (for IN_ATTRIB: a file's attributes).
    return event.len == 0 && (event.mask & selfEvents);
}

int timeoutInMilliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    return int(std::min(std::ceil(seconds * 1000.0), 2147483647.0));
}

} // namespace

FolderEventQueue::FolderEventQueue()
{
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wakeEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

FolderEventQueue::~FolderEventQueue()
{
    // Closing the queue ends every watch.
    if (m_inotify >= 0)
        close(m_inotify);
    if (m_wakeEvent >= 0)
        close(m_wakeEvent);
}

int FolderEventQueue::watch(const std::string& path)
{
    if (m_inotify < 0 || path.empty())
        return -1;
    int token = inotify_add_watch(m_inotify, path.c_str(), entryEvents | selfEvents);
    if (token < 0)
        return -1;
    m_tokens.insert(token);
    // A token handed out again after the kernel ended it is a new watch.
    m_ended.erase(token);
    return token;
}

void FolderEventQueue::unwatch(int token)
{
    if (!m_tokens.erase(token))
        return;
    inotify_rm_watch(m_inotify, token);
    std::erase(m_changed, token);
}

FolderEventQueue::Change FolderEventQueue::waitForChange(double seconds)
{
    if (m_changed.empty() && m_inotify >= 0) {
        pollfd sources[2] = { { m_inotify, POLLIN, 0 }, { m_wakeEvent, POLLIN, 0 } };
        int count = m_wakeEvent >= 0 ? 2 : 1;
        int ready = poll(sources, nfds_t(count), timeoutInMilliseconds(seconds));
        if (ready > 0 && count == 2 && (sources[1].revents & POLLIN)) {
            uint64_t wakes;
            [[maybe_unused]] ssize_t taken = read(m_wakeEvent, &wakes, sizeof wakes);
        }
        if (ready > 0 && (sources[0].revents & POLLIN))
            readEvents();
    }
    Change change;
    if (m_changed.empty())
        return change;
    change.token = m_changed.front();
    m_changed.pop_front();
    change.ended = m_ended.erase(change.token) > 0;
    return change;
}

void FolderEventQueue::wake()
{
    if (m_wakeEvent < 0)
        return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_wakeEvent, &one, sizeof one);
}

void FolderEventQueue::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t length = read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto& event = *reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                noteAllChanged();
                continue;
            }
            if (!m_tokens.count(event.wd))
                continue;
            if (isChangeOfTheFolder(event))
                noteChanged(event.wd);
            if (event.mask & IN_IGNORED) {
                // The kernel has let the watch go: report it a last time, then forget it.
                noteChanged(event.wd);
                m_tokens.erase(event.wd);
                m_ended.insert(event.wd);
            }
        }
    }
}

void FolderEventQueue::noteChanged(int token)
{
    if (std::find(m_changed.begin(), m_changed.end(), token) == m_changed.end())
        m_changed.push_back(token);
}

void FolderEventQueue::noteAllChanged()
{
    for (int token : m_tokens)
        noteChanged(token);
}

} // namespace orvel
