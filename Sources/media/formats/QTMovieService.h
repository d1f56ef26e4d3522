#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMediaService.h"

#include <map>
#include <set>

namespace orvel {

class QTMovieExportOptions;
class QTMovieMedia;

// The service of movies and sounds, read through FFmpeg. Registered last, it sees only the
// paths that no other service took. Its loads run on one worker thread of its own.
//
// The import table is filled by the constructor and only read afterwards; disableExt must
// not run while the service is in use.
class QTMovieService : public ThreadedMediaService {
public:
    QTMovieService();
    ~QTMovieService() override;

    MediaType urlToType(String url) override;
    bool supportExt(String extension) override;
    // From the container's header alone: one that FFmpeg does not open as a container it
    // claims, or whose frames no decoder takes, could never play.
    String contentProblem(String url) override;
    void disableExt(String extension) override;
    ThreadedMedia* allocMediaForURL(String url) override;

    // Movie export writes QuickTime movies frame by frame; conversion turns whole files into
    // the formats FFmpeg can write. Both run on the caller's thread, several at once.
    void mediaOutputListForType(MediaType, std::set<String, StringLess>& formats) override;
    void mediaConvertListForType(MediaType, std::set<String, StringLess>& formats) override;
    String mediaFileExtentionForFormat(String format) override;
    bool canExportMovie(String format) override;
    void* startMovieExport(String path, MovieExportOptions&, MediaAbstractOptions* settings, bool allowMultiPass,
        bool* noSourceFrames) override;
    bool movieExportAddFrame(void* handle, Canvas* frame) override;
    bool movieExportAddSoundChannel(void* handle, String soundPath, double sourceStart, double duration,
        double destinationStart) override;
    bool endMovieExport(void* handle, bool& anotherPass, bool* noSourceFrames) override;
    bool finishMovieExport(void* handle, String* problem = nullptr) override;
    void abandonMovieExport(void* handle) override;
    bool hasMovieExportUserSettings(String format) override;
    bool canConvertMovie(String from, String to) override;
    bool doMovieConvert(String path, MovieConvertOptions&, MediaAbstractOptions* settings,
        MovieConvertProgressHandler*) override;
    bool hasMovieConvertUserSettings(String format) override;
    bool showMovieSettingsDialog(RootView* root, String format, bool conversion, MediaAbstractOptions* current,
        MessageHandler* handler) override;

    // The destination with the extension of its last path component replaced by `extension`
    // (added when it has none).
    static String withExtension(const String& destination, const String& extension);
    // The options an export without settings of its own uses.
    QTMovieExportOptions* defaultExportSettings() const { return m_defaultExportSettings; }

    // "QTMovieImport_" and the worker index: the crash-journal action around a load.
    static String journalAction(int workerIndex);
    // A to Z folded to lower case, other characters kept.
    static String foldExtension(String extension);
    // The folded extension of a path.
    static String extensionOf(String path);

    // Folded extension to MediaTypeMovie or MediaTypeSound.
    const std::map<String, MediaType, StringLess>& importTable() const { return importTypes; }

    // A media that is destroyed tells its service.
    void forgetMedia(QTMovieMedia*);

private:
    std::map<String, MediaType, StringLess> importTypes;
    QTMovieExportOptions* m_defaultExportSettings { nullptr };
    // The media made and not yet destroyed: the media server leaves the ones it parks to
    // their service at its end.
    Lock m_madeLock;
    std::set<QTMovieMedia*> m_made;
};

} // namespace orvel
