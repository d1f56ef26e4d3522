/*
 * Maps file extensions to FreeImage formats and, through that table, creates media for the workers
 * or decodes a file directly for the caller. Extensions are folded before every lookup in the
 * input table, so its keys must be stored folded too. Saving uses a separate table and encodes the
 * canvas in memory before the file is touched. The service tracks the media it made in a locked
 * set, which each media leaves through forgetMedia, so that its destructor can delete those that
 * remain.
 */
#include "media/FreeImageService.h"

#include "media/FreeImageErrorHandler.h"
#include "media/FreeImageMedia.h"
#include "media/MediaServer.h"
#include "metadata/FreeImageBitmap.h"
#include "platform/linux/File.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <string>
#include <vector>

namespace orvel {

namespace {

// Shared by journalAction and reportUnfinishedLoads: both must use the same prefix for a load cut
// short in one run to be recognised in the next.
constexpr const char* journalPrefix = "FreeImageImport_";

struct FormatRow {
    const char* name;
    FREE_IMAGE_FORMAT format;
};

// Names are in upper case because lookups use foldExtension; "jpg" is found as "JPG". Several
// names may lead to one format, and each is disabled on its own.
constexpr FormatRow inputRows[] = {
    { "BMP", FIF_BMP },
    { "ICO", FIF_ICO },
    { "JPG", FIF_JPEG },
    { "JIF", FIF_JPEG },
    { "JPEG", FIF_JPEG },
    { "JPE", FIF_JPEG },
    { "JNG", FIF_JNG },
    { "KOA", FIF_KOALA },
    { "IFF", FIF_LBM },
    { "LBM", FIF_LBM },
    { "MNG", FIF_MNG },
    { "PBM", FIF_PBM },
    { "PCD", FIF_PCD },
    { "PCX", FIF_PCX },
    { "PGM", FIF_PGM },
    { "PNG", FIF_PNG },
    { "PPM", FIF_PPM },
    { "RAS", FIF_RAS },
    { "TGA", FIF_TARGA },
    { "TARGA", FIF_TARGA },
    { "TIF", FIF_TIFF },
    { "TIFF", FIF_TIFF },
    { "WAP", FIF_WBMP },
    { "WBMP", FIF_WBMP },
    { "WBM", FIF_WBMP },
    { "PSD", FIF_PSD },
    { "CUT", FIF_CUT },
    { "XBM", FIF_XBM },
    { "XPM", FIF_XPM },
    { "DDS", FIF_DDS },
    { "GIF", FIF_GIF },
    { "G3", FIF_FAXG3 },
    { "SGI", FIF_SGI },
};

// These names are looked up as the caller gives them, without folding, and mediaOutputListForType
// hands out the same spellings.
constexpr FormatRow outputRows[] = {
    { "jpg", FIF_JPEG },
    { "png", FIF_PNG },
    { "bmp", FIF_BMP },
    { "gif", FIF_GIF },
    { "tif", FIF_TIFF },
    { "tga", FIF_TARGA },
};

// A bitmap holding the canvas's pixels at the depth the format is saved with; null when the
// canvas is empty or the bitmap cannot be allocated.
FIBITMAP* bitmapOfCanvas(Canvas* canvas, int bitsPerPixel)
{
    const uint32_t* pixels = canvas->lockPixels(true);
    int width = canvas->width();
    int height = canvas->height();
    FIBITMAP* bitmap = pixels ? FreeImage_Allocate(width, height, bitsPerPixel, 0, 0, 0) : nullptr;
    if (bitmap)
        FreeImageBitmap::copyFromPixels(pixels, width, height, bitmap);
    // Every lockPixels is paired with this unlock, also when it gave no pixels or the bitmap could
    // not be allocated.
    canvas->unlockPixels();
    return bitmap;
}

// GIF takes a palette; when quantising fails the 24-bit bitmap is saved as it is.
FIBITMAP* quantized(FIBITMAP* bitmap)
{
    // Takes over the bitmap it is given: on success the original is unloaded, so the caller must
    // go on with the returned pointer only.
    FIBITMAP* palette = FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT);
    if (!palette)
        return bitmap;
    FreeImage_Unload(bitmap);
    return palette;
}

// The whole file in FreeImage's own memory stream, which, unlike a Data, lets a writer seek
// past its end (the TIFF writer does); null when encoding fails. Closed by the caller.
FIMEMORY* encodeCanvas(Canvas* canvas, FREE_IMAGE_FORMAT format, float quality)
{
    FreeImage_SetOutputMessage(FreeImageErrorHandler);
    bool palette = format == FIF_GIF;
    bool jpeg = format == FIF_JPEG;
    // JPEG has no alpha channel and the GIF palette is computed from 24-bit colour; the other
    // output formats are saved with 32 bits.
    FIBITMAP* bitmap = bitmapOfCanvas(canvas, palette || jpeg ? 24 : 32);
    if (!bitmap)
        return nullptr;
    if (palette)
        bitmap = quantized(bitmap);
    FIMEMORY* encoded = FreeImage_OpenMemory();
    int flags = jpeg ? FreeImageService::jpegSaveFlags(quality) : 0;
    bool saved = encoded && FreeImage_SaveToMemory(format, bitmap, encoded, flags);
    FreeImage_Unload(bitmap);
    // A partly written stream is closed here, so the caller has something to close only when the
    // result is not null.
    if (!saved && encoded) {
        FreeImage_CloseMemory(encoded);
        encoded = nullptr;
    }
    return encoded;
}

} // namespace

