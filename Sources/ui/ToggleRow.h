#pragma once

#include <vector>

namespace orvel {

class Button;

// Check boxes and radio buttons side by side on one line, each made as wide as its box and its
// whole caption, so that no caption is cut and none runs into the next button. A button keeps
// its own left unless the previous caption reaches it; one that would pass `rightLimit` there
// moves closer to the previous one, and where even that passes it, starts a new line,
// `lineHeight` lower, at the first button's left. Answers the bottom of the last line.
float layOutToggleRow(const std::vector<Button*>& buttons, float rightLimit, float lineHeight);

// The width a check box or radio button needs to show its whole caption.
float toggleFittingWidth(Button* button);

} // namespace orvel
