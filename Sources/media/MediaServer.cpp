/*
 * Hands out shared, reference-counted media for paths. The URL table turns a path into an integer
 * id, the id is looked up among the media already made, and only a miss asks the launched services
 * in turn to make one. `lock` guards the services and the media, `urlMapLock` the table. A release
 * stamps a time and lowers the count but deletes nothing here. At the end the workers stop first,
 * then the services, the preview cache and the metadata store go in that order.
 */
#include "media/MediaServer.h"

#include "core/Preferences.h"
#include "core/Timer.h"
#include "media/Media.h"
#include "media/MediaChangeListener.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaService.h"
#include "media/ThreadedMediaService.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/FilePresence.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace orvel {

// Static, as it also guards the making of the server itself. Some paths take the write lock while
// their thread already holds the read lock, and look again afterwards because another writer may
// have come between.
RWLock MediaServer::lock;
RWLock MediaServer::urlMapLock;
Lock MediaServer::introspectFailledMediaLock;
std::vector<String> MediaServer::introspectFailledMedia;
std::set<int> MediaServer::introspectFailledMediaID;

namespace {

std::atomic<MediaServer*> mainServer { nullptr };
// The last URL id handed out; ids outlive a server so that none is ever given twice in a run.
int idCounter = 0;

const String& imageSequenceComponent()
{
    static const String component("(* IMAGE SEQUENCE)");
    return component;
}

const String& imageSequenceServiceName()
{
    static const String name("FolderSequenceService");
    return name;
}

// The last component, one trailing "/" passed over.
String lastComponent(const String& path)
{
    int end = path.length();
    if (end > 0 && path.unitAt(end - 1) == '/')
        --end;
    int start = end;
    while (start > 0 && path.unitAt(start - 1) != '/')
        --start;
    return path.subString(start, end);
}

bool has(int flags, MediaRequestFlag bit) { return (flags & bit) != 0; }

} // namespace

namespace {

// The metadata store's background loads pause while the memory budget is exhausted.
bool memoryBudgetExhausted()
{
    bool memoryFull = false;
    // This asks existingServer(), not server(), because a check that comes after the teardown must
    // not make a new server. Without a server the budget counts as not exhausted.
    MediaServer* server = MediaServer::existingServer();
    return server && server->checkMemFull(memoryFull);
}

} // namespace

void MediaServer::init()
{
    server();
    MBMetadataDatabase::setMemoryBudgetCheck(memoryBudgetExhausted);
}

MediaServer* MediaServer::existingServer() { return mainServer.load(); }

MediaServer* MediaServer::server()
{
    if (MediaServer* existing = mainServer.load())
        return existing;
    lock.writeLock();
    // Tested again under the lock: two threads that both found no server must not each make one.
    if (!mainServer.load())
        mainServer = new MediaServer;
    lock.writeUnlock();
    return mainServer.load();
}

void MediaServer::cleanup()
{
    MediaServer* server = mainServer.load();
    if (!server)
        return;
    // The workers end their last work with this server still the one they reach: a preview
    // stored then has its entries merged into the store under its file's id, which names no
    // path in a new, empty server, and the record would be lost.
    server->stopWorkers();
    // The exchange lets one caller win: if two clean up at once, the second gets null back and
    // deletes nothing.
    if (mainServer.exchange(nullptr) == server)
        deleteObject(server);
}

MediaServer::MediaServer()
    : ThreadObject(false)
{
    memoryUsagePercent = 100.0 * Preferences::doubleValue("MediaServerMemoryUsage", 0.6);
    startThread();
}

// Runs from cleanup and again from the destructor, so each step must bear being repeated.
void MediaServer::stopWorkers()
{
    stopThread();
    // Every worker stops before any service goes: one service's worker may ask another (a
    // sequence's frames are decoded by the image services).
    for (MediaService* service : m_services)
        if (auto* threaded = dynamic_cast<ThreadedMediaService*>(service))
            threaded->deleteAllThreads();
}

MediaServer::~MediaServer()
{
    stopWorkers();
    for (MediaService* service : m_services)
        delete service;
    m_services.clear();
    // A media given back before a move that is still not destroyed may yet set its record:
    // that record stays allocated.
    for (auto& record : m_lateRecords)
        if (!record->load())
            static_cast<void>(record.release());
    if (MediaPreviewCache* cache = m_previewCache.exchange(nullptr))
        deleteObject(cache);
    MBMetadataDatabase::cleanup();
}

void MediaServer::wakeForStop()
{
    std::lock_guard guard(m_wakeMutex);
    m_wake.notify_all();
}

