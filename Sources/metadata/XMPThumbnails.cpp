#include "metadata/XMPManager.h"

#include "core/Data.h"
#include "metadata/Base64.h"
#include "metadata/FreeImageBitmap.h"
#include "metadata/PhotoshopThumbnail.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPNamespaces.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <FreeImage.h>

namespace orvel {

namespace {

// Photoshop puts its own record (format, sizes, row bytes) before the JPEG data.
constexpr size_t photoshopThumbnailHeader = 28;

void swapRedAndBlue(Canvas* canvas)
{
    uint32_t* pixels = canvas->lockPixels(false);
    size_t count = size_t(canvas->width()) * size_t(canvas->height());
    for (size_t index = 0; pixels && index < count; ++index) {
        uint32_t pixel = pixels[index];
        pixels[index] = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    }
    canvas->unlockPixels();
}

} // namespace

bool XMPManager::bufferToCanvas(int format, Data& data, Canvas* canvas, int64_t maxPixels)
{
    if (!canvas)
        return false;
    FREE_IMAGE_FORMAT imageFormat = FREE_IMAGE_FORMAT(format);
    Stream& stream = data;
    if (!FreeImageBitmap::declaresAcceptableSize(imageFormat, stream, maxPixels))
        return false;
    FreeImageIO io = FreeImageBitmap::streamIO();
    FIBITMAP* bitmap = FreeImage_LoadFromHandle(imageFormat, &io, &stream, 0);
    if (!bitmap)
        return false;
    bitmap = FreeImageBitmap::asRGBBitmap(bitmap);
    if (!bitmap)
        return false;
    int width = int(FreeImage_GetWidth(bitmap));
    int height = int(FreeImage_GetHeight(bitmap));
    // Resized before the pixel lock is taken: resizing takes the drawing locks.
    canvas->setSize(width, height);
    bool sized = canvas->width() == width && canvas->height() == height;
    if (sized && width > 0 && height > 0) {
        FreeImageBitmap::copyToPixels(bitmap, canvas->lockPixels(false), width, height);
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
        return bufferToCanvas(FIF_JPEG, decoded, canvas, maxEmbeddedThumbnailPixels);
    } catch (...) {
        return false;
    }
}

// The toolkit's C interface offers no native thumbnails; the only kind ever used, the
// Photoshop thumbnail resource, is read from the file directly (a Photoshop document, or the
// image resources of a JPEG or TIFF file).
bool XMPManager::extractGlobalThumbnail(String path, Canvas* canvas)
{
    try {
        std::vector<uint8_t> resource;
        bool blueFirst = false;
        if (!readPhotoshopThumbnailResource(path, resource, &blueFirst) || resource.size() < photoshopThumbnailHeader)
            return false;
        Data jpeg(resource.data() + photoshopThumbnailHeader,
            (long long)(resource.size() - photoshopThumbnailHeader), false);
        jpeg.setPosition(0, StreamFromStart);
        if (!bufferToCanvas(FIF_JPEG, jpeg, canvas, maxEmbeddedThumbnailPixels))
            return false;
        if (blueFirst)
            swapRedAndBlue(canvas);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvel
