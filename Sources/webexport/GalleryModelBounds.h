#pragma once

#include "core/String.h"

namespace orvel {

class Dictionary;

// The limits within which a gallery model's sizes and pictures make images: a models file (or
// a typed value) could otherwise ask for previews of any size, a scale of any percentage or a
// logo or watermark of any number of pixels, each made in memory before it is written.
class GalleryModelBounds {
public:
    static constexpr int largestPreview = 2048;
    static constexpr int largestScale = 8192;
    static constexpr int largestPercent = 400;
    static constexpr int largestOffset = 8192;
    static constexpr int largestPageWidth = 20000;
    static constexpr int largestBorder = 500;
    // The side and the pixel count of a logo or watermark picture.
    static constexpr int largestPictureSide = 8192;
    static constexpr long long largestPicturePixels = 40LL * 1000 * 1000;

    // Brings every size, scale and offset of the model into its range, in place, in the type
    // it is stored in; a value that is neither a number nor a text, or that is not finite, is
    // removed, so that its reader's default applies. True when a value changed.
    static bool bound(Dictionary* model);

    // Whether the picture file (a logo or a watermark) has a size its header states within
    // `largestPictureSide` and `largestPicturePixels`; false when no reader can tell.
    static bool isUsablePicture(const String& path);
};

} // namespace orvel