bool MediaServer::initPreviewCache(String folder, String baseName)
{
    lock.writeLock();
    // The old cache closes its files before the new one opens them.
    if (MediaPreviewCache* previous = m_previewCache.exchange(nullptr))
        deleteObject(previous);
    auto* cache = new MediaPreviewCache;
    cache->startThread();
    cache->initWithPath(folder, baseName);
    // Published only after initWithPath: previewCache() takes no lock, so its callers see either
    // null or a cache that has been set up.
    m_previewCache.store(cache);
    lock.writeUnlock();
    return true;
}

MediaPreviewCache* MediaServer::previewCache() { return m_previewCache.load(); }

void MediaServer::launchService(MediaService* service)
{
    if (!service)
        return;
    lock.writeLock();
    // The launch order is the order in which services are asked, and the first to take a path
    // wins. The server owns the service from here on and deletes it in its destructor.
    m_services.push_back(service);
    lock.writeUnlock();
}

MediaType MediaServer::urlToType(String url)
{
    lock.lock();
    MediaType type = MediaTypeUnknown;
    for (MediaService* service : m_services) {
        type = service->urlToType(url);
        if (type != MediaTypeUnknown)
            break;
    }
    lock.unlock();
    return type;
}

MediaService* MediaServer::serviceTaking(String url)
{
    lock.lock();
    MediaService* owner = nullptr;
    for (MediaService* service : m_services) {
        if (service->urlToType(url) != MediaTypeUnknown) {
            owner = service;
            break;
        }
    }
    lock.unlock();
    return owner;
}

// The file is read outside the lock: services live as long as the server.
String MediaServer::contentProblem(String url)
{
    MediaService* owner = serviceTaking(url);
    return owner ? owner->contentProblem(url) : String();
}

String MediaServer::decodeProblem(String url)
{
    MediaService* owner = serviceTaking(url);
    return owner ? owner->decodeProblem(url) : String();
}

MediaService* MediaServer::findServiceByName(String name)
{
    for (MediaService* service : m_services) {
        if (service->name() == name)
            return service;
    }
    return nullptr;
}

// Even a lookup-only request gives an unknown path its id, as the media map is keyed by id.
Media* MediaServer::getMedia(String url, int flags) { return getMedia(urlToIDRef(url, false), flags); }

Media* MediaServer::getMedia(int urlID, int flags)
{
    lock.lock();
    auto found = m_mediaByID.find(urlID);
    if (found != m_mediaByID.end()) {
        Media* media = found->second;
        serveExistingMedia(media, flags);
        lock.unlock();
        if (media->loadState == MediaLoadFailed)
            media->requestFlags.fetch_and(~MediaRequestWantPreview);
        // Done after the read lock is given back, so that the file check does not hold up other
        // requests; the reconnect takes the write lock itself.
        if (media->offline && media->loadState == MediaLoadFailed)
            reconnectOfflineMedia(media, flags);
        return media;
    }
    if (has(flags, MediaRequestLookupOnly)) {
        lock.unlock();
        return nullptr;
    }
    Media* media = createMedia(urlID, flags);
    lock.unlock();
    return media;
}

// Under the read lock.
void MediaServer::serveExistingMedia(Media* media, int flags)
{
    if (!has(flags, MediaRequestPreviewOnly) && !has(flags, MediaRequestQuiet))
        media->requestTime = Timer::timeStamp();
    bool hasPreview = media->hasPreview();
    if (has(flags, MediaRequestWantPreview) && !hasPreview)
        media->requestFlags.fetch_or(MediaRequestWantPreview);
    if (hasPreview)
        media->requestFlags.fetch_and(~MediaRequestWantPreview);
    media->m_retainCount.fetch_add(1);

    int remembered = media->requestFlags.load();
    // A media made for its preview only and now asked for in full sets wantFull: its flag is
    // cleared and the service looks at it again. The next full request finds the flag cleared and
    // starts nothing more.
    bool wantFull = !has(flags, MediaRequestPreviewOnly) && has(remembered, MediaRequestPreviewOnly);
    bool wantThumb = has(flags, MediaRequestFileThumbnail) && !has(remembered, MediaRequestFileThumbnail);
    if (wantFull || has(flags, MediaRequestRecheck)) {
        lock.writeLock();
        if (wantFull)
            media->requestFlags.fetch_and(~MediaRequestPreviewOnly);
        if (wantThumb)
            media->requestFlags.fetch_or(MediaRequestFileThumbnail);
        media->service->recheckMedia(media);
        lock.writeUnlock();
    } else if (wantThumb && !hasPreview) {
        // Without a recheck, a thumbnail is extracted only for a media that has no preview yet.
        // The remembered flag keeps a second request from repeating it.
        media->requestFlags.fetch_or(MediaRequestFileThumbnail);
        media->tryExtractFileThumbnail();
    }
}

