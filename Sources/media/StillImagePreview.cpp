/*
 * Scales a still image into a 128 x 128 picture held by a new preview record, by way of a 256 x
 * 256 canvas on request. Canvases are retained on creation, and the references not handed to the
 * caller are released before returning.
 */
#include "media/StillImagePreview.h"

#include "media/MediaPreview.h"
#include "render/Canvas.h"

namespace orvel {

namespace {

constexpr int previewSide = 128;
constexpr int highResSide = 256;

Canvas* newRetainedCanvas()
{
    auto* canvas = new Canvas;
    canvas->retain();
    return canvas;
}

} // namespace

MediaPreview* newStillImagePreview(Canvas* image, bool throughHighRes, Canvas*& highRes)
{
    int width = image->width(), height = image->height();
    // An image of 100 x 60 gets a box of 100 x 60; one of 100 x 300 gets the full 128 x 128.
    bool small = width < previewSide && height < previewSide;
    int boxWidth = small ? width : previewSide, boxHeight = small ? height : previewSide;
    Canvas* thumbnail = newRetainedCanvas();
    highRes = nullptr;
    if (throughHighRes) {
        highRes = newRetainedCanvas();
        highRes->produceAntialiasedPropScaled(image, highResSide, highResSide);
        thumbnail->produceAntialiasedPropScaled(highRes, boxWidth, boxWidth);
    } else {
        thumbnail->produceAntialiasedPropScaled(image, boxWidth, boxHeight);
    }
    Canvas* picture = newRetainedCanvas();
    picture->setSize(previewSide, previewSide);
    // A thumbnail that does not fill the square leaves pixels undrawn, so they are cleared first.
    picture->clear(Color {});
    picture->drawFull(thumbnail, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);

    auto* record = new MediaPreview;
    record->retain();
    record->mediaType = MediaTypeImage;
    record->pictureWidth = thumbnail->width();
    record->pictureHeight = thumbnail->height();
    record->setCanvas(picture);
    picture->release();
    thumbnail->release();
    return record;
}

} // namespace orvel
