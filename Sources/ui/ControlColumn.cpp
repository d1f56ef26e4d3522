/*
 * Sizes and shifts controls so that captions and button texts are not cut off, working directly on
 * the views' current frames.
 */
#include "ui/ControlColumn.h"

#include "ui/Button.h"
#include "ui/Caption.h"

#include <algorithm>

namespace orvel {

float controlShiftPastCaptions(const std::vector<Caption*>& captions, float controlColumn, float gap)
{
    float shift = 0;
    // With the column at 100 and a gap of 8, captions ending at 90 and 120 give max(0, -2, 28) =
    // 28.
    for (Caption* caption : captions)
        shift = std::max(shift, caption->frame().right + gap - controlColumn);
    return shift;
}

namespace {

float missingRoom(Button* button)
{
    // Clamped at zero, so widening never shrinks a button.
    return std::max(0.0f, float(button->captionTextWidth() - button->captionTextRoom()));
}

} // namespace

float widenToCaption(Button* button)
{
    Rectangle frame = button->frame();
    frame.right += missingRoom(button);
    button->setFrame(frame);
    return frame.right;
}

float widenToCaptionKeepingRight(Button* button)
{
    Rectangle frame = button->frame();
    frame.left -= missingRoom(button);
    button->setFrame(frame);
    return frame.left;
}

} // namespace orvel
