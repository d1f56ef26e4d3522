#pragma once

#include "core/String.h"

namespace orvel {

class Canvas;
struct IconBitmap;

// Fills the canvas with the icon's pixels as straight-alpha words. Rows of a depth other than
// 8, 16, 24 or 32 bits are left cleared.
void nsimageToCanvas(const IconBitmap* image, Canvas* canvas);

// The desktop's icon for the file, 256 x 256, into the canvas; false (canvas untouched) when
// there is none.
bool drawFileIcon(const String& path, Canvas* canvas);

} // namespace orvel