FreeImageFormatTable& supportedExt()
{
    static auto* table = new FreeImageFormatTable;
    return *table;
}

FreeImageFormatTable& supportedOutputExt()
{
    static auto* table = new FreeImageFormatTable;
    return *table;
}

FreeImageService::FreeImageService()
    : ThreadedMediaService("FreeImageService", true)
{
    FreeImage_Initialise(FALSE);
    fillTables();
    reportUnfinishedLoads(journalPrefix);
}

FreeImageService::~FreeImageService()
{
    // Comes first, because the media deleted below and FreeImage itself must no longer be in use
    // by a worker.
    deleteAllThreads();
    // Media handed to a worker went with it; the others are still parked in the server's map.
    std::set<FreeImageMedia*> remaining;
    m_madeLock.lock();
    // The set is emptied under the lock and the media are deleted outside it, since forgetMedia
    // takes the same lock and erases from the same set.
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (FreeImageMedia* media : remaining) {
        // Without a service the media has nobody to report its destruction to while this object is
        // itself being torn down.
        media->service = nullptr;
        delete media;
    }
    FreeImage_DeInitialise();
}

void FreeImageService::fillTables()
{
    for (const FormatRow& row : outputRows)
        supportedOutputExt()[String(row.name)] = row.format;
    for (const FormatRow& row : inputRows)
        supportedExt()[String(row.name)] = row.format;
}

String FreeImageService::journalAction(int workerIndex)
{
    return ThreadedMediaService::journalAction(journalPrefix, workerIndex);
}

String FreeImageService::extensionOf(const String& path)
{
    // Searches backwards, so "a.tar.gz" gives "gz" and "photo." gives an empty text. A dot in a
    // folder counts when the name has none: "a.b/photo" gives "b/photo".
    for (int i = path.length() - 1; i >= 0; --i)
        if (path.unitAt(i) == '.')
            return path.subString(i + 1);
    return String();
}

String FreeImageService::foldExtension(const String& extension)
{
    // Works on a copy, unit by unit, so the length never changes and the caller's text is left
    // alone.
    std::vector<uint16_t> units(extension.units(), extension.units() + extension.length());
    for (uint16_t& unit : units)
        unit = String::foldedUnit(unit);
    return String(units.data(), int(units.size()));
}

int FreeImageService::jpegSaveFlags(float quality)
{
    // Splits 0 to 1 into four equal steps: 0.6 gives 2.4 and so case 2, while 0.75 gives exactly 3
    // and so case 3. The range test below is negated because both comparisons are false for a NaN.
    float steps = quality * 4.0f;
    // Negative, 1 and above, and not a number at all (which no int can hold): the best.
    if (!(steps >= 0.0f && steps < 4.0f))
        return JPEG_QUALITYSUPERB;
    switch (int(steps)) {
    // Each step down in quality adds one more flag to those of the step above.
    case 0:
        return JPEG_QUALITYSUPERB | JPEG_QUALITYGOOD | JPEG_QUALITYNORMAL | JPEG_QUALITYAVERAGE | JPEG_QUALITYBAD;
    case 1:
        return JPEG_QUALITYSUPERB | JPEG_QUALITYGOOD | JPEG_QUALITYNORMAL | JPEG_QUALITYAVERAGE;
    case 2:
        return JPEG_QUALITYSUPERB | JPEG_QUALITYGOOD | JPEG_QUALITYNORMAL;
    case 3:
        return JPEG_QUALITYSUPERB | JPEG_QUALITYGOOD;
    default:
        return JPEG_QUALITYSUPERB;
    }
}

MediaType FreeImageService::urlToType(String url)
{
    return supportExt(extensionOf(url)) ? MediaTypeImage : MediaTypeUnknown;
}

bool FreeImageService::supportExt(String extension) { return supportedExt().count(foldExtension(extension)) != 0; }

// Removes one name only: after "jpg" is disabled, "jpeg" is still read. Saving is unaffected
// because it has its own table.
void FreeImageService::disableExt(String extension) { supportedExt().erase(foldExtension(extension)); }

void FreeImageService::mediaOutputListForType(MediaType type, std::set<String, StringLess>& formats)
{
    if (type != MediaTypeImage)
        return;
    for (const FormatRow& row : outputRows)
        formats.insert(String(row.name));
}

bool FreeImageService::saveCanvas(Canvas* canvas, String path, String format, float quality, String* problem)
{
    auto found = supportedOutputExt().find(format);
    if (!canvas || found == supportedOutputExt().end())
        return false;
    // Encoded in memory first, so that a failure leaves the file at `path` as it was.
    FIMEMORY* encoded = encodeCanvas(canvas, found->second, quality);
    // `problem` is left untouched here; it receives a text only when the later stage reports one.
    if (!encoded)
        return false;
    BYTE* bytes = nullptr;
    DWORD size = 0;
    std::string error;
    // FreeImage_AcquireMemory lends a pointer into the stream's own buffer, so the file must be
    // written before the stream is closed.
    bool written = FreeImage_AcquireMemory(encoded, &bytes, &size)
        && File::writeWholeFile(path, bytes, (long long)size, &error);
    FreeImage_CloseMemory(encoded);
    if (!written && problem && !error.empty())
        *problem = String(error.c_str());
    return written;
}

ThreadedMedia* FreeImageService::allocMediaForURL(String url)
{
    auto found = supportedExt().find(foldExtension(extensionOf(url)));
    if (found == supportedExt().end())
        return nullptr;
    auto* media = new FreeImageMedia(found->second);
    // Set before the media is handed out, so that it can reach forgetMedia when it is destroyed.
    media->service = this;
    m_madeLock.lock();
    m_made.insert(media);
    m_madeLock.unlock();
    return media;
}

Canvas* FreeImageService::createCanvasFromURL(String url)
{
    auto found = supportedExt().find(foldExtension(extensionOf(url)));
    if (found == supportedExt().end())
        return nullptr;
    // No media is made, so nothing enters m_made; the caller owns the one reference to the canvas.
    return FreeImageMedia::canvasOfFile(url, found->second);
}

String FreeImageService::contentProblem(String url)
{
    // The decoder's words are kept per thread, so this finds them only on the thread that called
    // createCanvasFromURL. Otherwise the file's header is examined, which needs the extension to
    // be still enabled.
    String words = FreeImageMedia::decoderWordsOf(url);
    if (!words.isEmpty())
        return words;
    auto found = supportedExt().find(foldExtension(extensionOf(url)));
    return found == supportedExt().end() ? String() : FreeImageMedia::headerProblem(url, found->second);
}

void FreeImageService::forgetMedia(FreeImageMedia* media)
{
    m_madeLock.lock();
    // Once out of the set, the media cannot be deleted a second time by the service's destructor.
    m_made.erase(media);
    m_madeLock.unlock();
}

} // namespace orvel
