/*
 * Decides by file extension which paths count as movies or sounds and makes the media objects for
 * them. The constructor builds the extension table before it starts the worker; type queries,
 * support checks and allocation all look in that table with folded extensions. Media made here are
 * entered in m_made under m_madeLock and leave it through forgetMedia. The destructor stops the
 * worker first, then deletes the media still entered.
 */
#include "media/formats/QTMovieService.h"

#include "core/FileSystemPath.h"
#include "core/Preferences.h"
#include "media/ContentRefusalWords.h"
#include "media/formats/QTMovieExportOptions.h"
#include "media/formats/QTMovieMedia.h"
#include "platform/linux/MovieFile.h"

#include <cctype>

namespace orvel {

namespace {

// reportUnfinishedLoads and journalAction must use the same prefix, or interrupted loads would not
// be found again.
constexpr const char* journalPrefix = "QTMovieImport_";

constexpr const char* fixedMovies[] = { "mov", "mpeg", "mpg", "wmv", "3gp", "m2v", "vob" };
constexpr const char* fixedSounds[] = { "aac", "aif", "aiff", "wav", "snd", "mp3", "m4p", "m4a", "wma", "mka", "mpa" };

bool takesFilesWithoutExtension() { return Preferences::integerValue("QTImportFileWithoutExtension", 0) != 0; }

} // namespace

QTMovieService::QTMovieService()
    : ThreadedMediaService("QTMovieService", false)
{
    for (const auto& [extension, sound] : MovieFile::readableExtensions())
        importTypes[foldExtension(String(extension.c_str()))] = sound ? MediaTypeSound : MediaTypeMovie;
    // These assignments come after FFmpeg's list and replace its choice, so the fixed names keep
    // their type whatever that list says.
    for (const char* extension : fixedMovies)
        importTypes[String(extension)] = MediaTypeMovie;
    for (const char* extension : fixedSounds)
        importTypes[String(extension)] = MediaTypeSound;
    // Erased after all the filling, so no list can bring it back.
    importTypes.erase(String("txt"));
    // FFmpeg may be used from any thread; one worker keeps the loads of large movies from
    // crowding out the still-image services.
    launchThreads(1, false);
    reportUnfinishedLoads(journalPrefix);
    m_defaultExportSettings = new QTMovieExportOptions;
    m_defaultExportSettings->retain();
    // With a session present, exports on these defaults take the session's key frame, reordering,
    // quality and data rate values in encodingFor.
    m_defaultExportSettings->session = QTMovieExportOptions::Session();
}

QTMovieService::~QTMovieService()
{
    // Must come first: no worker may still be loading a media when it is deleted below.
    deleteAllThreads();
    m_defaultExportSettings->release();
    // Media handed to a worker went with it; the others are still parked in the server's map.
    std::set<QTMovieMedia*> remaining;
    m_madeLock.lock();
    // The deletes walk a local set with the lock free, so m_made cannot change under the loop.
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (QTMovieMedia* media : remaining) {
        // Cleared before the delete so the media does not report back to a service that is going
        // away.
        media->service = nullptr;
        delete media;
    }
}

// Only the pointer value is compared, and a media that is not in the set changes nothing.
void QTMovieService::forgetMedia(QTMovieMedia* media)
{
    m_madeLock.lock();
    m_made.erase(media);
    m_madeLock.unlock();
}

String QTMovieService::journalAction(int workerIndex)
{
    return ThreadedMediaService::journalAction(journalPrefix, workerIndex);
}

// Compares plain byte ranges, so the locale has no say and UTF-8 bytes above 127 stay as they are:
// "MOV" becomes "mov".
String QTMovieService::foldExtension(String extension)
{
    std::string text = extension.asCString();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return String(text.c_str());
}

String QTMovieService::extensionOf(String path) { return foldExtension(path.pathExtension()); }

MediaType QTMovieService::urlToType(String url)
{
    String extension = extensionOf(url);
    if (extension.isEmpty())
        return takesFilesWithoutExtension() ? MediaTypeMovie : MediaTypeUnknown;
    auto found = importTypes.find(extension);
    return found == importTypes.end() ? MediaTypeUnknown : found->second;
}

bool QTMovieService::supportExt(String extension)
{
    if (extension.isEmpty())
        return takesFilesWithoutExtension();
    return importTypes.count(foldExtension(extension)) != 0;
}

String QTMovieService::contentProblem(String url)
{
    // An empty answer means no objection. Paths of unknown type get it too, before any file is
    // opened.
    if (urlToType(url) == MediaTypeUnknown)
        return String();
    MovieFile::Header header = MovieFile::readHeader(stringToPOSIX(url));
    switch (header.verdict) {
    case MovieFile::Header::Verdict::takes:
        return String();
    case MovieFile::Header::Verdict::framesTooLarge:
        return ContentRefusalWords::framesTooLarge(header.width, header.height);
    default:
        return ContentRefusalWords::unreadableMovie();
    }
}

void QTMovieService::disableExt(String extension) { importTypes.erase(foldExtension(extension)); }

// Must agree with urlToType, including for names without an extension. Null means the service does
// not take the path.
ThreadedMedia* QTMovieService::allocMediaForURL(String url)
{
    String extension = extensionOf(url);
    MediaType type = MediaTypeUnknown;
    auto found = importTypes.find(extension);
    if (found != importTypes.end())
        type = found->second;
    else if (extension.isEmpty() && takesFilesWithoutExtension())
        // The type answer calls such a file a movie; it gets the media to go with it, and the
        // load finds out what it holds.
        type = MediaTypeMovie;
    if (type == MediaTypeUnknown)
        return nullptr;
    auto* media = new QTMovieMedia;
    media->type = type;
    media->service = this;
    m_madeLock.lock();
    m_made.insert(media);
    m_madeLock.unlock();
    return media;
}

} // namespace orvel
