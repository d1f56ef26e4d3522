/*
 * Writes movies from rendered frames and converts whole files, both through FFmpeg. An export
 * lives in a heap-allocated context passed around as an opaque handle: startMovieExport makes it,
 * frames and sounds are added through it, and either finishMovieExport or abandonMovieExport
 * deletes it, after which the handle is dead. Conversion has no handle: doMovieConvert merges the
 * format's encoding with the user's settings and runs in a single call.
 */
#include "media/MovieConvertOptions.h"
#include "core/FileSystemPath.h"
#include "media/MovieExportOptions.h"
#include "media/formats/QTMovieConvertOptions.h"
#include "media/formats/QTMovieExportOptions.h"
#include "media/formats/QTMovieFormats.h"
#include "media/formats/QTMovieService.h"
#include "media/formats/QTMovieSettingsDialog.h"
#include "platform/linux/MovieEncoder.h"
#include "platform/linux/MovieTranscoder.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The handle of one export: the encoder that writes the movie.
struct QTMovieExportContext {
    MovieEncoder encoder;
};

// Any number other than 1 or 2, including 0, gives H.264.
uint32_t builtInCodecType(int builtInCodec)
{
    switch (builtInCodec) {
    case 1: return QTMovieExportOptions::codecAnimation;
    case 2: return QTMovieExportOptions::codecPhotoJPEG;
    default: return QTMovieExportOptions::codecH264;
    }
}

// settings may be null only when options.useBuiltInCodec is set, since each use of it here lies in
// a branch for the other case. startMovieExport checks this before calling.
MovieEncoding encodingFor(const MovieExportOptions& options, const QTMovieExportOptions* settings)
{
    MovieEncoding encoding;
    if (options.useBuiltInCodec) {
        encoding = movieExportEncoding(builtInCodecType(options.builtInCodec));
        encoding.frameRate = options.frameRate;
        // Animation is run-length coded frame by frame: no reordering to allow.
        encoding.frameReordering = options.builtInCodec == 0;
    } else {
        encoding = movieExportEncoding(settings->codecType);
        encoding.frameRate = settings->frameRate;
        if (const auto& session = settings->session) {
            // Without temporal compression the interval is 1, which makes every frame a key frame.
            encoding.keyFrameInterval = session->allowTemporalCompression ? session->maxKeyFrameInterval : 1;
            encoding.frameReordering = session->allowFrameReordering;
            // Quality is scaled from 0..1023 to 0..1: 512 gives about 0.5, and larger values than
            // 1023 are capped at 1. A missing or zero quality leaves the codec's own setting in
            // place.
            if (session->quality && *session->quality > 0)
                encoding.quality = std::min(1.0, double(*session->quality) / 1023.0);
            // Bytes per second become bits, so 500000 gives 4000000. Widening before the
            // multiplication keeps a large rate, such as 300000000, from overflowing 32 bits.
            if (session->averageDataRate && *session->averageDataRate > 0)
                encoding.bitRate = int64_t(*session->averageDataRate) * 8;
        }
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative rates;
    // infinity needs the second test.
    if (!(encoding.frameRate > 0) || !std::isfinite(encoding.frameRate))
        encoding.frameRate = 25.0;
    encoding.width = options.width;
    encoding.height = options.height;
    if (!options.useBuiltInCodec) {
        // Frames of another size are scaled to the one chosen.
        if (settings->width > 0 && settings->height > 0) {
            // Both sides must be set for the chosen size to count; otherwise the size of the
            // export options stands.
            encoding.width = settings->width;
            encoding.height = settings->height;
        }
        if (!settings->withSound)
            encoding.audioEncoder.clear();
    }
    return encoding;
}

} // namespace

void QTMovieService::mediaOutputListForType(MediaType type, std::set<String, StringLess>& formats)
{
    if (type == MediaTypeMovie)
        formats.insert(String(quickTimeMovieFormat));
}

void QTMovieService::mediaConvertListForType(MediaType type, std::set<String, StringLess>& formats)
{
    if (type != MediaTypeMovie)
        return;
    for (const QTMovieConversionFormat& format : movieConversionFormats())
        formats.insert(String(format.name.c_str()));
}

String QTMovieService::mediaFileExtentionForFormat(String format)
{
    // Names outside the conversion table fall through to "mov".
    if (const QTMovieConversionFormat* conversion = findMovieConversionFormat(format.asCString()))
        return String(conversion->extension.c_str());
    return String("mov");
}

bool QTMovieService::canExportMovie(String format) { return format == String(quickTimeMovieFormat); }

void* QTMovieService::startMovieExport(
    String path, MovieExportOptions& options, MediaAbstractOptions* settings, bool, bool* noSourceFrames)
{
    // FFmpeg's encoders here take every frame in one pass.
    if (noSourceFrames)
        *noSourceFrames = false;
    // Null settings and settings of another kind both give null here, and the service's defaults
    // take their place.
    auto* chosen = dynamic_cast<QTMovieExportOptions*>(settings);
    if (!chosen)
        chosen = m_defaultExportSettings;
    if (!options.useBuiltInCodec && !chosen)
        return nullptr;
    auto* context = new QTMovieExportContext;
    if (!context->encoder.open(stringToPOSIX(path), encodingFor(options, chosen))) {
        // The error text belongs to the encoder, so it is copied out before the context is
        // deleted. On this path the caller gets no handle and has nothing to finish or abandon.
        options.problem = String(context->encoder.error().c_str());
        delete context;
        return nullptr;
    }
    // Tells the caller the rate the encoder works with, which may not be the one requested: a
    // requested rate of 0, for example, has become 25 by now.
    options.resultFrameRate = context->encoder.frameRate();
    return context;
}

