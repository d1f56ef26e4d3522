#pragma once

#include <cstdint>

namespace orvel {

class Canvas;

// One UTF-16 code unit drawn by the system's fonts at `size` points: a new canvas, retained
// once for the caller, white with the coverage in the alpha channel, so that it is tinted like
// the built-in glyphs. Null when the system has no glyph for it or it has no width.
Canvas* UnicharToCanvas(uint16_t character, int32_t size);

} // namespace orvel
