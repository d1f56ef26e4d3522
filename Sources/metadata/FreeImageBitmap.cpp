/*
 * Checks the size a picture declares before it is fully decoded, and moves pixels between
 * FreeImage bitmaps and 32-bit words. The size checks start at the stream's current position and
 * put it back, so that a load can follow on the same stream. asRGBBitmap takes over the bitmap it
 * is given and yields the 24 or 32-bit layout that copyToPixels reads.
 */
#include "metadata/FreeImageBitmap.h"

#include "core/Stream.h"
#include "platform/linux/FreeImageIO.h"
#include "platform/linux/PNGChunkWalk.h"
#include "render/Canvas.h"

#include <optional>

namespace orvel {

FreeImageIO FreeImageBitmap::streamIO()
{
    // The struct carries only function pointers; the stream travels beside it as the handle, as in
    // headerSize.
    FreeImageIO io;
    io.read_proc = FIfunc_StreamReadProc;
    io.write_proc = FIfunc_StreamWriteProc;
    io.seek_proc = FIfunc_StreamSeekProc;
    io.tell_proc = FIfunc_StreamTellProc;
    return io;
}

namespace {

using DeclaredSize = FreeImageBitmap::DeclaredSize;

bool isStartOfFrame(int marker)
{
    // C4, C8 and CC lie within the range but start no frame: they are the Huffman tables, a
    // reserved code and the arithmetic coding conditions.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The size in a JPEG's frame header, found by walking the segments from the stream's position.
// The JPEG decoder cannot be asked instead: even for the header alone it sets up its buffers
// for the declared size, a gigabyte for a crafted progressive file.
std::optional<DeclaredSize> jpegFrameSize(Stream& stream)
{
    unsigned char start[2];
    if (stream.read(start, 2) != 2 || start[0] != 0xFF || start[1] != 0xD8)
        return std::nullopt;
    // Far more segments than any file has before its frame header.
    for (int segment = 0; segment < 1024; ++segment) {
        unsigned char marker[2];
        if (stream.read(marker, 2) != 2 || marker[0] != 0xFF)
            return std::nullopt;
        // Any number of 0xFF fill bytes may stand before the marker code: FF FF E0 is read as
        // marker E0.
        while (marker[1] == 0xFF) {
            if (stream.read(&marker[1], 1) != 1)
                return std::nullopt;
        }
        unsigned char length[2];
        if (stream.read(length, 2) != 2)
            return std::nullopt;
        // The length counts its own two bytes, so 00 10 leaves a payload of 14; a declared 0 or 1
        // comes out negative and is refused.
        int payload = (length[0] << 8 | length[1]) - 2;
        if (payload < 0)
            return std::nullopt;
        if (isStartOfFrame(marker[1])) {
            unsigned char frame[5];
            if (payload < 5 || stream.read(frame, 5) != 5)
                return std::nullopt;
            // The frame starts with the sample precision, then height, then width: 08 02 58 03 20
            // is 800 wide and 600 high.
            return DeclaredSize { frame[3] << 8 | frame[4], frame[1] << 8 | frame[2] };
        }
        // At the scan data or the end of the image, no frame header has come before the picture
        // data, so there is no size to report.
        if (marker[1] == 0xDA || marker[1] == 0xD9)
            return std::nullopt;
        stream.setPosition(payload, StreamFromCurrent);
    }
    return std::nullopt;
}

// Leaves the stream wherever the header read ended; declaredSize puts it back.
std::optional<DeclaredSize> headerSize(FREE_IMAGE_FORMAT format, Stream& stream)
{
    if (format == FIF_JPEG)
        return jpegFrameSize(stream);
    FreeImageIO io = FreeImageBitmap::streamIO();
    FIBITMAP* header = FreeImage_LoadFromHandle(format, &io, &stream, FIF_LOAD_NOPIXELS);
    if (!header)
        return std::nullopt;
    DeclaredSize size { FreeImage_GetWidth(header), FreeImage_GetHeight(header) };
    // A bitmap loaded without pixels is still an allocated bitmap and has to be unloaded.
    FreeImage_Unload(header);
    return size;
}

} // namespace

bool FreeImageBitmap::declaresAcceptableSize(FREE_IMAGE_FORMAT format, Stream& stream, int64_t maxPixels)
{
    if (format != FIF_JPEG && !FreeImage_FIFSupportsNoPixels(format))
        return true;
    // The picture may begin in the middle of the stream, so the chunk walk's offsets are counted
    // from here.
    long long start = stream.position();
    // FreeImage asks for a PNG text chunk's whole declared length before it reads it.
    if (format == FIF_PNG) {
        auto read = [&](long long offset, unsigned char* bytes, size_t count) {
            stream.setPosition(start + offset, StreamFromStart);
            return stream.read(bytes, (long long)count) == (long long)count;
        };
        bool runsPast = PNGChunkWalk::of(read, stream.size() - start).textRunsPast;
        // Has to come before either outcome: the walk has moved the stream, and declaredSize below
        // reads from the current position.
        stream.setPosition(start, StreamFromStart);
        if (runsPast)
            return false;
    }
    std::optional<DeclaredSize> size = declaredSize(format, stream);
    if (!size)
        return format != FIF_JPEG; // the full load decides; a JPEG without a frame header has no picture
    // Each side is checked before the product, so that only sides a canvas can store are
    // multiplied.
    return size->width <= Canvas::maxStoredSide && size->height <= Canvas::maxStoredSide
        && size->width * size->height <= maxPixels;
}

std::optional<FreeImageBitmap::DeclaredSize> FreeImageBitmap::declaredSize(FREE_IMAGE_FORMAT format, Stream& stream)
{
    if (format != FIF_JPEG && !FreeImage_FIFSupportsNoPixels(format))
        return std::nullopt;
    long long start = stream.position();
    std::optional<DeclaredSize> size = headerSize(format, stream);
    stream.setPosition(start, StreamFromStart);
    return size;
}

namespace {

bool holdsRGBPixels(FIBITMAP* bitmap)
{
    FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(bitmap);
    unsigned bpp = FreeImage_GetBPP(bitmap);
    // The depth is checked as well as the colour type, because a 16-bit bitmap can also be of RGB
    // type, and the copy loops need whole bytes per channel.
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
        // TRUE stretches the samples' own range to 0 to 255: in an image that runs from 100 to
        // 300, a sample of 200 becomes about 128.
        FIBITMAP* grey = FreeImage_ConvertToStandardType(bitmap, TRUE);
        // Unloaded before the result is checked, so that the caller's bitmap is gone on failure
        // too and must not be used again.
        FreeImage_Unload(bitmap);
        if (!grey)
            return nullptr;
        bitmap = grey;
    }
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    return converted;
}

// `width` and `height` must not exceed the bitmap's own, and `pixels` needs room for their
// product; neither is checked here.
void FreeImageBitmap::copyToPixels(FIBITMAP* bitmap, uint32_t* pixels, int width, int height)
{
    unsigned bytesPerPixel = FreeImage_GetBPP(bitmap) / 8;
    // The pitch includes the padding of rows to four bytes: five 24-bit pixels take 15 bytes, but
    // the next row starts 16 further on.
    unsigned pitch = FreeImage_GetPitch(bitmap);
    const uint8_t* sourceRow = FreeImage_GetBits(bitmap);
    // FreeImage's rows run bottom to top; the byte offsets of the channels follow its build.
    for (int y = 0; y < height; ++y, sourceRow += pitch) {
        // With a height of 3, the first stored row goes to row 2 of the target.
        uint32_t* target = pixels + size_t(height - 1 - y) * size_t(width);
        const uint8_t* source = sourceRow;
        for (int x = 0; x < width; ++x, source += bytesPerPixel) {
            uint32_t alpha = bytesPerPixel == 4 ? source[FI_RGBA_ALPHA] : 0xFF;
            // An opaque pixel of red 0x12, green 0x34 and blue 0x56 becomes 0xFF123456.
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
            // In a 24-bit row the alpha offset already belongs to the next pixel, or lies behind
            // the last one.
            if (bytesPerPixel == 4)
                target[FI_RGBA_ALPHA] = uint8_t(word >> 24);
        }
    }
}

} // namespace orvel