// The volume of a media that failed while offline may be back.
void MediaServer::reconnectOfflineMedia(Media* media, int flags)
{
    // Only Unreachable ends here; any other answer, Deleted included, sets the media back to its
    // state before the full load.
    if (FilePresenceCheck::shared().presenceOfMedia(media->url) == FilePresence::Unreachable)
        return;
    media->offline = false;
    media->volumeBack = true;
    media->loadState = media->hasPreview() ? MediaPreviewOnlyLoaded : MediaNotLoaded;
    lock.writeLock();
    if (has(flags, MediaRequestPreviewOnly)) {
        // No recheck for a preview-only request: the flag set here makes the first later full
        // request start one through serveExistingMedia.
        media->requestFlags.fetch_or(MediaRequestPreviewOnly);
    } else {
        media->requestFlags.fetch_and(~MediaRequestPreviewOnly);
        media->service->recheckMedia(media);
    }
    lock.writeUnlock();
}

std::vector<MediaService*> MediaServer::candidateServices(const String& url) const
{
    // An ordinary path may go to every service, in launch order. If the sequence service is not
    // launched, a sequence path gets an empty list and so no media.
    if (lastComponent(url) != imageSequenceComponent())
        return m_services;
    std::vector<MediaService*> sequenceServices;
    for (MediaService* service : m_services) {
        if (service->name() == imageSequenceServiceName())
            sequenceServices.push_back(service);
    }
    return sequenceServices;
}

// Under the read lock, which it keeps.
Media* MediaServer::createMedia(int urlID, int flags)
{
    lock.writeLock();
    // Another thread may have made it between the two locks.
    auto found = m_mediaByID.find(urlID);
    if (found != m_mediaByID.end()) {
        lock.writeUnlock();
        // Served after the write lock is given back, as serveExistingMedia takes it itself for a
        // recheck.
        serveExistingMedia(found->second, flags);
        return found->second;
    }
    // IDtoUrl takes urlMapLock while `lock` is held. Asking for `lock` with urlMapLock held would
    // reverse that order and could deadlock, so no media may be requested between urlToIDPreLock
    // and urlToIDPreUnlock.
    String url = IDtoUrl(urlID);
    Media* media = nullptr;
    MediaService* owner = nullptr;
    for (MediaService* service : candidateServices(url)) {
        media = service->initMedia(url, flags);
        if (media) {
            owner = service;
            break;
        }
    }
    if (!media) {
        lock.writeUnlock();
        return nullptr;
    }
    if (!has(flags, MediaRequestPreviewOnly) && !has(flags, MediaRequestQuiet))
        media->requestTime = Timer::timeStamp();
    media->service = owner;
    media->urlID = urlID;
    // Service and id are filled in before the map makes the media visible, since
    // serveExistingMedia uses media->service as soon as it finds one.
    m_mediaByID[urlID] = media;
    lock.writeUnlock();

    bool changed = false;
    // Runs after the write lock is given back, so another thread may already find the media while
    // it is being prepared.
    owner->prepareMedia(media, changed);
    if (has(media->requestFlags.load(), MediaRequestWantPreview) && media->hasPreview())
        media->requestFlags.fetch_and(~MediaRequestWantPreview);
    if (changed)
        media->broadcastChange();
    return media;
}

void MediaServer::releaseMedia(Media* media)
{
    // The last release stamps its time before the count reaches 0: from then on the memory pass
    // may give the media back and its service delete it, and it must not judge it by an old time.
    int before = media->m_retainCount.load();
    // A failed exchange reloads `before`, so the stamp is decided anew each round: of two releases
    // that both start at 2, one goes to 1 and the other, now seeing 1, stamps the time and goes to
    // 0.
    do {
        if (before == 1)
            media->releaseTime = Timer::timeStamp();
    } while (!media->m_retainCount.compare_exchange_weak(before, before - 1));
    if (before <= 0) {
        std::printf("ORVEL INTERNAL ERROR: Media released count error!\n");
        std::fflush(stdout);
    }
}

// Returns the media without adding a reference or touching its times, so the caller has nothing to
// release.
Media* MediaServer::parkedMedia(int urlID)
{
    lock.lock();
    auto found = m_mediaByID.find(urlID);
    Media* media = found != m_mediaByID.end() ? found->second : nullptr;
    lock.unlock();
    return media;
}

int MediaServer::urlToID(String url, bool preLocked) { return urlToIDRef(url, preLocked); }

int MediaServer::urlToIDRef(String& url, bool preLocked) { return urlToIDOf(url, preLocked); }

// With preLocked the caller must already hold the write lock from urlToIDPreLock. Otherwise a
// known path needs only the read lock, and a new one takes the write lock on top of it. A find
// result of 0 means unknown, so 0 cannot serve as an id.
int MediaServer::urlToIDOf(const String& url, bool preLocked)
{
    if (!preLocked)
        urlMapLock.lock();
    if (int id = m_urls.find(url)) {
        if (!preLocked)
            urlMapLock.unlock();
        return id;
    }
    if (!preLocked)
        urlMapLock.writeLock();
    // Another thread may have named it between the two locks.
    int id = m_urls.findOrGive(url, idCounter);
    if (!preLocked) {
        urlMapLock.writeUnlock();
        urlMapLock.unlock();
    }
    return id;
}

