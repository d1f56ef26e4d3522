#pragma once

#include "core/Lock.h"
#include "core/Object.h"
#include "core/RunLoopAction.h"
#include "core/ThreadedRunLoop.h"
#include "render/CacheClock.h"
#include "render/Canvas.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace orvel {

// The shared machinery of the caption and the pattern cache: canvases by key, each with one
// reference held by the cache, and a run-loop thread of its own that purges them.
template<typename Key>
class CanvasCache {
public:
    // An entry nobody asked for during this long, and nobody else holds, is dropped.
    static constexpr double maxIdleSeconds = 5.0;

    struct Entry {
        Canvas* canvas { nullptr };
        double lastUse { 0.0 };
        // What the caption measured (the caller's text width); 0 for patterns.
        int32_t textWidth { 0 };
    };

    bool isReady() const { return m_ready.load(std::memory_order_acquire); }

    void start(RunLoopAction& check)
    {
        std::lock_guard guard(m_stateMutex);
        if (m_runLoop)
            return;
        m_runLoop = new ThreadedRunLoop(true);
        m_runLoop->attachAction(&check);
        m_ready.store(true, std::memory_order_release);
    }

    // The entries stay, with their canvases.
    void stop()
    {
        std::lock_guard guard(m_stateMutex);
        if (!m_runLoop)
            return;
        m_ready.store(false, std::memory_order_release);
        deleteObject(m_runLoop);
        m_runLoop = nullptr;
    }

    // The canvas of a key, retained for the caller, with its use stamped; null when missing.
    // Under the lock.
    Canvas* retainedCanvas(const Key& key, int32_t* textWidth)
    {
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            return nullptr;
        found->second.lastUse = clock.now();
        if (textWidth)
            *textWidth = found->second.textWidth;
        found->second.canvas->retain();
        return found->second.canvas;
    }

    // Takes a second reference of a caller's new canvas for the cache. Under the lock.
    void insert(Key key, Canvas* canvas, int32_t textWidth)
    {
        canvas->retain();
        m_entries.emplace(std::move(key), Entry { canvas, clock.now(), textWidth });
    }

    void purge()
    {
        double now = clock.now();
        std::lock_guard guard(lock);
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            const Entry& cached = entry->second;
            // A canvas a caller still holds survives however old its entry is.
            if (now - cached.lastUse > maxIdleSeconds && cached.canvas->retainCount() == 1) {
                cached.canvas->release();
                entry = m_entries.erase(entry);
            } else {
                ++entry;
            }
        }
    }

    int count()
    {
        std::lock_guard guard(lock);
        return int(m_entries.size());
    }

    // Serialises lookups, the rendering of new entries and the purge.
    Lock lock;
    CacheClock clock;

private:
    std::map<Key, Entry> m_entries;
    std::mutex m_stateMutex;
    ThreadedRunLoop* m_runLoop { nullptr };
    std::atomic<bool> m_ready { false };
};

} // namespace orvel
