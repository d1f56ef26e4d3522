#pragma once

#include <cstdint>

namespace orvel {

class Canvas;

// Sizes a canvas for a decoded image. When its pixel buffer cannot be had, the media server
// releases the media that nobody holds and the sizing is tried again, up to 40 times 0.1 s
// apart. False, with the canvas empty, when no attempt succeeded.
bool sizeCanvasFreeingMemory(Canvas*, int32_t width, int32_t height);

} // namespace orvel
