#include "media/MediaServer.h"

#include "media/MediaService.h"

#include <atomic>
#include <mutex>

namespace orvel {

namespace {

std::atomic<MediaServer*> theServer { nullptr };

std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void MediaServer::init() { server(); }

MediaServer* MediaServer::server()
{
    if (MediaServer* existing = theServer.load())
        return existing;
    std::lock_guard locker(classLock());
    if (!theServer.load())
        theServer = new MediaServer;
    return theServer.load();
}

void MediaServer::cleanup()
{
    std::lock_guard locker(classLock());
    delete theServer.exchange(nullptr);
}

MediaServer::~MediaServer()
{
    for (MediaService* service : m_services)
        delete service;
}

void MediaServer::launchService(MediaService* service)
{
    if (!service)
        return;
    m_lock.writeLock();
    m_services.push_back(service);
    m_lock.writeUnlock();
}

int MediaServer::serviceCount() const
{
    m_lock.lock();
    int count = int(m_services.size());
    m_lock.unlock();
    return count;
}

MediaService* MediaServer::serviceAt(int index) const
{
    m_lock.lock();
    MediaService* service = index >= 0 && index < int(m_services.size()) ? m_services[size_t(index)] : nullptr;
    m_lock.unlock();
    return service;
}

} // namespace orvel