bool QTMovieService::movieExportAddFrame(void* handle, Canvas* frame)
{
    auto* context = static_cast<QTMovieExportContext*>(handle);
    // Empty frames are turned away before their pixels are locked.
    if (!context || !frame || frame->width() <= 0 || frame->height() <= 0)
        return false;
    const uint32_t* pixels = frame->lockPixels(true);
    bool added = pixels && context->encoder.addFrame(pixels, frame->width(), frame->height(), frame->width());
    frame->unlockPixels();
    return added;
}

bool QTMovieService::movieExportAddSoundChannel(
    void* handle, String soundPath, double sourceStart, double duration, double destinationStart)
{
    auto* context = static_cast<QTMovieExportContext*>(handle);
    if (!context)
        return false;
    context->encoder.addSound(stringToPOSIX(soundPath), sourceStart, duration, destinationStart);
    // True means that the sound was handed to the encoder.
    return true;
}

bool QTMovieService::endMovieExport(void* handle, bool& anotherPass, bool* noSourceFrames)
{
    // Tells the caller not to render the frames a second time. The encoder is not touched here, so
    // finishMovieExport must still follow to complete the file.
    anotherPass = false;
    if (noSourceFrames)
        *noSourceFrames = false;
    return handle != nullptr;
}

// Deletes the context whether or not the encoder succeeded, so the handle must not be used or
// abandoned afterwards. The error text is copied before that.
bool QTMovieService::finishMovieExport(void* handle, String* problem)
{
    auto* context = static_cast<QTMovieExportContext*>(handle);
    if (!context)
        return false;
    bool finished = context->encoder.finish();
    if (!finished && problem)
        *problem = String(context->encoder.error().c_str());
    delete context;
    return finished;
}

// A null handle does nothing, as deleting null has no effect. It takes the place of
// finishMovieExport and must not follow it.
void QTMovieService::abandonMovieExport(void* handle)
{
    // The encoder removes what it wrote as it goes.
    delete static_cast<QTMovieExportContext*>(handle);
}

bool QTMovieService::hasMovieExportUserSettings(String) { return true; }

// Only the target format decides; the source format is not looked at.
bool QTMovieService::canConvertMovie(String, String to) { return findMovieConversionFormat(to.asCString()) != nullptr; }

String QTMovieService::withExtension(const String& destination, const String& extension)
{
    std::string path = destination.asCString();
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The dot counts only after the last slash, so "/a.b/clip" with "mp4" becomes "/a.b/clip.mp4"
    // and the folder name stays whole. Only the last extension goes: "clip.tar.gz" becomes
    // "clip.tar.mp4".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    path += ".";
    path += extension.asCString();
    return String(path.c_str());
}

bool QTMovieService::doMovieConvert(
    String path, MovieConvertOptions& options, MediaAbstractOptions* settings, MovieConvertProgressHandler* handler)
{
    const QTMovieConversionFormat* format = findMovieConversionFormat(options.format.asCString());
    if (!format) {
        options.problem = String((options.format.asCString() + ": no such conversion format").c_str());
        return false;
    }
    MovieEncoding encoding = format->encoding;
    int maxWidth = format->maxWidth;
    int maxHeight = format->maxHeight;
    if (auto* chosen = dynamic_cast<QTMovieConvertOptions*>(settings)) {
        // A negative quality means none was chosen and keeps the format's own.
        if (chosen->quality >= 0)
            encoding.quality = chosen->quality;
        // The user's limits can only tighten those of the format: 1920 with a chosen 1280 gives
        // 1280, with a chosen 3840 it stays 1920. A format limit of 0 is no limit, so the chosen
        // value is taken. Formats with a fixed width ignore the user's limits.
        if (chosen->maxWidth > 0 && chosen->maxHeight > 0 && encoding.width <= 0) {
            maxWidth = maxWidth > 0 ? std::min(maxWidth, chosen->maxWidth) : chosen->maxWidth;
            maxHeight = maxHeight > 0 ? std::min(maxHeight, chosen->maxHeight) : chosen->maxHeight;
        }
    }
    String destination = withExtension(options.destination, String(format->extension.c_str()));
    MovieTranscoder::Progress progress;
    // Without a handler, progress stays an empty function. The lambda keeps only the pointer, so
    // the handler must outlive the conversion.
    if (handler)
        progress = [handler](double fraction) { return handler->movieConvertProgress(float(fraction)); };
    std::string error;
    if (!MovieTranscoder::convert(stringToPOSIX(path), stringToPOSIX(destination), encoding, maxWidth, maxHeight,
            options.withSound, progress, error, &options.soundTracksLeftOut)) {
        options.problem = String(error.c_str());
        return false;
    }
    // Set on success only, so the caller learns the path really written, which may have another
    // extension than the one it asked for.
    options.destination = destination;
    return true;
}

bool QTMovieService::hasMovieConvertUserSettings(String format)
{
    return findMovieConversionFormat(format.asCString()) != nullptr;
}

bool QTMovieService::showMovieSettingsDialog(
    RootView* root, String format, bool conversion, MediaAbstractOptions* current, MessageHandler* handler)
{
    // canConvertMovie ignores its first argument, so "mov" has no effect on the answer. An unknown
    // format returns false without opening a dialog.
    bool known = conversion ? canConvertMovie(String("mov"), format) : canExportMovie(format);
    return known && QTMovieSettingsDialog::open(root, format, conversion, current, handler) != nullptr;
}

} // namespace orvel
