#pragma once

#include "core/Lock.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "core/ThreadObject.h"
#include "media/MediaType.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace orvel {

class Canvas;
class Media;
class MediaChangeListener;
class MediaPreviewCache;
class MediaService;

// The one object through which the program reaches media files. It names every path by a URL
// id (from 1, one per distinct path, compared code unit by code unit, valid for one run),
// offers each path to the registered services in order, keeps every media it made in a map by
// id, owns the services and the preview cache, and fans media changes out to global listeners.
//
// Lock order: `lock`, then `urlMapLock`, a media's own locks and the services' locks; the
// services are called with `lock` held (reading for urlToType and prepareMedia, writing for
// initMedia, recheckMedia and releaseMedia).
class MediaServer : public ThreadObject {
public:
    static void init();
    // Made on first use.
    static MediaServer* server();
    // Deletes the server with its services and preview cache; nothing when there is none.
    static void cleanup();

    // Replaces the preview cache by one opened on `folder` with the base file name.
    virtual bool initPreviewCache(String folder, String baseName);
    // The media of an id, made when needed, with one count for the caller (given back with
    // Media::release); null when no service takes the path, or for a lookup-only request of
    // an id without media.
    virtual Media* getMedia(int urlID, int flags);
    virtual Media* getMedia(String url, int flags);
    // Where Media::release ends: the media stays parked in the map at a count of 0.
    virtual void releaseMedia(Media*);
    // The id of a path, handed out on first sight. With `preLocked` the caller holds
    // urlMapLock for writing through urlToIDPreLock.
    virtual int urlToIDRef(String& url, bool preLocked);
    virtual int urlToID(String url, bool preLocked);
    // Empty for an id never handed out.
    virtual String IDtoUrl(int urlID);
    // For naming many paths in a row under one lock.
    virtual void urlToIDPreLock();
    virtual void urlToIDPreUnlock();
    // Empty the set, then let every service add what it writes (or converts to).
    virtual void mediaOutputListForType(MediaType, std::set<String, StringLess>& formats);
    virtual void mediaConvertListForType(MediaType, std::set<String, StringLess>& formats);
    // True at the first service that saves it.
    virtual bool saveCanvas(Canvas*, String path, String format, float quality);
    virtual MediaService* findServiceForMovieExport(String format);
    virtual MediaService* findServiceForMovieConvert(String from, String to);
    // The server owns the service from now on; the order of registration decides which
    // service gets a path.
    virtual void launchService(MediaService*);
    virtual MediaPreviewCache* previewCache();
    // The first answer other than MediaTypeUnknown; creates no media.
    virtual MediaType urlToType(String url);
    // Adding a listener twice keeps one entry.
    virtual void registerChangeListener(MediaChangeListener*);
    virtual void unregisterChangeListener(MediaChangeListener*);
    virtual void waitRelaxedModeApplied();
    virtual MediaService* findServiceByName(String name);
    // The first canvas a service makes of the file; the caller owns it.
    virtual Canvas* createCanvasFromURL(String url);
    // Tells the global listeners; the end of Media::broadcastChange.
    virtual void mediaChanged(Media*);

    int serviceCount() const { return int(m_services.size()); }
    // The media of an id without touching its count or the services; for checking.
    Media* parkedMedia(int urlID);

    // Held for reading to look at the media map and the registry, for writing to change them
    // and to change a media's load state or request flags from outside its service.
    static RWLock lock;
    // Guards the two URL maps and the id counter.
    static RWLock urlMapLock;

    // The ids the preview grid drew in its last frame, under displayedLock.
    Lock displayedLock;
    std::set<int> displayedURLIDs;
    // 100 times the preference "MediaServerMemoryUsage".
    double memoryUsagePercent { 60.0 };

protected:
    void threadEntry() override;
    void wakeForStop() override;

private:
    MediaServer();
    ~MediaServer() override;

    // The services a path is offered to: an image sequence only to its own service.
    std::vector<MediaService*> candidateServices(const String& url) const;
    Media* createMedia(int urlID, int flags);
    void serveExistingMedia(Media*, int flags);
    void reconnectOfflineMedia(Media*, int flags);

    RWLock m_listenersLock;
    std::set<MediaChangeListener*> m_changeListeners;
    std::map<int, Media*> m_mediaByID;
    std::map<String, int, StringLess> m_urlToID;
    std::map<int, String> m_idToURL;
    std::vector<MediaService*> m_services;
    MediaPreviewCache* m_previewCache { nullptr };

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};

} // namespace orvel
