/*
 * Renders pattern canvases on request and keeps them in one process-wide cache keyed by kind,
 * width and height. ShapeToCanvas first looks the key up and draws a new canvas only on a miss,
 * all under the cache's lock. The periodic check is handed to the cache at start and drives its
 * purges, so both objects must exist before any shape is requested.
 */
#include "render/ShapeCache.h"

#include "render/CanvasCache.h"

#include <mutex>

namespace orvel {

namespace {

struct ShapeKey {
    ShapeToCanvasDesc kind;
    int32_t width;
    int32_t height;

    // Orders by kind, then width, then height, so two keys count as the same entry only when all
    // three match.
    bool operator<(const ShapeKey& other) const
    {
        if (kind != other.kind)
            return kind < other.kind;
        if (width != other.width)
            return width < other.width;
        return height < other.height;
    }
};

CanvasCache<ShapeKey>& shapeCache()
{
    // Never deleted, so no static destructor can end it at exit while something still uses it.
    static CanvasCache<ShapeKey>& cache = *new CanvasCache<ShapeKey>;
    return cache;
}

ShapeCacheCheckPeriodical& shapeCheck()
{
    static ShapeCacheCheckPeriodical& check = *new ShapeCacheCheckPeriodical;
    return check;
}

void drawShape(Canvas& canvas, ShapeToCanvasDesc kind, int32_t width, int32_t height)
{
    const Color white = Color::white;
    switch (kind) {
    case VerticalLinesShape:
        for (int32_t x = 0; x < width; x += 3)
            canvas.drawLine(x, 0, x, height, white);
        break;
    case HorizontalLinesShape:
        for (int32_t y = 0; y < height; y += 3)
            canvas.drawLine(0, y, width, y, white);
        break;
    // Each bar fills two of three pixels: a width of 8 gives bars from 0 to 2, 3 to 5 and 6 to 8.
    case VerticalBarsShape:
        for (int32_t x = 0; x < width; x += 3)
            canvas.drawRect({ float(x), 0, float(x + 2), float(height) }, white);
        break;
    case HorizontalBarsShape:
        for (int32_t y = 0; y < height; y += 3)
            canvas.drawRect({ 0, float(y), float(width), float(y + 2) }, white);
        break;
    case ColorWheelShape:
        canvas.drawColorWheel();
        break;
    }
}

} // namespace

void InitShapeToCanvasCache()
{
    shapeCache().start(shapeCheck());
}

void CleanupShapeToCanvasCache()
{
    shapeCache().stop();
}

CacheClock& ShapeToCanvasCacheClock()
{
    return shapeCache().clock;
}

void PurgeShapeToCanvasCache()
{
    shapeCache().purge();
}

int ShapeToCanvasCacheCount()
{
    return shapeCache().count();
}

Canvas* ShapeToCanvas(ShapeToCanvasDesc kind, int32_t width, int32_t height, bool cache)
{
    auto& shapes = shapeCache();
    if (!shapes.isReady())
        return nullptr;
    // Held through the drawing as well, so two threads missing the same key do not both render and
    // insert it.
    std::lock_guard guard(shapes.lock);
    ShapeKey key { kind, width, height };
    if (Canvas* cached = shapes.retainedCanvas(key, nullptr))
        return cached;

    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(width, height);
    // Cleared for every kind, so that an unknown one does not hand out uninitialised memory.
    canvas->clear(Color {});
    drawShape(*canvas, kind, width, height);
    if (cache)
        shapes.insert(key, canvas, 0);
    return canvas;
}

ShapeCacheCheckPeriodical::ShapeCacheCheckPeriodical()
{
    period = 0.2;
}

ShapeCacheCheckPeriodical::~ShapeCacheCheckPeriodical()
{
    withdrawFromAllRunLoops();
}

bool ShapeCacheCheckPeriodical::action(double elapsed)
{
    // Sums the short periods until the idle limit is reached, then starts again from zero.
    m_sinceLastPurge += elapsed;
    if (m_sinceLastPurge < CanvasCache<ShapeKey>::maxIdleSeconds)
        return true;
    m_sinceLastPurge = 0.0;
    PurgeShapeToCanvasCache();
    return true;
}

} // namespace orvel
