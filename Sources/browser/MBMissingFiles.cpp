#include "browser/MBMissingFiles.h"

#include "core/Timer.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "ui/View.h"

#include <vector>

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
    stopThread();
    if (m_view)
        m_view->release();
}

bool MBMissingFiles::isMissing(int urlID)
{
    double now = Timer::timeStamp();
    bool missing = false;
    bool ask = false;
    m_lock.lock();
    auto found = m_answers.find(urlID);
    if (found != m_answers.end())
        missing = found->second.missing;
    if ((found == m_answers.end() || now - found->second.checkedAt >= m_recheckSeconds)
        && m_pending.insert(urlID).second)
        ask = true;
    m_lock.unlock();
    if (ask)
        m_wake.signal();
    return missing;
}

void MBMissingFiles::threadEntry()
{
    while (true) {
        m_wake.waitSignal();
        if (stopRequested())
            return;
        std::set<int> batch;
        m_lock.lock();
        batch = m_pending;
        m_lock.unlock();
        bool changed = false;
        for (int urlID : batch) {
            if (stopRequested())
                return;
            String path = pathOf(urlID);
            // An id the server no longer knows has nothing to show as missing.
            bool missing = !path.isEmpty() && !File::exists(onDisk(path));
            double now = Timer::timeStamp();
            m_lock.lock();
            auto found = m_answers.find(urlID);
            changed |= found == m_answers.end() ? missing : found->second.missing != missing;
            m_answers[urlID] = { missing, now };
            m_pending.erase(urlID);
            m_lock.unlock();
        }
        if (changed && m_view)
            m_view->refresh(false);
    }
}

size_t MBMissingFiles::pendingCount()
{
    m_lock.lock();
    size_t count = m_pending.size();
    m_lock.unlock();
    return count;
}

} // namespace orvel
