#pragma once

#include <cstdint>
#include <vector>

namespace orvel {

class Canvas;

// One UTF-16 code unit drawn by the system's fonts at `size` points: a new canvas, retained
// once for the caller, white with the coverage in the alpha channel, so that it is tinted like
// the built-in glyphs. Null when the system has no glyph for it or it has no width.
Canvas* UnicharToCanvas(uint16_t character, int32_t size);

// One character as the system's fonts draw it: width x height coverage values 0 to 255, rows
// top first.
struct GlyphCoverage {
    int32_t width { 0 };
    int32_t height { 0 };
    std::vector<uint8_t> coverage;
};
// Draws one UTF-16 code unit at `size` pixels; false when no font has it. Any thread.
using GlyphRenderer = bool (*)(uint16_t character, int size, GlyphCoverage& glyph);
// Installed by the platform layer; until then every character answers null.
void installGlyphRenderer(GlyphRenderer renderer);

} // namespace orvel
