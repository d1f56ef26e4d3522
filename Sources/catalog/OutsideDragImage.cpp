/*
 * Draws the picture for a drag that leaves the window and converts a canvas to the bytes the
 * system takes. generateOutsideDragCanvas picks one of the forms from the object count and the
 * type of the first object; that form's function allocates the canvas, draws boxes, previews and
 * captions on it and passes ownership up. generateNSImageFromCanvas overwrites the pixels it
 * converts, so it has to come after all drawing. Objects, media, previews and captions are held by
 * reference while in use and released here.
 */
#include "catalog/OutsideDragImage.h"

#include "core/List.h"
#include "media/Media.h"
#include "catalog/MediaBrowserFile.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/CaptionCache.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace orvel {

namespace {

constexpr int32_t emptyImageSide = 32;
constexpr int textSlotItems = 251;
constexpr int textSlotFiles = 193;
// Box of one file, and the offset of each further file of a stack.
constexpr int32_t fileBoxWidth = 140;
constexpr int32_t fileBoxHeight = 150;
constexpr int32_t stackStep = 16;
constexpr int stackedFilesShown = 10;
constexpr int32_t labelBoxWidth = 160;
constexpr int32_t labelBoxHeight = 16;

const Color clearColor { 0, 0, 0, 0 };

// Guards the static_cast in mediaOfFile: only an object whose type id is exactly that of
// MediaBrowserFile passes, and null does not.
bool isFile(Object* object)
{
    return object && object->typeAsID() == MediaBrowserFile::classTypeAsID();
}

// Starts fully transparent, because the boxes of a stack leave parts of the canvas uncovered. The
// caller owns the result.
Canvas* newClearedCanvas(int32_t width, int32_t height)
{
    auto* canvas = new Canvas;
    canvas->setSize(width, height);
    canvas->clear(clearColor);
    return canvas;
}

void drawBox(Canvas& canvas, Rectangle box, Color color, BoxCornerStyle topRight)
{
    canvas.drawRoundBox(box, color, CornerHard, topRight, CornerHard, CornerHard);
}

// The caption of the text cut to the width, retained; null while the caption cache is off.
Canvas* labelCaption(const String& text, DefaultFont fontID, int32_t width)
{
    Font* font = GetDefaultFont(fontID);
    if (!font)
        return nullptr;
    return CaptionToCanvas(font->stringForWidth(text, width), font, TextWrap::OneLine, TextAlignement::Left, 200,
        true, true, nullptr);
}

// Drawn in the very light colour; the caption is released.
void drawCaption(Canvas& canvas, Canvas* caption, int32_t x, int32_t y)
{
    // The tint goes on a second canvas made from the caption, not on the one the caption cache
    // handed out.
    Canvas tinted(caption);
    tinted.modulate(UIVeryLightColor);
    canvas.drawFull(&tinted, x, y, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
    caption->release();
}

String countLabel(int count, int slot)
{
    std::string text = std::to_string(count) + " " + tableText(slot).asCString();
    return String(text.c_str());
}

// The label forms: a translucent dark strip with one line of text.
Canvas* newLabelCanvas(const String& text, DefaultFont fontID, int32_t textY)
{
    Canvas* canvas = newClearedCanvas(labelBoxWidth, labelBoxHeight);
    Color strip = UIDarkColor;
    strip.alpha = 0.9f;
    drawBox(*canvas, { 0, 0, float(labelBoxWidth), float(labelBoxHeight) }, strip, CornerHard);
    if (Canvas* caption = labelCaption(text, fontID, 150))
        drawCaption(*canvas, caption, 5, textY);
    // Blending with SrcAlpha also changes the alpha of the strip: a text pixel of alpha 0.5 over
    // 0.9 leaves 0.5 * 0.5 + 0.9 * 0.5 = 0.7. Setting the area back to 229, which is 0.9 of 255,
    // keeps the text edges from becoming holes.
    Rectangle textArea { 5, float(textY), 155, 14 };
    canvas->fillAlpha(229, &textArea);
    return canvas;
}

// The media's preview, drawn opaque at its own size and turned as the file is shown.
void drawPreview(Canvas& canvas, Media& media, int32_t x, int32_t y)
{
    MediaPreview* preview = nullptr;
    {
        // The lock covers only the grab. The reference taken there keeps the preview alive while
        // it is drawn without the lock.
        std::lock_guard guard(media.previewLock);
        preview = media.grabPreview();
    }
    if (!preview)
        return;
    if (Canvas* source = preview->canvas) {
        // Turned as the file is shown; mirrored files are drawn as they are.
        SimpleRenderTransform orientation = media.orientation.load();
        Canvas* turned = nullptr;
        if (orientation == TransformRotate90 || orientation == TransformRotate180 || orientation == TransformRotate90CC) {
            turned = new Canvas;
            turned->produceTransformed(orientation, source);
        }
        Canvas* picture = turned ? turned : source;
        canvas.drawFull(picture, x, y, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
        // Measured on the turned picture, since a quarter turn swaps width and height.
        Rectangle area { float(x), float(y), float(x + picture->width()), float(y + picture->height()) };
        canvas.fillAlpha(255, &area);
        delete turned;
    }
    preview->release();
}

// The object must have passed isFile. The result can be null; otherwise the caller releases it.
Media* mediaOfFile(Object* file)
{
    return MediaServer::server()->getMedia(static_cast<MediaBrowserFile*>(file)->urlID(), MediaRequestPreviewOnly);
}

Canvas* newSingleFileCanvas(Object* file)
{
    Media* media = mediaOfFile(file);
    if (!media)
        return new Canvas;
    Canvas* canvas = newClearedCanvas(fileBoxWidth, fileBoxHeight);
    drawBox(*canvas, { 0, 0, float(fileBoxWidth), float(fileBoxHeight) }, UIDarkColor, CornerHard);
    drawPreview(*canvas, *media, 5, 5);
    media->release();
    // The 130 points are the box width less a margin of 5 on each side.
    if (Canvas* caption = labelCaption(file->asString().lastPathComponent(), DefaultFontSmall, 130))
        drawCaption(*canvas, caption, 5, fileBoxHeight - caption->height() + 2);
    canvas->modulate({ 0.9f, 1, 1, 1 });
    return canvas;
}

// Object 0 in front at the bottom left, each further file 16 points right and up.
Canvas* newFileStackCanvas(List& objects, int count)
{
    int shown = std::min(count, stackedFilesShown);
    // Three files give 188 x 198: two steps are used by the offsets, and the third stays free at
    // the right and bottom.
    int32_t height = stackStep * shown + fileBoxHeight;
    Canvas* canvas = newClearedCanvas(stackStep * shown + fileBoxWidth, height);
    // From back to front, so that lower indexes cover higher ones.
    for (int index = shown - 1; index >= 0; --index) {
        Object* file = objects.objectAtPos(index);
        Media* media = isFile(file) ? mediaOfFile(file) : nullptr;
        if (file)
            file->release();
        // An object without media is skipped but keeps its step, so the other files do not move
        // up.
        if (!media)
            continue;
        int32_t left = stackStep * index;
        int32_t top = stackStep * (shown - 1 - index);
        bool back = index == shown - 1;
        Color color = back ? Color { 1, 0, 0, 0 } : index == 0 ? UIDarkColor : Color { 1, 0.1f, 0.1f, 0.1f };
        drawBox(*canvas, { float(left), float(top), float(left + fileBoxWidth), float(top + fileBoxHeight) }, color,
            back ? CornerHard : CornerSquare);
        drawPreview(*canvas, *media, left + 5, top + 5);
        media->release();
    }
    // Names the full count, even when only ten files are drawn. The extra 16 is the free step
    // below the front box.
    if (Canvas* caption = labelCaption(countLabel(count, textSlotFiles), DefaultFontSmall, 130))
        drawCaption(*canvas, caption, 5, height - caption->height() - 16);
    // Applied once to the finished stack: translucent boxes drawn one by one would show those
    // behind them.
    canvas->modulate({ 0.9f, 1, 1, 1 });
    return canvas;
}

} // namespace

Canvas* generateOutsideDragCanvas(List* objects)
{
    int count = objects ? objects->length() : 0;
    if (count == 0)
        return newClearedCanvas(16, 16);
    // The first object decides for the whole list: if it is a file, all objects are counted as
    // files. The reference taken here is held until the canvas is drawn.
    Object* first = objects->objectAtPos(0);
    Canvas* canvas = nullptr;
    if (isFile(first))
        canvas = count == 1 ? newSingleFileCanvas(first) : newFileStackCanvas(*objects, count);
    else if (count == 1)
        canvas = newLabelCanvas(first ? first->asString() : String(), DefaultFontLarge, 1);
    else
        canvas = newLabelCanvas(countLabel(count, textSlotItems), DefaultFontSmall, 2);
    if (first)
        first->release();
    return canvas;
}

std::optional<PasteboardImage> generateNSImageFromCanvas(Canvas* canvas)
{
    if (!canvas)
        return std::nullopt;
    if (canvas->width() <= 0 || canvas->height() <= 0) {
        canvas->setSize(emptyImageSide, emptyImageSide);
        // One and Zero replace the pixels outright; blending a transparent colour by its alpha
        // would leave the old contents of the resized canvas.
        canvas->fill(clearColor, nullptr, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    }
    PasteboardImage image;
    image.width = canvas->width();
    image.height = canvas->height();
    size_t count = size_t(image.width) * size_t(image.height);
    uint32_t* pixels = canvas->lockPixels(false);
    if (!pixels) {
        canvas->unlockPixels();
        return std::nullopt;
    }
    // The word holds alpha, red, green, blue from the top byte down: 0x80FF4020 becomes the bytes
    // FF 40 20 80. Copying them as bytes gives this order on any byte order of the machine.
    for (size_t index = 0; index < count; ++index) {
        uint32_t word = pixels[index];
        uint8_t bytes[4] = { uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24) };
        std::memcpy(&pixels[index], bytes, sizeof bytes);
    }
    const auto* start = reinterpret_cast<const uint8_t*>(pixels);
    // Copied before the unlock, as the pointer is used only while the pixels are locked.
    image.rgba.assign(start, start + count * 4);
    canvas->unlockPixels();
    return image;
}

} // namespace orvel
