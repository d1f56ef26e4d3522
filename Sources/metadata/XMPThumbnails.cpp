#include "metadata/XMPManager.h"

#include "core/Data.h"
#include "metadata/Base64.h"
#include "metadata/PhotoshopThumbnail.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPNamespaces.h"
#include "platform/linux/FreeImageIO.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <FreeImage.h>

namespace orvel {

namespace {

// Photoshop puts its own record (format, sizes, row bytes) before the JPEG data.
constexpr size_t photoshopThumbnailHeader = 28;

FreeImageIO dataIO()
{
    FreeImageIO io;
    io.read_proc = FIfunc_ReadProc;
    io.write_proc = FIfunc_WriteProc;
    io.seek_proc = FIfunc_SeekProc;
    io.tell_proc = FIfunc_TellProc;
    return io;
}

// A damaged header may declare gigapixels within a few bytes: ask for the size alone first.
bool declaresAcceptableSize(FREE_IMAGE_FORMAT format, FreeImageIO& io, Data& data)
{
    long long start = data.position();
    FIBITMAP* header = FreeImage_LoadFromHandle(format, &io, &data, FIF_LOAD_NOPIXELS);
    data.setPosition(start, StreamFromStart);
    if (!header)
        return true; // the full load decides
    int64_t width = FreeImage_GetWidth(header);
    int64_t height = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return width <= Canvas::maxStoredSide && height <= Canvas::maxStoredSide
        && width * height <= Canvas::maxStoredPixels;
}

// A bitmap of 24 or 32 bits in RGB order, converting any other; null when that fails.
FIBITMAP* asRGBBitmap(FIBITMAP* bitmap)
{
    FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(bitmap);
    unsigned bpp = FreeImage_GetBPP(bitmap);
    if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && (colorType == FIC_RGB || colorType == FIC_RGBALPHA)
        && (bpp == 24 || bpp == 32))
        return bitmap;
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    return converted;
}

void copyPixels(FIBITMAP* bitmap, uint32_t* pixels, int width, int height)
{
    unsigned bytesPerPixel = FreeImage_GetBPP(bitmap) / 8;
    unsigned pitch = FreeImage_GetPitch(bitmap);
    const uint8_t* sourceRow = FreeImage_GetBits(bitmap);
    // FreeImage's rows run bottom to top; the byte offsets of the channels follow its build.
    for (int y = 0; y < height; ++y, sourceRow += pitch) {
        uint32_t* target = pixels + size_t(height - 1 - y) * size_t(width);
        const uint8_t* source = sourceRow;
        for (int x = 0; x < width; ++x, source += bytesPerPixel) {
            uint32_t alpha = bytesPerPixel == 4 ? source[FI_RGBA_ALPHA] : 0xFF;
            target[x] = alpha << 24 | uint32_t(source[FI_RGBA_RED]) << 16 | uint32_t(source[FI_RGBA_GREEN]) << 8
                | source[FI_RGBA_BLUE];
        }
    }
}

} // namespace

bool XMPManager::bufferToCanvas(int format, Data& data, Canvas* canvas)
{
    if (!canvas)
        return false;
    FREE_IMAGE_FORMAT imageFormat = FREE_IMAGE_FORMAT(format);
    FreeImageIO io = dataIO();
    if (!declaresAcceptableSize(imageFormat, io, data))
        return false;
    FIBITMAP* bitmap = FreeImage_LoadFromHandle(imageFormat, &io, &data, 0);
    if (!bitmap)
        return false;
    bitmap = asRGBBitmap(bitmap);
    if (!bitmap)
        return false;
    int width = int(FreeImage_GetWidth(bitmap));
    int height = int(FreeImage_GetHeight(bitmap));
    // Resized before the pixel lock is taken: resizing takes the drawing locks.
    canvas->setSize(width, height);
    bool sized = canvas->width() == width && canvas->height() == height;
    if (sized && width > 0 && height > 0) {
        copyPixels(bitmap, canvas->lockPixels(false), width, height);
        canvas->unlockPixels();
    }
    FreeImage_Unload(bitmap);
    // An image with no rows leaves an empty canvas, as it should; a failed allocation fails.
    return sized || width == 0 || height == 0;
}

bool XMPManager::extractThumbnail(String path, Canvas* canvas)
{
    try {
        XMPFileHandle files;
        XMPMetaHandle meta;
        XMPStringHandle encoded;
        if (!files || !meta || !encoded)
            return false;
        std::string systemPath = stringToASCIIPath(path);
        if (!openFile(systemPath.c_str(), readFlags(0), files.get()))
            return false;
        files.setOpen();
        if (!xmp_files_get_xmp(files.get(), meta.get())
            || !xmp_has_property(meta.get(), XMPNamespace::Basic, "xmp:Thumbnails")
            || !xmp_get_property(
                meta.get(), XMPNamespace::Basic, "xmp:Thumbnails[1]/xmpGImg:image", encoded.get(), nullptr))
            return false;
        Data decoded;
        base64Decode(xmp_string_cstr(encoded.get()), xmp_string_len(encoded.get()), decoded);
        if (decoded.size() == 0)
            return false;
        decoded.setPosition(0, StreamFromStart);
        return bufferToCanvas(FIF_JPEG, decoded, canvas);
    } catch (...) {
        return false;
    }
}

// The toolkit's C interface offers no native thumbnails; the only kind ever used, the
// Photoshop thumbnail resource, is read from the document directly.
bool XMPManager::extractGlobalThumbnail(String path, Canvas* canvas)
{
    try {
        std::vector<uint8_t> resource;
        if (!readPhotoshopThumbnailResource(path, resource) || resource.size() < photoshopThumbnailHeader)
            return false;
        Data jpeg(resource.data() + photoshopThumbnailHeader,
            (long long)(resource.size() - photoshopThumbnailHeader), false);
        jpeg.setPosition(0, StreamFromStart);
        return bufferToCanvas(FIF_JPEG, jpeg, canvas);
    } catch (...) {
        return false;
    }
}

} // namespace orvel
