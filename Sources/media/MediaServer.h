#pragma once

#include "core/Lock.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "core/ThreadObject.h"
#include "media/HeapTrimSchedule.h"
#include "media/MemoryBudget.h"
#include "media/MediaType.h"
#include "media/MediaURLTable.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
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
    // The server when one exists; never makes one (for code that may run during its end).
    static MediaServer* existingServer();
    // Deletes the server with its services and preview cache; nothing when there is none.
    static void cleanup();

    // Replaces the preview cache by one opened on `folder` with the base file name.
    virtual bool initPreviewCache(String folder, String baseName);
    // The media of an id, made when needed, with one count for the caller (given back with
    // Media::release); null when no service takes the path, or for a lookup-only request of
    // an id without media.
    virtual Media* getMedia(int urlID, int flags);
    virtual Media* getMedia(String url, int flags);
    // Sends the media of an id back to its service to load again; with `checkPreview` only
    // when its stored preview no longer matches the file; with `create` it makes the media
    // when there is none. Whether the load was asked for: not for an id no service takes, nor
    // for a preview still matching.
    virtual bool reloadMedia(int urlID, bool checkPreview, bool create);
    // Bracket the move or rename of a file on disk. From the start to the end the caller
    // holds the server lock for writing, so no other thread gets a media meanwhile; once
    // moved, the id names the new path and the media and its stored preview follow it. The
    // start gives back the path's unheld media first: false, with nothing held and no end to
    // call, when they were not destroyed within `mediaReleaseSeconds` (a worker still uses
    // the file), which must then not move.
    virtual bool startMovingMediaPath(int urlID, String oldPath, String newPath);
    virtual void endMovingMediaPath(int urlID, String oldPath, String newPath, bool moved);
    // Where Media::release ends: the media stays parked in the map at a count of 0.
    virtual void releaseMedia(Media*);
    // The id of a path, handed out on first sight. With `preLocked` the caller holds
    // urlMapLock for writing through urlToIDPreLock.
    virtual int urlToIDRef(String& url, bool preLocked);
    // The same, for a path the caller holds and does not copy.
    int urlToIDOf(const String& url, bool preLocked);
    virtual int urlToID(String url, bool preLocked);
    // The server's copy of the path (MediaURLTable::keptPath), which lasts as long as the
    // process, and its id, handed out as urlToIDOf does; null where no copy of it could be had
    // (an id of another server's in its way).
    const void* keptURL(UnitSpan url, int& urlID);
    // Empty for an id never handed out.
    virtual String IDtoUrl(int urlID);
    // For naming many paths in a row under one lock.
    virtual void urlToIDPreLock();
    virtual void urlToIDPreUnlock();
    // urlToIDOf of each path, in order, into `ids`, under urlToIDPreLock: the lookups overlap.
    // The units must stay put during the call. `hashes` is empty or holds each path's
    // `urlHash`, made ahead (on the threads that read the paths, say). With `kept`, each path's
    // copy as keptURL gives it.
    void urlsToIDsPreLocked(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes,
        std::vector<int>& ids, std::vector<const void*>* kept = nullptr);
    // The id of each path that has one, 0 for the others, into `ids`, under a read lock of
    // urlMapLock (so threads may look up at once), each path hashed by `urlHash` ahead or here.
    // With `kept`, each known path's copy as keptURL gives it.
    void knownURLIDs(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes, std::vector<int>& ids,
        std::vector<const void*>* kept = nullptr);
    static uint32_t urlHash(UnitSpan path);
    // Room for `count` paths in all, asked for under urlToIDPreLock before naming many: paths
    // met before need none.
    void reserveURLs(int count);
    // Empty the set, then let every service add what it writes (or converts to).
    virtual void mediaOutputListForType(MediaType, std::set<String, StringLess>& formats);
    virtual void mediaConvertListForType(MediaType, std::set<String, StringLess>& formats);
    // True at the first service that saves it.
    // The first service that writes the format; the last refusal's reason in `problem`.
    virtual bool saveCanvas(Canvas*, String path, String format, float quality, String* problem = nullptr);
    virtual MediaService* findServiceForMovieExport(String format);
    virtual MediaService* findServiceForMovieConvert(String from, String to);
    // The server owns the service from now on; the order of registration decides which
    // service gets a path.
    virtual void launchService(MediaService*);
    virtual MediaPreviewCache* previewCache();
    // The first answer other than MediaTypeUnknown; creates no media.
    virtual MediaType urlToType(String url);
    // The answer of the service that takes the path (MediaService::contentProblem); empty
    // when none takes it.
    virtual String contentProblem(String url);
    // The answer of the service that takes the path (MediaService::decodeProblem).
    virtual String decodeProblem(String url);
    // Adding a listener twice keeps one entry.
    virtual void registerChangeListener(MediaChangeListener*);
    virtual void unregisterChangeListener(MediaChangeListener*);
    virtual void waitRelaxedModeApplied();
    virtual MediaService* findServiceByName(String name);
    // The first canvas a service makes of the file; the caller owns it.
    virtual Canvas* createCanvasFromURL(String url);
    // Tells the global listeners; the end of Media::broadcastChange.
    virtual void mediaChanged(Media*);

    // Takes the memory measure: true when the budget is over, `memoryFull` when memory is
    // far past the machine's. The workers and the metadata shards hold back with it.
    virtual bool checkMemFull(bool& memoryFull);
    // Holds a worker back while memory is short: 0.25 s when over budget, up to 5 s while
    // memory stays full.
    virtual void waitMemoryGoodShape();
    // Gives back at once the fully loaded media of the path (of every path when empty) that
    // nobody but their sleeping players holds; unless `noWait`, waits until their services
    // destroyed them, for `mediaReleaseSeconds` at most, and returns how many were given back.
    // `destroyed`, when given, tells whether all of them were destroyed in that time.
    virtual int releaseUnlockedMedia(bool noWait, String path, bool* destroyed = nullptr);
    // The longest wait for given-back media to be destroyed.
    double mediaReleaseSeconds { 5.0 };
    // Loaded media nobody holds beyond this many go back, the oldest first, however recently
    // they were held: previews found in the cache come back faster than their lifetime lets
    // them go (a start taking in the thousands of items its last run left unread parked 7,000,
    // each holding its picture, at twice the import's peak).
    static constexpr size_t parkedMediaAtMost = 500;
    // A file whose load did not finish in the previous run; listed again when reported twice.
    static void addGrabFailledLoadingMedia(String path);
    // The state of the held media, on standard output.
    void dumpMediaStats();
    // How many media the map holds, and how many of them hold a loaded picture, movie or
    // sequence (a memory class above 0).
    struct HeldMediaCounts {
        int all { 0 };
        int large { 0 };
    };
    HeldMediaCounts heldMediaCounts();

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
    // 100 times the preference "MediaServerMemoryUsage"; the preferences window changes it
    // while the server thread measures with it.
    std::atomic<double> memoryUsagePercent { 60.0 };

    // The files whose loads did not finish in the previous run, in the order reported, and
    // their ids; both under introspectFailledMediaLock.
    static Lock introspectFailledMediaLock;
    static std::vector<String> introspectFailledMedia;
    static std::set<int> introspectFailledMediaID;

