// Where the characters of a text field lie, how its text scrolls to keep the caret in
// sight, and how the pointer selects: press, double and triple press, drag and the
// auto-scroll of a drag past either edge.

#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "render/Font.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel {

namespace {

bool isBlank(uint16_t unit)
{
    return unit == ' ' || unit == '\t';
}

} // namespace

float TextField::fieldWidth() const
{
    Rectangle f = frame();
    return f.right - f.left;
}

float TextField::fieldHeight() const
{
    Rectangle f = frame();
    return f.bottom - f.top;
}

int TextField::textLineTop() const
{
    int fontHeight = font ? font->height() : 0;
    return int(insets[1]) + int(fieldHeight() * 0.5f - float(fontHeight) * 0.5f);
}

int TextField::charToPix(int index, Rectangle* cell) const
{
    ReadLockHold hold(controlLock());
    int x0 = int(insets[0]);
    String t = text();
    if (t.isEmpty() || !font)
        return x0 - scrollOffset;
    int i = std::clamp(index, 0, t.length());
    std::vector<int32_t> offsets;
    font->stringCharOffsets(t, offsets);
    if (offsets.size() < size_t(t.length()) + 1)
        offsets.resize(size_t(t.length()) + 1, offsets.empty() ? 0 : offsets.back());
    int x = int(float(offsets[size_t(i)]) + insets[0]);
    if (cell) {
        cell->left = float(x);
        cell->right = size_t(i) + 1 < offsets.size() ? float(offsets[size_t(i) + 1]) + insets[0] : float(x);
        cell->top = float(textLineTop());
        cell->bottom = cell->top + float(font->height());
    }
    return x - scrollOffset;
}

int TextField::pixToChar(int x) const
{
    ReadLockHold hold(controlLock());
    int xt = x + scrollOffset;
    if (float(xt) < insets[0])
        return 0;
    int rel = xt - int(insets[0]);
    String t = text();
    if (t.isEmpty() || !font)
        return 0;
    std::vector<int32_t> offsets;
    font->stringCharOffsets(t, offsets);
    if (offsets.empty() || rel >= offsets.back())
        return t.length();
    auto after = std::upper_bound(offsets.begin(), offsets.end(), rel);
    int i = int(after - offsets.begin()) - 1;
    return std::clamp(i, 0, t.length());
}

void TextField::scrollToIndex(int index, int align)
{
    {
        // The render thread's auto-scroll and the main thread's typing both move the text:
        // each measures and moves it under the write lock, so a reader sees one offset.
        WriteLockHold hold(controlLock());
        int x = charToPix(index, nullptr);
        float left = insets[0];
        float right = fieldWidth() - insets[2];
        if (left <= float(x) && float(x) <= right)
            return;
        // Without a font the width is unknown: the text stays where it is.
        if (!font)
            return;
        float xt = float(x + scrollOffset);
        float s = align < 0 ? xt - left : align == 0 ? xt - (right - left) * 0.5f : xt - right;
        int offset = std::max(int(s), 0);
        int width = font->stringWidth(text());
        scrollOffset = float(width) > right - left ? offset : 0;
        textCacheDirty = true;
    }
    refresh(false);
}

void TextField::scrollToSelection()
{
    scrollToIndex(selStart, 0);
}

// The pointer.

void TextField::selectRunAt(int c)
{
    String t = text();
    int length = t.length();
    // Past the last character the run is the one that ends the text.
    bool blank = isBlank(t.unitAt(c < length ? c : length - 1));
    int start = std::min(c, length);
    while (start > 0 && isBlank(t.unitAt(start - 1)) == blank)
        --start;
    int end = std::min(c + 1, length);
    while (end < length && isBlank(t.unitAt(end)) == blank)
        ++end;
    selStart = start;
    dragAnchor = start;
    selEnd = std::max(end, start);
}

void TextField::leftMouseDown(const Event& event)
{
    double now = Timer::timeStamp();
    float x = float(event.localX);
    float y = float(event.localY);
    lastMouseX = x;
    autoScrollDirection = x < 0 ? -1.0f : x > fieldWidth() ? 1.0f : 0.0f;
    {
        WriteLockHold hold(controlLock());
        bool repeat = now - lastClickTime <= repeatClickDelay && std::fabs(x - lastClickX) < repeatClickDistance
            && std::fabs(y - lastClickY) < repeatClickDistance && !text().isEmpty();
        if (repeat && selStart < selEnd) {
            selStart = 0;
            dragAnchor = 0;
            selEnd = text().length();
        } else if (repeat) {
            selectRunAt(pixToChar(int(x)));
        } else if (m_standIn) {
            // A stand-in is one piece, which typing replaces: a click selects it whole.
            selStart = 0;
            dragAnchor = 0;
            selEnd = text().length();
        } else {
            int c = pixToChar(int(x));
            selStart = c;
            selEnd = c;
            dragAnchor = c;
        }
    }
    lastClickTime = now;
    lastClickX = x;
    lastClickY = y;
    resetCaret();
    refresh(false);
}

void TextField::extendSelectionTo(int c)
{
    int anchor = dragAnchor;
    selStart = std::min(c, anchor);
    selEnd = std::max(c, anchor);
}

void TextField::mouseDrag(const Event& event)
{
    float x = float(event.localX);
    lastMouseX = x;
    autoScrollDirection = x < 0 ? -1.0f : x > fieldWidth() ? 1.0f : 0.0f;
    {
        WriteLockHold hold(controlLock());
        extendSelectionTo(pixToChar(int(x)));
    }
    resetCaret();
    refresh(false);
}

void TextField::leftMouseUp(const Event&)
{
    autoScrollDirection = 0;
}

// The render tick.

void TextField::renderThreadSpendTime()
{
    stepTimers(Timer::timeStamp());
}

void TextField::stepTimers(double now)
{
    if (!caretClock.running) {
        caretClock.restart(now);
    } else if (caretClock.age(now) >= caretBlinkPhase) {
        caretClock.restart(now);
        caretVisible = !caretVisible;
        refresh(false);
    }

    float direction = autoScrollDirection;
    if (direction == 0)
        return;
    if (!autoScrollClock.running) {
        autoScrollClock.restart(now);
        return;
    }
    if (autoScrollClock.age(now) <= autoScrollStep)
        return;
    if (direction > 0)
        scrollToIndex(pixToChar(int(fieldWidth() - insets[2])) + 1, 1);
    else
        scrollToIndex(pixToChar(int(insets[0])) - 1, -1);
    autoScrollClock.restart(now);
    WriteLockHold hold(controlLock());
    extendSelectionTo(pixToChar(int(lastMouseX)));
}

} // namespace orvel
