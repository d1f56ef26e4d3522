#pragma once

#include "media/MediaTestSupport.h"

#include <mutex>
#include <vector>

namespace orvel {

// A service whose worker still uses the media it is given back: they are destroyed only once
// it lets them go.
class BusyService : public ExtensionService {
public:
    using ExtensionService::ExtensionService;
    ~BusyService() override { letGo(); }
    void releaseMedia(Media* media) override
    {
        std::lock_guard guard(m_lock);
        m_held.push_back(media);
    }
    void letGo()
    {
        std::vector<Media*> held;
        {
            std::lock_guard guard(m_lock);
            held.swap(m_held);
        }
        for (Media* media : held)
            ExtensionService::releaseMedia(media);
    }

private:
    std::mutex m_lock;
    std::vector<Media*> m_held;
};

} // namespace orvel
