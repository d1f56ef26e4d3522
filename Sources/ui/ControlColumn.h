#pragma once

#include <vector>

namespace orvel {

class Button;
class Caption;

// How far controls laid out to start at `controlColumn` must move right so that they start
// `gap` after the longest of the captions to their left; 0 when every caption ends before.
float controlShiftPastCaptions(const std::vector<Caption*>& captions, float controlColumn, float gap);

// Widens a push button to the width its whole caption needs, keeping its left; a button already
// wide enough stays as it is. Answers its right edge.
float widenToCaption(Button* button);
// The same, keeping its right edge: for buttons that end a row at the window's right. Answers
// its left edge.
float widenToCaptionKeepingRight(Button* button);

} // namespace orvel
