#pragma once

#include "core/String.h"
#include "core/Rectangle.h"

namespace orvel {

class BoxView;
class Caption;
class View;
struct Color;

// The views every pane builds alike.

// The zone's frame, read under its lock.
Rectangle paneFrameOf(View* zone);
// The bar along the top of a pane and the one along its bottom, `bottomHeight` high.
void addPaneBars(View* zone, Rectangle frame, float bottomHeight, BoxView** bottomBar = nullptr);
// A fixed caption in the panes' font and the palette colour, linked into parent.
Caption* newPaneCaption(View* parent, Rectangle frame, const String& text, Color* color);

} // namespace orvel
