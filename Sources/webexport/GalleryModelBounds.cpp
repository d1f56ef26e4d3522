/*
 * Clamps the numeric entries of a gallery model in place and, separately, screens picture files by
 * their size. The table of ranges is built on each call because the upper limit of a scale depends
 * on the model's own scale mode.
 */
#include "webexport/GalleryModelBounds.h"

#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/FileSystemPath.h"
#include "core/Integer.h"
#include "core/RetainedValue.h"
#include "platform/linux/SystemImageSource.h"

#include <cmath>
#include <string>

namespace orvel {

namespace {

struct Range {
    const char* key;
    double lowest;
    double highest;
};

// The scale's size is a percentage in the scale mode 0.
bool scalesByPercent(const Dictionary* model, const char* prefix)
{
    RetainedValue value(model->object(String(String(prefix), String("ScaleMode"))));
    auto* selection = value.as<Dictionary>();
    // A missing selection or index does not count as mode 0, so the limit is then 8192 rather than
    // 400.
    return selection && selection->objectAsInt("index", -1) == 0;
}

// The value in its range, stored again in the type it had (texts as decimal text).
bool boundValue(Dictionary* model, const Range& range)
{
    String key(range.key);
    if (!model->keyExists(key))
        return false;
    RetainedValue value(model->object(key));
    bool isText = value.as<String>() != nullptr;
    bool isNumber = value.as<Integer>() || value.as<Double>();
    // The NAN fallback sends a value that yields no number into the removal below.
    double number = model->objectAsDouble(key, NAN);
    if (isText && value.as<String>()->isEmpty())
        return false;
    if ((!isText && !isNumber) || !std::isfinite(number)) {
        model->remove(key);
        return true;
    }
    double bounded = std::fmin(std::fmax(number, range.lowest), range.highest);
    if (bounded == number)
        return false;
    // Only a limit gets this far, and the limits are whole numbers, so the casts lose nothing: a
    // preview width stored as the text "5000" becomes the text "2048".
    if (isText)
        model->setObject(key, new String(std::to_string((long long)bounded).c_str()));
    else if (value.as<Integer>())
        model->setObject(key, new Integer(int(bounded)));
    else
        model->setObject(key, new Double(bounded));
    return true;
}

} // namespace

bool GalleryModelBounds::bound(Dictionary* model)
{
    if (!model)
        return false;
    double imageScale = scalesByPercent(model, "image") ? largestPercent : largestScale;
    double movieScale = scalesByPercent(model, "movie") ? largestPercent : largestScale;
    const Range ranges[] = {
        { "previewImageWidth", 1, largestPreview },
        { "previewImageHeight", 1, largestPreview },
        { "imageScaleWidth", 1, imageScale },
        { "imageScaleHeight", 1, imageScale },
        { "movieScaleWidth", 1, movieScale },
        { "movieScaleHeight", 1, movieScale },
        { "imageWatermarkOffX", -largestOffset, largestOffset },
        { "imageWatermarkOffY", -largestOffset, largestOffset },
        { "movieWatermarkOffX", -largestOffset, largestOffset },
        { "movieWatermarkOffY", -largestOffset, largestOffset },
        { "pageWidth", 0, largestPageWidth },
        { "pageBorderSize", 0, largestBorder },
    };
    bool changed = false;
    // boundValue stands before the ||, so an earlier change cannot cut short the later keys.
    for (const Range& range : ranges)
        changed = boundValue(model, range) || changed;
    return changed;
}

bool GalleryModelBounds::isUsablePicture(const String& path)
{
    SystemImageSource source(stringToPOSIX(path));
    // The sides alone are not enough: 8192 by 8192 is 67,108,864 pixels, over the 40,000,000
    // allowed. The cast widens the product before it is multiplied out.
    return source.hasImage() && source.width() <= largestPictureSide && source.height() <= largestPictureSide
        && (long long)source.width() * source.height() <= largestPicturePixels;
}

} // namespace orvel
