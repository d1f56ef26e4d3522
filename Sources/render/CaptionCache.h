#pragma once

#include "core/RunLoopAction.h"
#include "render/CacheClock.h"
#include "render/TextLayout.h"

#include <cstdint>

namespace orvel {

class Canvas;
class Font;
class String;

// Captions rendered once: a text in a font becomes a white canvas whose alpha is the glyph
// coverage, tinted when drawn. Entries are found again by (wrap, font, width when wrapped,
// text); the alignment and the power-of-two option are not part of the key, so the first
// request's canvas serves every later one. The cache's own thread drops, every 5 seconds, the
// entries nobody asked for during 5 seconds and nobody else holds.

// Starts the cache and its purging thread; nothing when it is started.
void InitCaptionToCanvasCache();
// Stops the purging thread; the entries stay. Until the next start requests answer null.
void CleanupCaptionToCanvasCache();

// The caption's canvas, retained for the caller, who releases it; null while the cache is not
// started. With `cache` false the canvas is made for this caller alone. With `powerOfTwo` each
// side is rounded up to a power of two when both stay at most 256. `textWidth`, when given,
// receives the measured width of the text.
Canvas* CaptionToCanvas(const String& text, Font* font, TextWrap wrap, TextAlignement alignement, int32_t width,
    bool cache, bool powerOfTwo, int32_t* textWidth);

// The clock of the entries' last use and of the purge.
CacheClock& CaptionToCanvasCacheClock();
// Drops the entries older than 5 seconds by the cache's clock that only the cache holds.
void PurgeCaptionToCanvasCache();
int CaptionToCanvasCacheCount();

// The purging action of the cache's run loop: called about every 0.2 s, it purges once 5
// seconds have gathered.
class CacheCheckPeriodical : public RunLoopAction {
public:
    CacheCheckPeriodical();
    ~CacheCheckPeriodical() override;

    bool action(double elapsed) override;

private:
    double m_sinceLastPurge { 0.0 };
};

} // namespace orvel
