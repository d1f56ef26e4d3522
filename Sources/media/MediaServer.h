#pragma once

#include "core/RWLock.h"

#include <vector>

namespace orvel {

class MediaService;

// The one media server: the registry of the media services, in the order in which a file
// is offered to them. Its thread, media, memory budget and preview cache come with the
// media service core.
class MediaServer {
public:
    static void init();
    // Made on first use; never null.
    static MediaServer* server();
    // Deletes the server with its services; nothing when there is none.
    static void cleanup();

    // The server owns `service` from now on.
    void launchService(MediaService*);
    int serviceCount() const;
    MediaService* serviceAt(int index) const;

private:
    MediaServer() = default;
    ~MediaServer();

    mutable RWLock m_lock;
    std::vector<MediaService*> m_services;
};

} // namespace orvel
