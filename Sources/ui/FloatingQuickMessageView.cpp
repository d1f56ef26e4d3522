#include "ui/FloatingQuickMessageView.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"

namespace orvel {

namespace {

constexpr int okTextSlot = 410;

} // namespace

FloatingQuickMessageView::FloatingQuickMessageView(const String& title, const String& text, View* parent)
    : FloatingMessageView(true, 26, 30)
{
    Rectangle area = parent->frame();
    float left = (area.right - area.left) / 2 - width / 2;
    float top = (area.bottom - area.top) / 2 - 83.5f;
    setFrame({ left, top, left + width, top + height });
    {
        WriteLockHold hold(boxLock());
        resizable = false;
    }
    link(parent);
    setCaption(title, orvel_LanguageAny);
    addCaption(text, { 15, 33, 480, 45 }, nullptr);
    addCloseButton(tableText(okTextSlot), { width - 130, 87, width - 60, 107 }, nullptr);
}

FloatingQuickMessageView::~FloatingQuickMessageView() = default;

} // namespace orvel
