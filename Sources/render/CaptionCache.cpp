/*
 * Renders captions into canvases and keeps them for reuse. CaptionToCanvas looks the caption up,
 * and on a miss measures the text, sizes a new canvas, draws into it and optionally stores it. The
 * cache's lock is held across all of this, so two threads asking for the same caption cannot both
 * render it. CacheCheckPeriodical, handed to the cache at start, adds up elapsed time and triggers
 * the purge.
 */
#include "render/CaptionCache.h"

#include "core/String.h"
#include "render/CanvasCache.h"
#include "render/Font.h"

#include <mutex>
#include <tuple>

namespace orvel {

namespace {

struct CaptionKey {
    TextWrap wrap;
    const Font* font;
    // Only a wrapped caption depends on the width asked for.
    int32_t width;
    String text;

    // Width is reached only when both wraps are equal, which keeps the order consistent. Two
    // unwrapped keys with widths 100 and 200 but the same font and text are equivalent. Fonts
    // compare by address, through std::less because a plain < on unrelated pointers has no
    // guaranteed order.
    bool operator<(const CaptionKey& other) const
    {
        if (wrap != other.wrap)
            return wrap < other.wrap;
        if (font != other.font)
            return std::less<const Font*>()(font, other.font);
        if (wrap == TextWrap::AtWidth && width != other.width)
            return width < other.width;
        return text.isSmaller(other.text);
    }
};

// Immortal: the purging thread and the render thread may outlive static destruction.
CanvasCache<CaptionKey>& captionCache()
{
    static CanvasCache<CaptionKey>& cache = *new CanvasCache<CaptionKey>;
    return cache;
}

CacheCheckPeriodical& captionCheck()
{
    static CacheCheckPeriodical& check = *new CacheCheckPeriodical;
    return check;
}

int32_t powerOfTwoAtLeast(int32_t side)
{
    int32_t power = 1;
    while (power < side)
        power *= 2;
    // Side 5 gives 8 and 8 stays 8; 0 stays 0, so an empty caption does not grow to one pixel.
    return side == 0 ? 0 : power;
}

} // namespace

void InitCaptionToCanvasCache()
{
    captionCache().start(captionCheck());
}

void CleanupCaptionToCanvasCache()
{
    captionCache().stop();
}

CacheClock& CaptionToCanvasCacheClock()
{
    return captionCache().clock;
}

void PurgeCaptionToCanvasCache()
{
    captionCache().purge();
}

int CaptionToCanvasCacheCount()
{
    return captionCache().count();
}

Canvas* CaptionToCanvas(const String& text, Font* font, TextWrap wrap, TextAlignement alignement, int32_t width,
    bool cache, bool powerOfTwo, int32_t* textWidth)
{
    auto& captions = captionCache();
    if (!captions.isReady() || !font)
        return nullptr;
    std::lock_guard guard(captions.lock);
    CaptionKey key { wrap, font, width, text };
    if (Canvas* cached = captions.retainedCanvas(key, textWidth))
        return cached;

    Rectangle measured;
    if (wrap == TextWrap::AtWidth)
        measured = font->stringRect(text, width, wrap, nullptr);
    else
        measured = { 0, 0, float(font->stringWidth(text)), float(font->height()) };
    int32_t measuredWidth = int32_t(measured.right - measured.left);
    int32_t measuredHeight = int32_t(measured.bottom - measured.top);
    // This is the width before any rounding, the same value that is stored with the canvas below.
    if (textWidth)
        *textWidth = measuredWidth;

    int32_t canvasWidth = measuredWidth, canvasHeight = measuredHeight;
    if (powerOfTwo) {
        int32_t roundedWidth = powerOfTwoAtLeast(measuredWidth);
        int32_t roundedHeight = powerOfTwoAtLeast(measuredHeight);
        // Larger captions become rectangle textures anyway.
        if (roundedWidth <= 256 && roundedHeight <= 256) {
            canvasWidth = roundedWidth;
            canvasHeight = roundedHeight;
        }
    }

    auto* canvas = new Canvas;
    canvas->retain();
    // Resized before its pixels are locked: resizing deletes representations.
    canvas->setSize(canvasWidth, canvasHeight);
    if (canvasWidth > 0 && canvasHeight > 0) {
        canvas->lockPixels(false);
        // Rounding can leave a margin beyond the text, which has to start out transparent.
        canvas->clear(Color {});
        if (wrap == TextWrap::AtWidth)
            font->drawStringInRect(canvas, measured, text, wrap, alignement, BlendFunc::One, BlendFunc::Zero,
                allChannelsMask);
        else
            font->drawString(canvas, 0, 0, text, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        canvas->unlockPixels();
    }
    if (cache)
        captions.insert(std::move(key), canvas, measuredWidth);
    return canvas;
}

CacheCheckPeriodical::CacheCheckPeriodical()
{
    period = 0.2;
}

CacheCheckPeriodical::~CacheCheckPeriodical()
{
    // Withdrawn here, while the object is still a complete CacheCheckPeriodical; in the base
    // destructor a call would no longer reach this action.
    withdrawFromAllRunLoops();
}

bool CacheCheckPeriodical::action(double elapsed)
{
    m_sinceLastPurge += elapsed;
    if (m_sinceLastPurge < CanvasCache<CaptionKey>::maxIdleSeconds)
        return true;
    // Set to zero instead of reduced by the limit, so time beyond the limit is not carried over.
    m_sinceLastPurge = 0.0;
    PurgeCaptionToCanvasCache();
    return true;
}

} // namespace orvel
