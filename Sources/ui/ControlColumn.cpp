#include "ui/ControlColumn.h"

#include "ui/Button.h"
#include "ui/Caption.h"

#include <algorithm>

namespace orvel {

float controlShiftPastCaptions(const std::vector<Caption*>& captions, float controlColumn, float gap)
{
    float shift = 0;
    for (Caption* caption : captions)
        shift = std::max(shift, caption->frame().right + gap - controlColumn);
    return shift;
}

float widenToCaption(Button* button)
{
    Rectangle frame = button->frame();
    float missing = float(button->captionTextWidth() - button->captionTextRoom());
    if (missing > 0) {
        frame.right += missing;
        button->setFrame(frame);
    }
    return frame.right;
}

} // namespace orvel
