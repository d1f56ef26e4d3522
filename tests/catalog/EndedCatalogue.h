#pragma once

#include "catalog/MediaBrowserLibrary.h"
#include "core/Object.h"

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>

namespace orvel {

// Counts the catalogues made here. As the first base it is destroyed last, so the count drops
// once the whole catalogue, bases included, is gone.
class EndedCatalogueCount {
protected:
    EndedCatalogueCount()
    {
        std::lock_guard guard(aliveLock());
        ++alive();
    }
    ~EndedCatalogueCount()
    {
        std::lock_guard guard(aliveLock());
        --alive();
        aliveChanged().notify_all();
    }

    static std::mutex& aliveLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::condition_variable& aliveChanged()
    {
        static std::condition_variable signal;
        return signal;
    }
    static int& alive()
    {
        static int count = 0;
        return count;
    }
};

// A catalogue whose deletion can be waited for. The deletion thread runs a released
// catalogue's last steps, which still reach the media server and the periodical registry: a
// test that ends its media server, or the process, waits for them first.
class EndedCatalogue : private EndedCatalogueCount, public MediaBrowserLibrary {
public:
    // Named and retained once.
    static EndedCatalogue* make(const char* name)
    {
        auto* catalogue = new EndedCatalogue;
        catalogue->setName(String(name));
        catalogue->retain();
        return catalogue;
    }

    // Ends and releases the catalogues, then waits at most 5 s until no catalogue made here
    // is left.
    static bool endAndWait(std::initializer_list<MediaBrowserLibrary*> catalogues)
    {
        for (MediaBrowserLibrary* catalogue : catalogues) {
            catalogue->terminate();
            catalogue->release();
        }
        Object::flushPool();
        std::unique_lock guard(aliveLock());
        return aliveChanged().wait_for(guard, std::chrono::seconds(5), [] { return alive() == 0; });
    }
};

} // namespace orvel
