#pragma once

#include "Eventually.h"
#include "MediaTestSupport.h"
#include "core/Thread.h"
#include "media/MediaServiceThread.h"
#include "media/ThreadedMedia.h"
#include "media/ThreadedMediaService.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <string>

namespace orvel {

// A gate a load can wait at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard guard(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_open; });
    }
    bool someoneWaits()
    {
        std::lock_guard guard(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
    bool m_waiting { false };
};

class ScriptedService;

// How a media's loads go, chosen by the name of its file.
struct LoadScript {
    Gate* gate { nullptr };
    // Answer 1 (main thread, please) while on a pooled worker.
    bool wantsMainThread { false };
    // First a preview, then the full decode.
    bool twoStep { false };
    int memoryClass { 0 };
    // Run on the worker once the gate lets the load go on.
    std::function<void(Media&)> afterGate;
};

class ScriptedMedia : public ThreadedMedia {
public:
    ScriptedMedia(ScriptedService& owner, LoadScript script);
    ~ScriptedMedia() override;

    int load(bool previewOnly, bool onMainThread) override;
    int approximativeMemUsage() override { return m_script.memoryClass; }
    void purge() override { m_purged = true; }

private:
    ScriptedService& m_owner;
    LoadScript m_script;
    std::atomic<bool> m_purged { false };
};

// Takes the paths ending in ".img" and logs every load in order.
class ScriptedService : public ThreadedMediaService {
public:
    ScriptedService(bool launch, int pooledWorkers = 0)
        : ThreadedMediaService("ScriptedService", launch)
    {
        if (pooledWorkers > 0)
            launchThreads(pooledWorkers, true);
    }

    // The media the server still holds are not destroyed by it: they go with the service.
    ~ScriptedService() override
    {
        for (auto& [name, script] : scripts)
            if (script.gate)
                script.gate->open();
        deleteAllThreads();
        std::set<Media*> remaining;
        {
            std::lock_guard guard(mutex);
            remaining = alive;
        }
        for (Media* media : remaining)
            delete media;
    }

    ThreadedMedia* allocMediaForURL(String url) override
    {
        if (!url.endsWith(String(".img")))
            return nullptr;
        std::lock_guard guard(mutex);
        auto* media = new ScriptedMedia(*this, scripts[url.lastPathComponent().asCString()]);
        alive.insert(media);
        return media;
    }
    MediaType urlToType(String url) override
    {
        return url.endsWith(String(".img")) ? MediaTypeImage : MediaTypeUnknown;
    }

    std::vector<std::string> loads()
    {
        std::lock_guard guard(mutex);
        return log;
    }
    bool isAlive(Media* media)
    {
        std::lock_guard guard(mutex);
        return alive.count(media) != 0;
    }

    std::mutex mutex;
    std::map<std::string, LoadScript> scripts;
    std::vector<std::string> log;
    // Compared by address only: a media may be gone already.
    std::set<Media*> alive;
    // Fully loaded media destroyed before anyone purged them.
    int destroyedUnpurged { 0 };
};

inline ScriptedMedia::ScriptedMedia(ScriptedService& owner, LoadScript script)
    : m_owner(owner)
    , m_script(script)
{
}

inline ScriptedMedia::~ScriptedMedia()
{
    removeFromAllBroadcasters();
    std::lock_guard guard(m_owner.mutex);
    m_owner.alive.erase(static_cast<Media*>(this));
    if (loadState == MediaLoaded && !m_purged)
        ++m_owner.destroyedUnpurged;
}

inline int ScriptedMedia::load(bool previewOnly, bool onMainThread)
{
    {
        std::lock_guard guard(m_owner.mutex);
        std::string entry = url.lastPathComponent().asCString();
        if (previewOnly)
            entry += " preview";
        if (onMainThread)
            entry += " main";
        m_owner.log.push_back(entry);
    }
    if (m_script.gate)
        m_script.gate->wait();
    if (m_script.afterGate)
        m_script.afterGate(*this);
    reloadRequested = false;
    if (m_script.wantsMainThread && !onMainThread)
        return 1;
    if (m_script.twoStep && loadState == MediaNotLoaded) {
        loadState = MediaPreviewOnlyLoaded;
        return 0;
    }
    loadState = MediaLoaded;
    return 0;
}

} // namespace orvel
