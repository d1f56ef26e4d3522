// The tooltip bubble: shown below the view under a resting pointer, kept inside the window,
// and moved at once to another view's text while a tooltip is active.

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/BoxView.h"
#include "ui/RootView.h"

#include <cmath>
#include <mutex>

namespace orvel {

namespace {

constexpr int32_t bubbleTextWidth = 200;
constexpr float bubbleOffsetX = 10;
constexpr float bubbleGapBelow = 3;
constexpr float bubblePaddingWidth = 15;
constexpr float bubblePaddingHeight = 11;
// Between the view's top and the bubble's bottom when it moves above the view.
constexpr float bubbleGapAbove = 6;

// Two windows may make their bubbles at the same time.
std::mutex& bubbleCreationLock()
{
    static std::mutex& lock = *new std::mutex;
    return lock;
}

String shownTooltip(const View& view)
{
    ReadLockHold hold(view.viewLock());
    return view.tooltip(view.tooltipLocalized() ? defaultLanguage() : 0);
}

struct BubbleFrame {
    int left, top, right, bottom;
};

// Below the view, or above it when the window's bottom is in the way; pushed left to the
// window's right edge but never past its left edge.
BubbleFrame placeBubble(Rectangle anchor, Rectangle text, float windowWidth, float windowHeight)
{
    BubbleFrame b {
        int(std::trunc(anchor.left + bubbleOffsetX + text.left)),
        int(std::trunc(anchor.bottom + bubbleGapBelow + text.top)),
        int(std::trunc(anchor.left + bubbleOffsetX + text.right + bubblePaddingWidth)),
        int(std::trunc(anchor.bottom + bubbleGapBelow + text.bottom + bubblePaddingHeight)),
    };
    if (float(b.bottom) > windowHeight) {
        int up = (b.bottom - b.top) + int(anchor.bottom - anchor.top + bubbleGapAbove);
        b.top -= up;
        b.bottom -= up;
        if (b.top < 0) {
            b.bottom -= b.top;
            b.top = 0;
        }
    }
    if (float(b.right) > windowWidth) {
        int left = b.right - int(windowWidth);
        b.left -= left;
        b.right -= left;
        if (b.left < 0) {
            b.right -= b.left;
            b.left = 0;
        }
    }
    return b;
}

void hide(View* bubble)
{
    if (bubble && bubble->isVisible())
        bubble->setVisible(false);
}

} // namespace

void RootView::timeForTooltip()
{
    if (!isTooltipsEnabled || (m_mouseX == -1 && m_mouseY == -1))
        return;
    View* view = findFrontMostViewAtSubViews(this, m_mouseX, m_mouseY, true, true);
    if (!view) {
        hide(m_tooltipView);
        return;
    }
    String text = shownTooltip(*view);
    if (text.isEmpty()) {
        hide(m_tooltipView);
        view->release();
        return;
    }
    m_tooltipClock.restart();

    auto* bubble = static_cast<BoxView*>(m_tooltipView);
    if (!bubble) {
        std::lock_guard guard(bubbleCreationLock());
        bubble = new BoxView;
        bubble->retain();
        bubble->setStyle(BoxStyleBubble);
        bubble->setVisible(false);
        {
            WriteLockHold hold(bubble->boxLock());
            bubble->font = GetDefaultFont(DefaultFontSmall);
        }
        bubble->link(this);
        m_tooltipView = bubble;
    }
    bubble->moveToFront();

    Rectangle textRect {};
    {
        ReadLockHold hold(bubble->boxLock());
        if (bubble->font)
            textRect = bubble->font->stringRect(text, bubbleTextWidth, TextWrap::AtWidth, nullptr);
    }
    Rectangle window = frame();
    BubbleFrame b = placeBubble(view->absRect(), textRect, window.right, window.bottom);
    bubble->setCaption(text, orvel_LanguageAny);
    bubble->setFrame({ float(b.left), float(b.top), float(b.right), float(b.bottom) });
    if (!bubble->isVisible())
        bubble->setVisible(true);
    view->release();
}

void RootView::removeTooltip()
{
    hide(m_tooltipView);
    if (m_tooltipClock.isRunning())
        m_tooltipClock.stop();
}

} // namespace orvel
