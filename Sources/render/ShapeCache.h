#pragma once

#include "core/RunLoopAction.h"
#include "render/CacheClock.h"

#include <cstdint>

namespace orvel {

class Canvas;

// The striped patterns (white on transparent) and the colour wheel.
enum ShapeToCanvasDesc : int {
    // One pixel wide, every 3 pixels from x = 0.
    VerticalLinesShape = 0,
    HorizontalLinesShape = 1,
    // Two pixels wide, every 3 pixels from x = 0.
    VerticalBarsShape = 2,
    HorizontalBarsShape = 3,
    ColorWheelShape = 4,
};

// Pattern canvases rendered once and found again by (kind, width, height); purged like the
// captions (see CaptionCache.h).
void InitShapeToCanvasCache();
void CleanupShapeToCanvasCache();

// The pattern's canvas, retained for the caller, who releases it; null while the cache is not
// started. With `cache` false the canvas is made for this caller alone. An unknown kind gives
// a transparent canvas.
Canvas* ShapeToCanvas(ShapeToCanvasDesc kind, int32_t width, int32_t height, bool cache);

CacheClock& ShapeToCanvasCacheClock();
void PurgeShapeToCanvasCache();
int ShapeToCanvasCacheCount();

class ShapeCacheCheckPeriodical : public RunLoopAction {
public:
    ShapeCacheCheckPeriodical();
    ~ShapeCacheCheckPeriodical() override;

    bool action(double elapsed) override;

private:
    double m_sinceLastPurge { 0.0 };
};

} // namespace orvel
