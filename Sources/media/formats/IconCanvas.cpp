/*
 * Turns a platform icon bitmap into straight-alpha pixel words on a canvas. drawFileIcon fetches
 * the bitmap and hands it to nsimageToCanvas, which checks the byte layout, sizes and clears the
 * canvas, then converts row by row between lockPixels and unlockPixels. Source rows may be padded,
 * while the canvas rows are packed at exactly width words each.
 */
#include "media/formats/IconCanvas.h"

#include "platform/linux/FileIcon.h"
#include "render/Canvas.h"

#include <cstdint>

namespace orvel {

namespace {

constexpr int iconSide = 256;

uint32_t word(unsigned alpha, unsigned red, unsigned green, unsigned blue)
{
    // Alpha takes the top byte: word(255, 1, 2, 3) is 0xFF010203.
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Premultiplied values above their alpha come from broken bitmaps; they are kept in range.
unsigned unpremultiplied(unsigned value, unsigned alpha)
{
    // Alpha must not be 0 here, so callers test it first. 64 at alpha 128 gives 127; 200 at alpha
    // 100 gives 510, cut to 255.
    unsigned straight = value * 255 / alpha;
    return straight > 255 ? 255 : straight;
}

void convertRow(const uint8_t* source, uint32_t* out, int width, int bitsPerPixel)
{
    for (int x = 0; x < width; ++x) {
        switch (bitsPerPixel) {
        case 32: {
            const uint8_t* p = source + x * 4;
            unsigned a = p[3];
            out[x] = a == 0 ? 0
                            : word(a, unpremultiplied(p[0], a), unpremultiplied(p[1], a), unpremultiplied(p[2], a));
            break;
        }
        case 24: {
            const uint8_t* p = source + x * 3;
            out[x] = word(255, p[0], p[1], p[2]);
            break;
        }
        case 16: {
            const uint8_t* p = source + x * 2;
            unsigned a = p[1];
            unsigned grey = a == 0 ? 0 : unpremultiplied(p[0], a);
            out[x] = a == 0 ? 0 : word(a, grey, grey, grey);
            break;
        }
        case 8:
            out[x] = word(255, source[x], source[x], source[x]);
            break;
        default:
            return;
        }
    }
}

} // namespace

void nsimageToCanvas(const IconBitmap* image, Canvas* canvas)
{
    if (!image || !canvas || image->width <= 0 || image->height <= 0)
        return;
    int bytesPerPixel = image->bitsPerPixel / 8;
    // A representation whose rows would run past its bytes is not read at all.
    size_t rowBytes = size_t(image->width) * size_t(bytesPerPixel);
    // The last row needs only its pixels, not its padding: 10 pixels of 32 bits, 64 bytes per row
    // and 3 rows need 64 * 2 + 40 = 168 bytes.
    if (image->bytesPerRow < 0 || size_t(image->bytesPerRow) < rowBytes
        || image->bytes.size() < size_t(image->bytesPerRow) * size_t(image->height - 1) + rowBytes)
        return;
    canvas->setSize(image->width, image->height);
    // If the canvas did not take the size, the row writes below would run past its pixels.
    if (canvas->width() != image->width || canvas->height() != image->height)
        return;
    canvas->clear(Color {});
    uint32_t* pixels = canvas->lockPixels(false);
    for (int y = 0; y < image->height; ++y)
        convertRow(image->bytes.data() + size_t(y) * size_t(image->bytesPerRow),
            pixels + size_t(y) * size_t(image->width), image->width, image->bitsPerPixel);
    canvas->unlockPixels();
}

bool drawFileIcon(const String& path, Canvas* canvas)
{
    std::optional<IconBitmap> icon = fileIcon(path, iconSide);
    if (!icon)
        return false;
    nsimageToCanvas(&*icon, canvas);
    return true;
}

} // namespace orvel
