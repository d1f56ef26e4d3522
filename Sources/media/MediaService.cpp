/*
 * Supplies the refusing defaults behind the virtual operations: null, false, an empty string,
 * MediaTypeUnknown or no action. These leave their arguments untouched, so output parameters keep
 * the caller's values. Two defaults forward instead, decodeProblem to contentProblem and
 * abandonMovieExport to finishMovieExport. Both go through virtual dispatch, so overriding the
 * target changes the forwarding call too.
 */
#include "media/MediaService.h"

namespace orvel {

MediaService::MediaService(String serviceName)
    : m_name(std::move(serviceName))
{
}

MediaService::~MediaService() = default;

Media* MediaService::initMedia(String, int) { return nullptr; }
void MediaService::prepareMedia(Media*, bool&) { }
// Deletes nothing: a service whose initMedia returns media must override this as well, or the
// media handed back is never destroyed.
void MediaService::releaseMedia(Media*) { }
void MediaService::recheckMedia(Media*) { }
// MediaTypeUnknown is 3; a plain zero here would read as MediaTypeMovie.
MediaType MediaService::urlToType(String) { return MediaTypeUnknown; }
bool MediaService::supportExt(String) { return false; }
void MediaService::disableExt(String) { }
String MediaService::contentProblem(String) { return String(); }
String MediaService::decodeProblem(String url) { return contentProblem(url); }
void MediaService::waitRelaxedModeApplied() { }

Canvas* MediaService::createCanvasFromURL(String) { return nullptr; }
void MediaService::mediaOutputListForType(MediaType, std::set<String, StringLess>&) { }
void MediaService::mediaConvertListForType(MediaType, std::set<String, StringLess>&) { }
String MediaService::mediaFileExtentionForFormat(String) { return String(); }
bool MediaService::saveCanvas(Canvas*, String, String, float, String*) { return false; }

bool MediaService::canExportMovie(String) { return false; }
void* MediaService::startMovieExport(String, MovieExportOptions&, MediaAbstractOptions*, bool, bool*) { return nullptr; }
bool MediaService::movieExportAddFrame(void*, Canvas*) { return false; }
bool MediaService::movieExportAddSoundChannel(void*, String, double, double, double) { return false; }
bool MediaService::endMovieExport(void*, bool&, bool*) { return false; }
bool MediaService::finishMovieExport(void*, String*) { return false; }
// The handle is finished with `problem` null and the result dropped, so a service whose finish
// keeps the movie file needs its own version to leave nothing behind.
void MediaService::abandonMovieExport(void* handle) { finishMovieExport(handle); }
bool MediaService::showMovieSettingsDialog(RootView*, String, bool, MediaAbstractOptions*, MessageHandler*)
{
    return false;
}
MediaAbstractOptions* MediaService::askMovieExportUserSettings(View*, String, MediaAbstractOptions*) { return nullptr; }
bool MediaService::hasMovieExportUserSettings(String) { return false; }

bool MediaService::canConvertMovie(String, String) { return false; }
bool MediaService::doMovieConvert(String, MovieConvertOptions&, MediaAbstractOptions*, MovieConvertProgressHandler*)
{
    return false;
}
MediaAbstractOptions* MediaService::askMovieConvertUserSettings(View*, String, MediaAbstractOptions*) { return nullptr; }
bool MediaService::hasMovieConvertUserSettings(String) { return false; }

} // namespace orvel