protected:
    void threadEntry() override;
    void wakeForStop() override;

private:
    MediaServer();
    ~MediaServer() override;
    // Its own thread and every service's workers; once is enough, again does nothing.
    void stopWorkers();

    // The first service whose type for the path is known, or null.
    MediaService* serviceTaking(String url);
    // The services a path is offered to: an image sequence only to its own service.
    std::vector<MediaService*> candidateServices(const String& url) const;
    Media* createMedia(int urlID, int flags);
    void serveExistingMedia(Media*, int flags);
    void reconnectOfflineMedia(Media*, int flags);

    // Gives the id the new path in both URL maps; under urlMapLock.
    void renameURL(int urlID, const String& newPath);

    // The server thread's work; MediaServerMemory.cpp.
    MemoryMeasure measureMemory();
    // Held by nobody but its sleeping players.
    static bool isUnclaimed(Media*);
    // Sleeps up to `seconds`, waking for a stop; false once the stop is asked.
    bool sleepUnlessStopped(double seconds);
    // Gives back unheld media released more than `minimumAge` seconds ago, oldest first, until
    // the points are used up; with `loadedOnly` none whose load is still to come.
    void releasePass(MemoryMeasure, double minimumAge, int points, bool loadedOnly = false);
    // Hands the heaps' free pages back to the system when its schedule says so.
    void returnFreedMemory();
    void waitForReleasedMedia();
    // Leaves in `records` those not set yet, kept in m_lateRecords.
    void keepLateRecords(std::vector<std::unique_ptr<std::atomic<bool>>>& records);
    bool allWaitRecordsSet() const;
    void discardWaitRecords();
    void periodicRecheck();
    std::vector<Media*> listMediaToRecheck();
    void examineForRecheck(Media*, std::vector<Media*>& listed, int& existing, int limit, bool& full);
    void sendChangedToReload(const std::vector<Media*>& listed);
    void dropTracker();

    RWLock m_listenersLock;
    std::set<MediaChangeListener*> m_changeListeners;
    std::map<int, Media*> m_mediaByID;
    MediaURLTable m_urls;
    std::vector<MediaService*> m_services;
    // Read by the catalogues' and workers' threads while the main thread may set it.
    std::atomic<MediaPreviewCache*> m_previewCache { nullptr };

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;

    // Server thread only. One record per media handed back in a release pass; the media's
    // destructor sets it.
    std::vector<std::atomic<bool>*> m_waitRecords;
    // The records of media given back before a move that were not destroyed in time: kept
    // until their destructors set them, at the latest when the services end with the server.
    std::mutex m_lateRecordsLock;
    std::vector<std::unique_ptr<std::atomic<bool>>> m_lateRecords;
    // Media sent to reload by the recheck, with the rechecks that found them failed; each
    // holds one count.
    std::map<int, std::pair<Media*, int>> m_recheckTracker;
    int m_cyclesSinceRecheck { 0 };
    HeapTrimSchedule m_trimSchedule;
    // The id at which the next recheck's walk starts.
    int m_recheckStart { 0 };
};

} // namespace orvel
