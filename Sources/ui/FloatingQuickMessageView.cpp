#include "ui/FloatingQuickMessageView.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/Font.h"
#include "ui/Caption.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int okTextSlot = 410;
// In the content view: the text wraps inside these margins from this top; the "Ok" button
// sits at this top below a text of one line, and lower by what more lines take.
constexpr float textLeft = 15;
constexpr float textTop = 33;
constexpr float oneLine = 12;
constexpr float buttonTopForOneLine = 87;
constexpr float buttonHeight = 20;

} // namespace

FloatingQuickMessageView::FloatingQuickMessageView(const String& title, const String& text, View* parent)
    : FloatingMessageView(true, 26, 30)
{
    Rectangle area = parent->frame();
    float left = (area.right - area.left) / 2 - width / 2;
    setFrame({ left, 0, left + width, height });
    {
        WriteLockHold hold(boxLock());
        resizable = false;
    }
    setCaption(title, orvel_LanguageAny);
    // Sized to the text's lines before it is shown, so that a long text is read whole: the box
    // grows by what the text needs beyond one line.
    float grown = 0;
    Rectangle content = contentView ? contentView->frame() : Rectangle { 0, 0, width, height };
    float textRight = content.right - content.left - textLeft;
    if (Caption* message = addCaption(text, { textLeft, textTop, textRight, textTop + oneLine }, nullptr)) {
        message->resizeToWrappedText();
        Rectangle lines = message->frame();
        float firstLine = oneLine;
        {
            ReadLockHold hold(message->captionLock());
            if (message->font)
                firstLine = std::max(firstLine, float(message->font->height()));
        }
        grown = std::max(0.0f, lines.bottom - lines.top - firstLine);
    }
    float buttonTop = buttonTopForOneLine + grown;
    float boxHeight = height + grown;
    float top = (area.bottom - area.top) / 2 - boxHeight / 2;
    setFrame({ left, top, left + width, top + boxHeight });
    addCloseButton(tableText(okTextSlot), { width - 130, buttonTop, width - 60, buttonTop + buttonHeight }, nullptr);
    link(parent);
}

FloatingQuickMessageView::~FloatingQuickMessageView() = default;

} // namespace orvel
