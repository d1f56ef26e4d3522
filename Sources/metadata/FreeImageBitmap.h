#pragma once

#include "render/Canvas.h"

#include <FreeImage.h>
#include <cstdint>
#include <optional>

namespace orvel {

class Stream;

// The steps between a FreeImage bitmap and a canvas's pixel words that every decoder of the
// program shares.
class FreeImageBitmap {
public:
    FreeImageBitmap() = delete;

    // The callbacks over an orvel::Stream; the handle to load from or save to is a Stream*.
    static FreeImageIO streamIO();

    // A damaged header may declare gigapixels within a few bytes: asks the format for the size
    // alone, from the stream's position, and puts the position back. True when the size fits a
    // canvas, and when the format cannot read a header alone (the full load decides then).
    static bool declaresAcceptableSize(FREE_IMAGE_FORMAT, Stream&, int64_t maxPixels = Canvas::maxStoredPixels);
    struct DeclaredSize {
        int64_t width { 0 };
        int64_t height { 0 };
    };
    // The size the header declares, read as declaresAcceptableSize reads it; none when the
    // format cannot read a header alone or the header does not read.
    static std::optional<DeclaredSize> declaredSize(FREE_IMAGE_FORMAT, Stream&);

    // The bitmap itself when it holds 24 or 32-bit RGB pixels, else a 32-bit conversion (the
    // original is unloaded either way); null when it cannot be converted. Grey images of 16
    // bits and other single-channel types are brought to 8 bits first, which the 32-bit
    // conversion alone refuses.
    static FIBITMAP* asRGBBitmap(FIBITMAP*);

    // Copies a bitmap from asRGBBitmap into `pixels` (width x height words, top row first) as
    // alpha << 24 | red << 16 | green << 8 | blue; 24-bit pixels get alpha 0xFF.
    static void copyToPixels(FIBITMAP*, uint32_t* pixels, int width, int height);
    // The reverse into a 24 or 32-bit bitmap of the same size; alpha goes only into 32 bits.
    static void copyFromPixels(const uint32_t* pixels, int width, int height, FIBITMAP*);
};

} // namespace orvel
