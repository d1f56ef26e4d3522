#pragma once

#include "core/String.h"
#include "media/MediaType.h"

#include <set>

namespace orvel {

class Canvas;
class Media;
class MessageHandler;
class RootView;
class MediaAbstractOptions;
class View;
struct MovieExportOptions;
struct MovieConvertOptions;
class MovieConvertProgressHandler;

// The base of the per-format services. The media server offers every file to its services in
// the order they were registered and owns them from registration on. Each operation answers
// here as a service that does not take the file or cannot do the work: a format service
// overrides what it supports.
class MediaService {
public:
    explicit MediaService(String serviceName);
    virtual ~MediaService();

    MediaService(const MediaService&) = delete;
    MediaService& operator=(const MediaService&) = delete;

    // Compared exactly by the server's lookup.
    const String& name() const { return m_name; }

    // A new media with count 1, its path set, state MediaNotLoaded and the request's flags;
    // null when the service does not take the path. Called under the server lock for writing.
    virtual Media* initMedia(String url, int flags);
    // Schedules the load of a new media; setting `changed` makes the server announce a change.
    virtual void prepareMedia(Media*, bool& changed);
    // The server has removed the media from its map: the service owns it and destroys it.
    virtual void releaseMedia(Media*);
    virtual void recheckMedia(Media*);
    // MediaTypeUnknown for a path the service does not take.
    virtual MediaType urlToType(String url);
    virtual bool supportExt(String extension);
    virtual void disableExt(String extension);
    // Why a path the service takes cannot be what its name says (damaged, or another kind of
    // file), in words for the user, from the file's header alone, or for a service that keeps
    // them, its decoder's words when this thread last failed to decode the file; empty when it
    // can be, or when the service does not look. Any thread.
    virtual String contentProblem(String url);
    // Why a file the service takes failed to decode, asked once it has: unlike contentProblem,
    // which each import asks of every file, it may read the whole file. By default the same.
    virtual String decodeProblem(String url);
    // Returns once the workers honour the delay-import switch.
    virtual void waitRelaxedModeApplied();

    // Image decoding and encoding for batch conversion and export. The caller owns the canvas.
    virtual Canvas* createCanvasFromURL(String url);
    virtual void mediaOutputListForType(MediaType, std::set<String, StringLess>& formats);
    virtual void mediaConvertListForType(MediaType, std::set<String, StringLess>& formats);
    virtual String mediaFileExtentionForFormat(String format);
    // False, with the reason in `problem` when given and known, when nothing was written.
    virtual bool saveCanvas(Canvas*, String path, String format, float quality, String* problem = nullptr);

    // Movie export: the handle from startMovieExport goes through the other calls in order.
    virtual bool canExportMovie(String format);
    virtual void* startMovieExport(String path, MovieExportOptions&, MediaAbstractOptions* settings, bool flag,
        bool* result);
    virtual bool movieExportAddFrame(void* handle, Canvas* frame);
    virtual bool movieExportAddSoundChannel(void* handle, String soundPath, double a, double b, double c);
    virtual bool endMovieExport(void* handle, bool& flag, bool* result);
    // False, with the reason in `problem` when given, when the movie could not be completed.
    virtual bool finishMovieExport(void* handle, String* problem = nullptr);
    // Ends an export whose movie is not wanted (a stopped run): nothing is left of it and a
    // file it would have replaced stays as it was. The base finishes it.
    virtual void abandonMovieExport(void* handle);
    // New settings, or null when there are none or the user cancelled.
    virtual MediaAbstractOptions* askMovieExportUserSettings(View* parent, String format, MediaAbstractOptions* current);
    virtual bool hasMovieExportUserSettings(String format);

    virtual bool canConvertMovie(String from, String to);
    virtual bool doMovieConvert(String path, MovieConvertOptions&, MediaAbstractOptions* settings,
        MovieConvertProgressHandler*);
    virtual MediaAbstractOptions* askMovieConvertUserSettings(View* parent, String format, MediaAbstractOptions* current);
    virtual bool hasMovieConvertUserSettings(String format);
    // Opens the service's own settings dialog for an export (or, with `conversion`, a
    // conversion) format in `root` and returns at once: confirmed settings reach `handler` as
    // a MovieSettingsMessage; a cancelled dialog sends nothing. False when there is none.
    virtual bool showMovieSettingsDialog(RootView* root, String format, bool conversion, MediaAbstractOptions* current,
        MessageHandler* handler);

private:
    String m_name;
};

} // namespace orvel
