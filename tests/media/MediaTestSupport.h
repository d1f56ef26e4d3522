#pragma once

#include "media/Media.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvel {

// A service that takes the paths ending in its extension.
class ExtensionService : public MediaService {
public:
    ExtensionService(const char* name, const char* extension, MediaType type)
        : MediaService(name)
        , m_extension(extension)
        , m_type(type)
    {
    }

    // The server parks media and leaves the ones it still holds at its end: the service that
    // made them deletes them with itself, so that the tests end without leaks.
    ~ExtensionService() override
    {
        for (Media* media : m_made)
            delete media;
    }

    bool takes(const String& url) const { return url.endsWith(String(m_extension.c_str())); }

    Media* initMedia(String url, int flags) override
    {
        ++offered;
        if (!takes(url))
            return nullptr;
        auto* media = new Media;
        media->url = url;
        media->requestFlags = flags;
        std::lock_guard guard(m_madeLock);
        m_made.insert(media);
        return media;
    }
    MediaType urlToType(String url) override { return takes(url) ? m_type : MediaTypeUnknown; }
    void recheckMedia(Media*) override { ++rechecks; }
    void releaseMedia(Media* media) override
    {
        {
            std::lock_guard guard(m_madeLock);
            m_made.erase(media);
        }
        delete media;
    }
    bool saveCanvas(Canvas*, String, String, float, String*) override
    {
        ++saves;
        return savesCanvases;
    }
    void mediaOutputListForType(MediaType type, std::set<String, StringLess>& formats) override
    {
        if (type == m_type)
            formats.insert(String(m_extension.c_str()));
    }

    std::atomic<int> offered { 0 };
    std::atomic<int> rechecks { 0 };
    int saves { 0 };
    bool savesCanvases { false };

private:
    std::string m_extension;
    MediaType m_type;
    std::mutex m_madeLock;
    std::set<Media*> m_made;
};

// The services a fixture handed to its server, which deletes them with itself.
inline std::set<const MediaService*>& servicesHandedToServer()
{
    static std::set<const MediaService*> handed;
    return handed;
}

// Each test gets a server of its own, with these services registered in this order.
class MediaServerFixture {
public:
    explicit MediaServerFixture(std::vector<MediaService*> services)
    {
        MediaServer::cleanup();
        for (MediaService* service : services) {
            servicesHandedToServer().insert(service);
            MediaServer::server()->launchService(service);
        }
    }
    ~MediaServerFixture() { MediaServer::cleanup(); }
    MediaServer* operator->() const { return MediaServer::server(); }
};

} // namespace orvel
