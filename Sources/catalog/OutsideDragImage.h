#pragma once

#include "platform/linux/PasteboardContent.h"

#include <optional>

namespace orvel {

class Canvas;
class List;

// The picture a drag of these objects shows outside the window, as a new canvas the caller
// deletes: a stack of up to ten file previews with the count of files, one file's preview
// with its name, or a one-line label for other objects.
Canvas* generateOutsideDragCanvas(List* objects);

// The system's image of a canvas, or nothing for a null canvas. An empty canvas becomes a
// transparent 32 x 32 image. The pixels are rewritten in place into the bytes red, green,
// blue, alpha that the image takes, and the canvas keeps that order: pass a canvas that is
// discarded afterwards, or a copy.
std::optional<PasteboardImage> generateNSImageFromCanvas(Canvas* canvas);

} // namespace orvel
