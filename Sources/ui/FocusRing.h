#pragma once

#include "render/RenderContext.h"

#include <array>

namespace orvel {

using FocusRingCorners = std::array<BoxCornerStyle, 4>;

// The ring of the control that has the keyboard focus: two lines inside the box, so that no
// clipping to the control's frame hides them.
void drawFocusRing(RenderContext*, Rectangle box, const FocusRingCorners&);

} // namespace orvel
