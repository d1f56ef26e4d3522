#include "render/DefaultImage.h"

#include "core/Data.h"
#include "core/Lock.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "resources/BuiltinImages.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace orvel {

namespace {

// Entries are published with release ordering once their pass chain is complete, so that a
// reader without the lock sees either nothing or a finished image.
std::array<std::atomic<Canvas*>, defaultImageCount>& defaultImages()
{
    static std::array<std::atomic<Canvas*>, defaultImageCount> images {};
    return images;
}

// Immortal: the render thread may still ask for an image while statics are destroyed.
Lock& defaultImageLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

void fillFromWords(Canvas& target, const uint32_t* words, size_t wordCount)
{
    if (wordCount < 2)
        return;
    int32_t width = int32_t(words[0]);
    int32_t height = int32_t(words[1]);
    if (width <= 0 || height <= 0 || size_t(width) * size_t(height) > wordCount - 2)
        return;
    // Resized before the pixels are locked: resizing deletes representations.
    target.setSize(width, height);
    uint32_t* pixels = target.lockPixels(false);
    if (pixels)
        std::memcpy(pixels, words + 2, size_t(target.width()) * size_t(target.height()) * sizeof(uint32_t));
    target.unlockPixels();
}

// A new canvas holding one pass, retained once for the table.
Canvas* makePass(const BuiltinImagePass& pass)
{
    auto* canvas = new Canvas;
    canvas->retain();
    if (pass.text)
        initCanvasFromTable(canvas, pass.text);
    else if (pass.words)
        fillFromWords(*canvas, pass.words, pass.wordCount);
    canvas->passColor = pass.tintPaletteIndex >= 0 ? UIIndexToDefaultColorPtr(pass.tintPaletteIndex) : nullptr;
    return canvas;
}

Canvas* buildImage(const BuiltinImageEntry& entry)
{
    if (entry.passCount <= 0) {
        auto* empty = new Canvas;
        empty->retain();
        return empty;
    }
    Canvas* first = makePass(entry.passes[0]);
    Canvas* previous = first;
    for (int i = 1; i < entry.passCount && i < 3; ++i) {
        Canvas* next = makePass(entry.passes[i]);
        // The chain holds the further passes; the table's reference moves into it.
        previous->setNextPassCanvas(next);
        next->release();
        previous = next;
    }
    return first;
}

} // namespace

Canvas* GetDefaultImage(DefaultImage id)
{
    if (id < 0 || id >= defaultImageCount)
        return nullptr;
    auto& slot = defaultImages()[size_t(id)];
    if (Canvas* image = slot.load(std::memory_order_acquire))
        return image;

    std::lock_guard guard(defaultImageLock());
    if (Canvas* image = slot.load(std::memory_order_acquire))
        return image;
    Canvas* image = buildImage(builtinImageTable[id]);
    slot.store(image, std::memory_order_release);
    return image;
}

int CanvasToDefaultImageIndex(const Canvas* canvas)
{
    if (!canvas)
        return -1;
    const auto& images = defaultImages();
    for (int id = 0; id < defaultImageCount; ++id) {
        if (images[size_t(id)].load(std::memory_order_acquire) == canvas)
            return id;
    }
    return -1;
}

void initCanvasFromTable(Canvas* target, const char* text)
{
    if (!target || !text)
        return;
    Data data(text, static_cast<long long>(std::strlen(text)), true);
    Object* object = data.readObject();
    auto* decoded = dynamic_cast<Canvas*>(object);
    if (decoded) {
        target->setSize(decoded->width(), decoded->height());
        target->drawFull(decoded, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    }
    deleteObject(object);
}

} // namespace orvel
