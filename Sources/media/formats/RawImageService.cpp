/*
 * Recognises camera raw files by extension, makes a media object for each one it takes and keeps
 * track of those still alive, so that its destructor can delete the ones left over. The extension
 * set lives outside the object, and the constructor fills it. Two checks work without a media,
 * each with a decoder of its own: one reads the headers, the other unpacks the whole sensor data.
 */
#include "media/formats/RawImageService.h"

#include "core/FileSystemPath.h"
#include "media/ContentRefusalWords.h"
#include "media/FreeImageService.h"
#include "media/MediaServer.h"
#include "media/formats/RawImageMedia.h"
#include "media/formats/RawSupport.h"
#include "platform/linux/SystemInfo.h"

namespace orvel {

namespace {

// Folded extensions; it outlives the service, since workers may read it while the process ends.
std::set<String, StringLess>& extensionSet()
{
    static auto* set = new std::set<String, StringLess>;
    return *set;
}

// Inserted as they are, while look-ups fold what they search for, so a new entry must be written
// in folded form.
constexpr const char* rawExtensions[] = { "ARW", "MOS", "SRW", "OLY", "SR2", "ERF", "3FR", "RAF", "MRW", "RAW", "ORF" };

} // namespace

RawImageService::RawImageService()
    : ThreadedMediaService("RawImageService", true)
{
    for (const char* extension : rawExtensions)
        extensionSet().insert(String(extension));
    reportUnfinishedLoads();
}

RawImageService::~RawImageService()
{
    // The workers stop first, so that none of them uses or deletes a media while the rest are
    // collected.
    deleteAllThreads();
    // Media handed to a worker went with it; the others are still parked in the server's map.
    std::set<RawImageMedia*> remaining;
    m_madeLock.lock();
    // Moved out under the lock and deleted outside it. With `service` cleared below, a media's
    // destructor does not call back into forgetMedia().
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (RawImageMedia* media : remaining) {
        media->service = nullptr;
        delete media;
    }
}

void RawImageService::reportUnfinishedLoads()
{
    ThreadedMediaService::reportUnfinishedLoads("RawImport_");
    ThreadedMediaService::reportUnfinishedLoads("RawThumbnail_");
}

String RawImageService::journalAction(int workerIndex)
{
    return ThreadedMediaService::journalAction("RawImport_", workerIndex);
}

String RawImageService::thumbnailJournalAction(int workerIndex)
{
    return ThreadedMediaService::journalAction("RawThumbnail_", workerIndex);
}

MediaType RawImageService::urlToType(String url)
{
    return supportExt(url.pathExtension()) ? MediaTypeImage : MediaTypeUnknown;
}

bool RawImageService::supportExt(String extension)
{
    return extensionSet().count(FreeImageService::foldExtension(extension)) != 0;
}

void RawImageService::disableExt(String extension) { extensionSet().erase(FreeImageService::foldExtension(extension)); }

ThreadedMedia* RawImageService::allocMediaForURL(String url)
{
    if (!extensionSet().count(FreeImageService::foldExtension(url.pathExtension())))
        return nullptr;
    auto* media = new RawImageMedia;
    media->service = this;
    m_madeLock.lock();
    m_made.insert(media);
    m_madeLock.unlock();
    return media;
}

String RawImageService::contentProblem(String url)
{
    // An empty answer means no problem, and also that the file is none of this service's.
    if (!supportExt(url.pathExtension()))
        return String();
    RawSupport decoder;
    RawSupport::Header header = decoder.readHeader(stringToPOSIX(url));
    switch (header.verdict) {
    case RawSupport::Header::Verdict::takes:
        return String();
    case RawSupport::Header::Verdict::damaged:
        return ContentRefusalWords::damaged(header.rawWidth, header.rawHeight);
    case RawSupport::Header::Verdict::tooLarge:
        return ContentRefusalWords::tooLarge(header.rawWidth, header.rawHeight);
    // Also what a file gets that readHeader() could not open.
    default:
        return ContentRefusalWords::unreadableRaw();
    }
}

String RawImageService::decodeProblem(String url)
{
    if (!supportExt(url.pathExtension()))
        return String();
    RawSupport decoder;
    // Slower than contentProblem(), but it finds damage behind intact headers.
    return String(decoder.problemOf(stringToPOSIX(url)).c_str());
}

void RawImageService::forgetMedia(RawImageMedia* media)
{
    m_madeLock.lock();
    m_made.erase(media);
    m_madeLock.unlock();
}

} // namespace orvel
