#pragma once

#include <vector>

namespace orvel {

class Button;
class View;

// Check boxes and radio buttons side by side on one line, each made as wide as its box and its
// whole caption, so that no caption is cut and none runs into the next button. A button keeps
// its own left unless the previous caption reaches it; one that would pass `rightLimit` there
// moves closer to the previous one, and where even that passes it, starts a new line,
// `lineHeight` lower, at the first button's left. Answers the bottom of the last line.
float layOutToggleRow(const std::vector<Button*>& buttons, float rightLimit, float lineHeight);

// The width a check box or radio button needs to show its whole caption.
float toggleFittingWidth(Button* button);

// Widens a check box or radio button to that width, keeping its left; one already wide enough
// stays as it is. Answers its right edge.
float widenToggleToCaption(Button* button);
// Widens the toggle so, and moves the left of the control after it on its line to at least
// `gap` past it.
void keepClearOfToggle(Button* toggle, View* next, float gap);

} // namespace orvel
