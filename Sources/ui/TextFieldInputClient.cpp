// The text field as the client of its window's input method: compositions (marked text),
// commits and the queries of the candidate window.

#include "core/RWLockGuards.h"
#include "render/Font.h"
#include "ui/TextField.h"

#include <algorithm>

namespace orvel {

void TextField::insertText(String committed)
{
    resetCaret();
    {
        WriteLockHold hold(controlLock());
        if (hasMarkedText()) {
            String t = text();
            t.removeRange(markedStart, markedEnd - markedStart);
            Control::setStringValue(t, 0, false);
            selStart = markedStart;
            selEnd = markedStart;
            textCacheDirty = true;
        }
        markedStart = markedEnd = markedSelStart = markedSelEnd = -1;
    }
    insertKeyAtSel(committed);
    scrollToSelection();
    closeAutoFillMenu();
}

void TextField::setMarkedText(String composed, int selectionStart, int selectionLength)
{
    {
        WriteLockHold hold(controlLock());
        String t = text();
        // A composition replaces a stand-in as typing does.
        if (markedStart < 0)
            takeStandInAsSelection(t.length());
        int start = std::clamp(selStart.load(), 0, t.length());
        int end = std::clamp(selEnd.load(), start, t.length());
        if (start < end) {
            t.removeRange(start, end - start);
            selEnd = start;
        }
        selStart = start;
        if (markedStart < 0) {
            markedStart = start;
        } else {
            int oldStart = std::clamp(markedStart, 0, t.length());
            int oldEnd = std::clamp(markedEnd, oldStart, t.length());
            t.removeRange(oldStart, oldEnd - oldStart);
            markedStart = oldStart;
        }
        t.insert(composed, markedStart);
        Control::setStringValue(t, 0, false);
        markedEnd = markedStart + composed.length();
        // The input method's part lies inside what it composed.
        int partStart = std::clamp(selectionStart, 0, composed.length());
        int partEnd = std::clamp(selectionStart + std::max(selectionLength, 0), partStart, composed.length());
        markedSelStart = markedStart + partStart;
        markedSelEnd = markedStart + partEnd;
        selStart = markedEnd;
        selEnd = markedEnd;
        textCacheDirty = true;
    }
    refresh(false);
    scrollToSelection();
    if (composed.isEmpty())
        unmarkText();
}

void TextField::unmarkText()
{
    {
        WriteLockHold hold(controlLock());
        if (hasMarkedText()) {
            String t = text();
            t.removeRange(markedStart, markedEnd - markedStart);
            Control::setStringValue(t, 0, false);
            textCacheDirty = true;
        }
        if (markedStart >= 0) {
            selStart = markedStart;
            selEnd = markedStart;
        }
        markedStart = markedEnd = markedSelStart = markedSelEnd = -1;
    }
    refresh(false);
}

bool TextField::hasMarkedText()
{
    ReadLockHold hold(controlLock());
    return markedStart >= 0 && markedStart < markedEnd;
}

String TextField::stringFromRange(int start, int end)
{
    String t = text();
    int from = std::max(start, 0);
    int to = end < 0 || end > t.length() ? t.length() : end;
    return from >= to ? String() : t.subString(from, to);
}

int TextField::stringLength()
{
    return text().length();
}

void TextField::markedRange(int& start, int& end)
{
    ReadLockHold hold(controlLock());
    start = markedStart;
    end = markedEnd;
}

void TextField::selectedRange(int& start, int& end)
{
    start = selStart;
    end = selEnd;
}

Rectangle TextField::firstRectForCharacterRange(int start, int)
{
    // An empty text has no cells: its place is the start of the text line.
    float left = float(int(insets[0]));
    float top = float(textLineTop());
    Rectangle cell { left, top, left, top + float(font ? font->height() : 0) };
    charToPix(start, &cell);
    // The candidate window goes where the character is shown, scrolling included.
    float shift = float(scrollOffset.load());
    Rectangle abs = absRect();
    return { cell.left - shift + abs.left, cell.top + abs.top + 10, cell.right - shift + abs.left,
        cell.bottom + abs.top + 10 };
}

} // namespace orvel
