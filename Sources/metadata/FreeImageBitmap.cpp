#include "metadata/FreeImageBitmap.h"

#include "core/Stream.h"
#include "platform/linux/FreeImageIO.h"
#include "render/Canvas.h"

namespace orvel {

FreeImageIO FreeImageBitmap::streamIO()
{
    FreeImageIO io;
    io.read_proc = FIfunc_StreamReadProc;
    io.write_proc = FIfunc_StreamWriteProc;
    io.seek_proc = FIfunc_StreamSeekProc;
    io.tell_proc = FIfunc_StreamTellProc;
    return io;
}

bool FreeImageBitmap::declaresAcceptableSize(FREE_IMAGE_FORMAT format, Stream& stream, int64_t maxPixels)
{
    if (!FreeImage_FIFSupportsNoPixels(format))
        return true;
    FreeImageIO io = streamIO();
    long long start = stream.position();
    FIBITMAP* header = FreeImage_LoadFromHandle(format, &io, &stream, FIF_LOAD_NOPIXELS);
    stream.setPosition(start, StreamFromStart);
    if (!header)
        return true; // the full load decides
    int64_t width = FreeImage_GetWidth(header);
    int64_t height = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return width <= Canvas::maxStoredSide && height <= Canvas::maxStoredSide
        && width * height <= maxPixels;
}

namespace {

bool holdsRGBPixels(FIBITMAP* bitmap)
{
    FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(bitmap);
    unsigned bpp = FreeImage_GetBPP(bitmap);
    return FreeImage_GetImageType(bitmap) == FIT_BITMAP && (colorType == FIC_RGB || colorType == FIC_RGBALPHA)
        && (bpp == 24 || bpp == 32);
}

// The types of one sample per pixel, which the 32-bit conversion does not take.
bool isSingleChannel(FREE_IMAGE_TYPE type)
{
    switch (type) {
    case FIT_UINT16:
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
        return true;
    default:
        return false;
    }
}

} // namespace

FIBITMAP* FreeImageBitmap::asRGBBitmap(FIBITMAP* bitmap)
{
    if (holdsRGBPixels(bitmap))
        return bitmap;
    if (isSingleChannel(FreeImage_GetImageType(bitmap))) {
        FIBITMAP* grey = FreeImage_ConvertToStandardType(bitmap, TRUE);
        FreeImage_Unload(bitmap);
        if (!grey)
            return nullptr;
        bitmap = grey;
    }
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    return converted;
}

void FreeImageBitmap::copyToPixels(FIBITMAP* bitmap, uint32_t* pixels, int width, int height)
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

void FreeImageBitmap::copyFromPixels(const uint32_t* pixels, int width, int height, FIBITMAP* bitmap)
{
    unsigned bytesPerPixel = FreeImage_GetBPP(bitmap) / 8;
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = pixels + size_t(y) * size_t(width);
        uint8_t* target = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x, target += bytesPerPixel) {
            uint32_t word = source[x];
            target[FI_RGBA_RED] = uint8_t(word >> 16);
            target[FI_RGBA_GREEN] = uint8_t(word >> 8);
            target[FI_RGBA_BLUE] = uint8_t(word);
            if (bytesPerPixel == 4)
                target[FI_RGBA_ALPHA] = uint8_t(word >> 24);
        }
    }
}

} // namespace orvel
