#include "platform/linux/SystemImageSource.h"

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/JPEGMetadataHeader.h"
#include "platform/linux/PNGChunkWalk.h"
#include "platform/linux/PhotoshopLayout.h"
#include "platform/linux/RowPNGDecoder.h"
#include "platform/linux/RowTIFFDecoder.h"
#include "platform/linux/ScaledJPEGDecoder.h"
#include "platform/linux/ScaledWebPDecoder.h"

#include <FreeImage.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvel {

namespace {

uint32_t word(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// GdkPixbuf rows are R, G, B[, A] bytes with a stride of their own.
void copyPixbuf(GdkPixbuf* pixbuf, uint32_t* out, int width, int height)
{
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int copyWidth = std::min(width, gdk_pixbuf_get_width(pixbuf));
    int copyHeight = std::min(height, gdk_pixbuf_get_height(pixbuf));
    const guint8* base = gdk_pixbuf_read_pixels(pixbuf);
    std::fill(out, out + size_t(width) * size_t(height), 0u);
    for (int y = 0; y < copyHeight; ++y) {
        const guint8* row = base + size_t(y) * size_t(stride);
        uint32_t* target = out + size_t(y) * size_t(width);
        for (int x = 0; x < copyWidth; ++x) {
            const guint8* p = row + size_t(x) * size_t(channels);
            target[x] = word(alpha ? p[3] : 255, p[0], p[1], p[2]);
        }
    }
}

std::string takeError(GError* error, const char* fallback)
{
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

// FreeImage stores rows bottom up, each 32-bit pixel as the little-endian word the canvas uses.
void copyFreeImageRows(FIBITMAP* bitmap, uint32_t* out)
{
    int width = int(FreeImage_GetWidth(bitmap)), height = int(FreeImage_GetHeight(bitmap));
    for (int y = 0; y < height; ++y)
        std::memcpy(out + size_t(y) * size_t(width), FreeImage_GetScanLine(bitmap, height - 1 - y), size_t(width) * 4);
}

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePointer = std::unique_ptr<FILE, FileCloser>;

bool startsAsTIFF(const std::string& path)
{
    FilePointer file(fopen(path.c_str(), "rb"));
    char magic[4];
    return file && fread(magic, 1, 4, file.get()) == 4
        && (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0);
}

} // namespace

std::vector<SystemImageType> SystemImageSource::types(bool writableOnly)
{
    std::vector<SystemImageType> result;
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* item = formats; item; item = item->next) {
        auto* format = static_cast<GdkPixbufFormat*>(item->data);
        if (gdk_pixbuf_format_is_disabled(format) || (writableOnly && !gdk_pixbuf_format_is_writable(format)))
            continue;
        gchar* name = gdk_pixbuf_format_get_name(format);
        gchar** extensions = gdk_pixbuf_format_get_extensions(format);
        for (gchar** extension = extensions; extension && *extension; ++extension)
            result.push_back({ name ? name : "", *extension });
        g_strfreev(extensions);
        g_free(name);
    }
    g_slist_free(formats);
    return result;
}

std::vector<SystemImageType> SystemImageSource::readableTypes() { return types(false); }
std::vector<SystemImageType> SystemImageSource::writableTypes() { return types(true); }

SystemImageSource::SystemImageSource(std::string path)
    : m_path(std::move(path))
{
    if (access(m_path.c_str(), R_OK) != 0) {
        m_error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return;
    }
    // The desktop's TIFF loader takes in the whole file before it tells the size.
    if (startsAsTIFF(m_path) && RowTIFFDecoder::readSize(m_path, m_width, m_height)) {
        m_isTIFF = true;
        return;
    }
    // And the desktop's WebP loader decodes the whole picture to tell its size.
    if (ScaledWebPDecoder::readSize(m_path, m_width, m_height)) {
        m_isWebP = true;
        return;
    }
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(m_path.c_str(), &m_width, &m_height);
    if (!format || m_width <= 0 || m_height <= 0) {
        m_width = m_height = 0;
        openWithFreeImage();
        return;
    }
    gchar* name = gdk_pixbuf_format_get_name(format);
    m_isJPEG = name && std::strcmp(name, "jpeg") == 0;
    m_isPNG = name && std::strcmp(name, "png") == 0;
    m_isTIFF = name && std::strcmp(name, "tiff") == 0;
    g_free(name);
}

bool SystemImageSource::decodeInto(uint32_t* pixels, int width, int height)
{
    if (!hasImage() || width <= 0 || height <= 0) {
        m_error = "no image to decode";
        return false;
    }
    if (!fitsDecodeAt(width, height))
        return false;
    if (m_freeImageFormat >= 0)
        return decodeWithFreeImage(pixels, width, height);
    if (m_isJPEG)
        return decodeJPEG(pixels, width, height);
    if (m_isPNG)
        return decodePNG(pixels, width, height);
    if (m_isTIFF)
        return decodeTIFF(pixels, width, height);
    if (m_isWebP)
        return decodeWith(ScaledWebPDecoder(m_path), pixels, width, height);
    FilePointer file(fopen(m_path.c_str(), "rb"));
    if (!file) {
        m_error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return false;
    }

    // The loaders of the other formats (GIF ...) hold the whole image beside the scaled one
    // until they close.
    DecodeMemoryBudget::Reservation working(DecodeMemoryBudget::shared(),
        (int64_t(m_width) * m_height + int64_t(width) * height) * int64_t(sizeof(uint32_t)));
    // Fed in pieces, so that the loader decodes at the wanted size and reports a damaged end.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (width != m_width || height != m_height)
        gdk_pixbuf_loader_set_size(loader, width, height);
    GError* error = nullptr;
    bool fed = true;
    std::vector<guchar> buffer(1 << 16);
    size_t count;
    while (fed && (count = fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        fed = gdk_pixbuf_loader_write(loader, buffer.data(), count, &error);
    bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    bool decoded = fed && closed && pixbuf && !ferror(file.get());
    if (decoded) {
        copyPixbuf(pixbuf, pixels, width, height);
        const gchar* orientation = gdk_pixbuf_get_option(pixbuf, "orientation");
        m_orientation = orientation ? std::atoi(orientation) : 0;
    }
    else
        m_error = takeError(std::exchange(error, nullptr), "the image could not be decoded");
    if (error)
        g_error_free(error);
    g_object_unref(loader);
    return decoded;
}

bool SystemImageSource::fitsDecodeAt(int width, int height)
{
    m_refusal = Refusal::none;
    if (!hasImage() || width <= 0 || height <= 0)
        return refuse(Refusal::damaged, "no image to decode");
    if (m_isTIFF)
        return fitsWith(RowTIFFDecoder(m_path), width, height);
    if (m_isPNG)
        return fitsWith(RowPNGDecoder(m_path), width, height);
    if (m_isWebP)
        return fitsWith(ScaledWebPDecoder(m_path), width, height);
    // The JPEG decoder bounds its own working memory as it starts; a file cut short shows the
    // part that decodes, but not one far shorter than its pixels could ever be coded in.
    if (m_isJPEG)
        return jpegLengthFits();
    if (m_freeImageFormat == FIF_PSD && !photoshopDataFits())
        return false;
    return wholePictureFits();
}

template <class Decoder>
bool SystemImageSource::fitsWith(Decoder&& decoder, int width, int height)
{
    if (decoder.fitsAt(width, height))
        return true;
    return refuse(decoder.tooLarge() ? Refusal::tooLarge : Refusal::damaged, decoder.error());
}

bool SystemImageSource::refuse(Refusal refusal, std::string reason)
{
    m_refusal = refusal;
    m_error = std::move(reason);
    return false;
}

// Decoded at the DCT scale that covers the wanted size, a fraction of a full decode's work.
bool SystemImageSource::decodeJPEG(uint32_t* pixels, int width, int height)
{
    return decodeWith(ScaledJPEGDecoder(m_path), pixels, width, height);
}

// Shrunk as the rows arrive: a decode holds a few rows, not the picture. A file cut short in its
// image data gives the part there is, as the desktop's loader did.
bool SystemImageSource::decodePNG(uint32_t* pixels, int width, int height)
{
    return decodeWith(RowPNGDecoder(m_path), pixels, width, height);
}

bool SystemImageSource::decodeTIFF(uint32_t* pixels, int width, int height)
{
    return decodeWith(RowTIFFDecoder(m_path), pixels, width, height);
}

bool SystemImageSource::jpegLengthFits()
{
    // Each 8 x 8 block of a component takes a bit at least (its DC code), a progressive file's
    // first scan included.
    constexpr int64_t largestPixelsPerByte = 8 * 64;
    struct stat status {};
    if (::stat(m_path.c_str(), &status) != 0 || int64_t(m_width) * m_height <= int64_t(status.st_size) * largestPixelsPerByte)
        return true;
    return refuse(Refusal::damaged, "the JPEG data is damaged: the file is far too short for its "
        + std::to_string(m_width) + " x " + std::to_string(m_height) + " pixels");
}

// FreeImage reads a Photoshop document's merged image with the lengths it declares.
bool SystemImageSource::photoshopDataFits()
{
    PhotoshopLayout layout(m_path);
    return layout.imageDataFits() || refuse(Refusal::damaged, layout.error());
}

// A file cut short still decodes; what was wrong with it is kept for the log.
template <class Decoder>
bool SystemImageSource::decodeWith(Decoder&& decoder, uint32_t* pixels, int width, int height)
{
    bool decoded = decoder.decodeInto(pixels, width, height);
    if (decoded)
        m_orientation = decoder.orientation();
    bool truncated = false;
    if constexpr (requires { decoder.truncated(); })
        truncated = decoder.truncated();
    if (!decoded || truncated)
        m_error = decoder.error();
    return decoded;
}

// The desktop's loaders and FreeImage hold the whole picture: a few bytes of file may declare
// one of gigabytes, refused before they are asked for it.
bool SystemImageSource::wholePictureFits()
{
    int64_t bytes = int64_t(m_width) * m_height * m_wholeBytesPerPixel;
    if (bytes <= DecodeMemoryBudget::largestDecodeBytes)
        return true;
    return refuse(Refusal::tooLarge, "the image is too large to decode: its " + std::to_string(m_width) + " x "
        + std::to_string(m_height) + " pixels need " + std::to_string(bytes >> 20) + " MB");
}

// The desktop has no loader for some formats that the service takes on every system (Radiance
// HDR among them): FreeImage reads those, tone-mapped to 8 bits.
void SystemImageSource::openWithFreeImage()
{
    int format = -1;
    FIBITMAP* header = loadWithoutPixels(m_path, &format);
    if (header) {
        m_width = int(FreeImage_GetWidth(header));
        m_height = int(FreeImage_GetHeight(header));
        // Its own pixels, then their 8-bit copy.
        m_wholeBytesPerPixel = int(FreeImage_GetBPP(header) / 8) + 4;
        FreeImage_Unload(header);
    }
    if (!hasImage()) {
        m_width = m_height = 0;
        m_error = "no image reader takes the file";
        return;
    }
    m_freeImageFormat = format;
}

FIBITMAP* SystemImageSource::loadWithoutPixels(const std::string& path, int* format)
{
    FREE_IMAGE_FORMAT type = FreeImage_GetFileType(path.c_str(), 0);
    if (type == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(type) || !FreeImage_FIFSupportsNoPixels(type))
        return nullptr;
    // FreeImage asks for a PNG text chunk's whole declared length before it reads it.
    if (type == FIF_PNG && PNGChunkWalk::of(path).textRunsPast)
        return nullptr;
    if (format)
        *format = int(type);
    return FreeImage_Load(type, path.c_str(), FIF_LOAD_NOPIXELS);
}

FIBITMAP* SystemImageSource::loadMetadataWithoutPixels(const std::string& path)
{
    std::vector<uint8_t> header = JPEGMetadataHeader::read(path);
    if (header.empty())
        return loadWithoutPixels(path);
    FIMEMORY* memory = FreeImage_OpenMemory(header.data(), DWORD(header.size()));
    FIBITMAP* bitmap = memory ? FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS) : nullptr;
    if (memory)
        FreeImage_CloseMemory(memory);
    return bitmap;
}

bool SystemImageSource::decodeWithFreeImage(uint32_t* pixels, int width, int height)
{
    FIBITMAP* bitmap = FreeImage_Load(FREE_IMAGE_FORMAT(m_freeImageFormat), m_path.c_str(), 0);
    if (bitmap && FreeImage_GetImageType(bitmap) != FIT_BITMAP) {
        FIBITMAP* mapped = FreeImage_ToneMapping(bitmap, FITMO_DRAGO03, 0, 0);
        FreeImage_Unload(bitmap);
        bitmap = mapped;
    }
    if (bitmap && (int(FreeImage_GetWidth(bitmap)) != width || int(FreeImage_GetHeight(bitmap)) != height)) {
        FIBITMAP* scaled = FreeImage_Rescale(bitmap, width, height, FILTER_BILINEAR);
        FreeImage_Unload(bitmap);
        bitmap = scaled;
    }
    FIBITMAP* converted = bitmap ? FreeImage_ConvertTo32Bits(bitmap) : nullptr;
    if (bitmap)
        FreeImage_Unload(bitmap);
    if (!converted) {
        m_error = "the image could not be decoded";
        return false;
    }
    copyFreeImageRows(converted, pixels);
    FreeImage_Unload(converted);
    return true;
}

DecodedPixels SystemImageSource::embeddedThumbnail()
{
    DecodedPixels result;
    FIBITMAP* header = loadMetadataWithoutPixels(m_path);
    if (!header)
        return result;
    FIBITMAP* thumbnail = FreeImage_GetThumbnail(header);
    FIBITMAP* converted = thumbnail ? FreeImage_ConvertTo32Bits(thumbnail) : nullptr;
    if (converted) {
        result.width = int(FreeImage_GetWidth(converted));
        result.height = int(FreeImage_GetHeight(converted));
        result.pixels.resize(size_t(result.width) * size_t(result.height));
        copyFreeImageRows(converted, result.pixels.data());
        FreeImage_Unload(converted);
    }
    FreeImage_Unload(header);
    return result;
}

} // namespace orvel
