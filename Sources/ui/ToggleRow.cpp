#include "ui/ToggleRow.h"

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "ui/Button.h"

#include <algorithm>

namespace orvel {

namespace {

// Between a caption's end and the next button's box.
constexpr float buttonGap = 20;
// The drawing leaves 5 pixels between the box and the caption, and cuts the caption 10 pixels
// before the frame's right edge.
constexpr float boxToCaption = 5;
constexpr float captionCut = 10;

} // namespace

float toggleFittingWidth(Button* button)
{
    ReadLockHold hold(button->controlLock());
    Canvas* box = GetDefaultImage(button->style == ButtonStyleCheckBox ? CheckBoxImage : RadioImage);
    float boxWidth = box ? float(box->width()) : 0;
    float captionWidth = button->font ? float(button->font->stringWidth(button->caption())) : 0;
    return std::max(boxWidth + boxToCaption + captionWidth, captionWidth + captionCut);
}

float widenToggleToCaption(Button* button)
{
    Rectangle frame = button->frame();
    frame.right = std::max(frame.right, frame.left + toggleFittingWidth(button));
    button->setFrame(frame);
    return frame.right;
}

void keepClearOfToggle(Button* toggle, View* next, float gap)
{
    Rectangle frame = next->frame();
    frame.left = std::max(frame.left, widenToggleToCaption(toggle) + gap);
    next->setFrame(frame);
}

float layOutToggleRow(const std::vector<Button*>& buttons, float rightLimit, float lineHeight)
{
    if (buttons.empty())
        return 0;
    Rectangle first = buttons.front()->frame();
    float lineLeft = first.left;
    float top = first.top;
    float height = first.bottom - first.top;
    float reached = lineLeft;
    for (size_t i = 0; i < buttons.size(); ++i) {
        float width = toggleFittingWidth(buttons[i]);
        float left = lineLeft;
        if (i > 0) {
            // Its own place, else closer to the previous one, else the next line.
            left = std::max(buttons[i]->frame().left, reached + buttonGap);
            if (left + width > rightLimit)
                left = reached + buttonGap;
            if (left + width > rightLimit) {
                top += lineHeight;
                left = lineLeft;
            }
        }
        buttons[i]->setFrame({ left, top, left + width, top + height });
        reached = left + width;
    }
    return top + height;
}

} // namespace orvel