// Works like urlToIDOf but also returns the path as the table keeps it, reading both under one
// hold of the lock so that they belong together.
const void* MediaServer::keptURL(UnitSpan url, int& urlID)
{
    urlMapLock.lock();
    urlID = m_urls.find(url);
    if (urlID) {
        const void* kept = m_urls.keptPath(urlID);
        urlMapLock.unlock();
        return kept;
    }
    urlMapLock.writeLock();
    const void* kept = m_urls.keep(url, urlID, idCounter);
    urlMapLock.writeUnlock();
    urlMapLock.unlock();
    return kept;
}

String MediaServer::IDtoUrl(int urlID)
{
    urlMapLock.lock();
    String url = m_urls.path(urlID);
    urlMapLock.unlock();
    return url;
}

// Holds the write lock over a whole batch until urlToIDPreUnlock. In between, use the calls that
// take no lock: urlsToIDsPreLocked, or urlToID with preLocked true.
void MediaServer::urlToIDPreLock() { urlMapLock.writeLock(); }

// Takes no lock itself although it works on the shared table, so it belongs between urlToIDPreLock
// and urlToIDPreUnlock.
void MediaServer::reserveURLs(int count) { m_urls.reserve(count); }

void MediaServer::urlsToIDsPreLocked(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes,
    std::vector<int>& ids, std::vector<const void*>* kept)
{
    m_urls.findOrGiveEach(paths, hashes, ids, idCounter, kept);
}

void MediaServer::knownURLIDs(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes, std::vector<int>& ids,
    std::vector<const void*>* kept)
{
    // A mere lookup: the id counter is not passed, unknown paths get no id, and the read lock is
    // enough.
    urlMapLock.lock();
    m_urls.findEach(paths, hashes, ids, kept);
    urlMapLock.unlock();
}

uint32_t MediaServer::urlHash(UnitSpan path) { return MediaURLTable::hashOf(path); }

void MediaServer::urlToIDPreUnlock() { urlMapLock.writeUnlock(); }

void MediaServer::mediaOutputListForType(MediaType type, std::set<String, StringLess>& formats)
{
    formats.clear();
    for (MediaService* service : m_services)
        service->mediaOutputListForType(type, formats);
}

void MediaServer::mediaConvertListForType(MediaType type, std::set<String, StringLess>& formats)
{
    formats.clear();
    for (MediaService* service : m_services)
        service->mediaConvertListForType(type, formats);
}

bool MediaServer::saveCanvas(Canvas* canvas, String path, String format, float quality, String* problem)
{
    for (MediaService* service : m_services) {
        // The first service that saves ends the search. `problem` goes to each service asked, so
        // read it only when the result is false.
        if (service->saveCanvas(canvas, path, format, quality, problem))
            return true;
    }
    return false;
}

Canvas* MediaServer::createCanvasFromURL(String url)
{
    for (MediaService* service : m_services) {
        if (Canvas* canvas = service->createCanvasFromURL(url))
            return canvas;
    }
    return nullptr;
}

MediaService* MediaServer::findServiceForMovieExport(String format)
{
    for (MediaService* service : m_services) {
        if (service->canExportMovie(format))
            return service;
    }
    return nullptr;
}

MediaService* MediaServer::findServiceForMovieConvert(String from, String to)
{
    for (MediaService* service : m_services) {
        if (service->canConvertMovie(from, to))
            return service;
    }
    return nullptr;
}

void MediaServer::waitRelaxedModeApplied()
{
    for (MediaService* service : m_services)
        service->waitRelaxedModeApplied();
}

void MediaServer::registerChangeListener(MediaChangeListener* listener)
{
    m_listenersLock.writeLock();
    m_changeListeners.insert(listener);
    m_listenersLock.writeUnlock();
}

void MediaServer::unregisterChangeListener(MediaChangeListener* listener)
{
    // Waits until a mediaChanged walk on another thread has ended, so after the return that walk
    // no longer calls the listener.
    m_listenersLock.writeLock();
    m_changeListeners.erase(listener);
    m_listenersLock.writeUnlock();
}

void MediaServer::mediaChanged(Media* media)
{
    m_listenersLock.lock();
    // Listeners are called on the caller's thread under the read lock. One that unregistered from
    // inside its call would erase the set entry this loop stands on, so it must not.
    for (MediaChangeListener* listener : m_changeListeners)
        listener->mediaChanged(media);
    m_listenersLock.unlock();
}

} // namespace orvel
