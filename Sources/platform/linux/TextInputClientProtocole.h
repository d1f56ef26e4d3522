#pragma once

#include "core/Rectangle.h"
#include "core/String.h"

namespace orvel {

// What a text field offers the window's input method while it is being edited. Ranges are
// UTF-16 unit indexes, the end exclusive; rectangles are in window coordinates.
class TextInputClientProtocole {
public:
    virtual ~TextInputClientProtocole() = default;

    virtual void insertText(String text) = 0;
    virtual void setMarkedText(String text, int selStart, int selLength) = 0;
    virtual void unmarkText() = 0;
    virtual bool hasMarkedText() = 0;
    virtual String stringFromRange(int start, int end) = 0;
    virtual int stringLength() = 0;
    virtual void markedRange(int& start, int& end) = 0;
    virtual void selectedRange(int& start, int& end) = 0;
    virtual Rectangle firstRectForCharacterRange(int start, int end) = 0;
    virtual void deleteBackward() = 0;
    virtual void deleteForward() = 0;
    virtual void moveLeft() = 0;
    virtual void moveRight() = 0;
    virtual void moveUp() = 0;
    virtual void moveDown() = 0;
    virtual void moveRightAndModifySelection() = 0;
    virtual void moveLeftAndModifySelection() = 0;
    virtual void moveToBeginningOfLine() = 0;
    virtual void moveToBeginningOfDocument() = 0;
    virtual void moveToEndOfLine() = 0;
    virtual void moveToEndOfDocument() = 0;
    virtual void moveUpAndModifySelection() = 0;
    virtual void moveDownAndModifySelection() = 0;
    virtual void insertNewLine() = 0;
    virtual void insertTab() = 0;
    // Shift+Tab.
    virtual void insertBacktab() = 0;
};

} // namespace orvel
