/*
 * Checks how the field converts between pixels and text positions, and what builds on that:
 * scrolling to the caret, repeated presses, drags and the timers. The expected numbers follow from
 * 6-pixel characters, a text starting at x = 3 and a text area of 94 pixels, from 3 to 97. No test
 * sleeps: stepTimers() takes the time as an argument, and wait() moves the last click into the
 * past.
 */
#include "TextFieldFixture.h"

#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

class TextFieldGeometryTest : public TextFieldTestBase {
protected:
    // A text of `width` pixels in 6-pixel characters.
    void setTextOfWidth(int width)
    {
        // The width is rounded down to whole characters: 300 gives 50 of them, 80 gives 13, which
        // are 78 pixels.
        std::string units(size_t(width / FixedWidthFont::charWidth), 'm');
        setText(units.c_str(), 0, 0);
    }

    void press(double x)
    {
        // Released where it was pressed, so no drag takes part in the selection.
        field->leftMouseDown(pointer(LeftMouseDown, x));
        field->leftMouseUp(pointer(LeftMouseUp, x));
    }

    // As if the previous press had happened that long ago.
    void wait(double seconds) { field->lastClickTime -= seconds; }
};

TEST_F(TextFieldGeometryTest, PositionsAndPixelsMapBothWays)
{
    setText("abcdef", 0, 0);
    struct Case {
        int x;
        int position;
    };
    // The position is (x - 3) / 6 rounded down: 38 gives 5, 39 gives 6. Pixels left of the text
    // give 0, those beyond it the length.
    for (Case c : { Case { 15, 2 }, Case { 20, 2 }, Case { 2, 0 }, Case { 3, 0 }, Case { 8, 0 }, Case { 9, 1 },
             Case { 38, 5 }, Case { 39, 6 }, Case { 500, 6 } }) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(field->pixToChar(c.x), c.position);
    }
    EXPECT_EQ(field->charToPix(2, nullptr), 15);
    EXPECT_EQ(field->charToPix(99, nullptr), 3 + 36) << "positions are clamped";
    Rectangle cell {};
    field->charToPix(2, &cell);
    // The cell of the third character, 6 wide and 12 high.
    EXPECT_EQ(cell, (Rectangle { 15, 5, 21, 17 }));

    setText("", 0, 0);
    EXPECT_EQ(field->charToPix(3, nullptr), 3);
    EXPECT_EQ(field->pixToChar(50), 0);
}

TEST_F(TextFieldGeometryTest, TheCaretIsKeptInSight)
{
    setTextOfWidth(300);
    field->moveDown();
    // Unscrolled, the caret would be at 3 + 300 = 303; the offset of 256 brings it to 47, half the
    // width of the area.
    EXPECT_EQ(field->scrollOffset.load(), 300 + 3 - 47);
    EXPECT_EQ(field->charToPix(field->selStart, nullptr), 47) << "the end of a long text sits mid-field";

    // Nine more characters take the caret out of the area: it comes back to the middle.
    field->insertText(typed("mmmmmmmmm"));
    // With the old offset the caret would land at 47 + 9 * 6 = 101, past the edge at 97.
    EXPECT_EQ(field->scrollOffset.load(), 3 + 59 * 6 - 47);

    setTextOfWidth(80);
    field->selectRange(13, 13);
    field->scrollToSelection();
    EXPECT_EQ(field->scrollOffset.load(), 0) << "a text that fits is never scrolled";

    setTextOfWidth(300);
    field->moveDown();
    field->moveUp();
    EXPECT_EQ(field->scrollOffset.load(), 0);
}

TEST_F(TextFieldGeometryTest, RepeatedPressesSelectARunThenEverything)
{
    setText("ab cd", 0, 0);
    // One pixel into the "d", which is position 4.
    double onD = 3 + 4 * 6 + 1;
    press(onD);
    EXPECT_EQ(selection(), std::make_pair(4, 4));
    // The limit for a repeat lies between the 0.4 seconds used here and the 0.6 further down.
    wait(0.4);
    press(onD);
    EXPECT_EQ(selection(), std::make_pair(3, 5));
    wait(0.4);
    press(onD);
    EXPECT_EQ(selection(), std::make_pair(0, 5));
    wait(0.6);
    press(onD);
    EXPECT_EQ(selection(), std::make_pair(4, 4)) << "too late for a repeat";

    wait(0.1);
    // Three pixels on is still the "d", so a press taken as a repeat would have selected 3 to 5.
    press(onD + 3);
    EXPECT_EQ(selection(), std::make_pair(4, 4)) << "too far for a repeat";
}

TEST_F(TextFieldGeometryTest, ADoublePressOnBlanksSelectsTheBlanks)
{
    setText("ab   cd", 0, 0);
    double onMiddleBlank = 3 + 3 * 6 + 1;
    press(onMiddleBlank);
    press(onMiddleBlank);
    EXPECT_EQ(selection(), std::make_pair(2, 5));

    // Far enough from the earlier presses to start a new count without waiting.
    double pastTheEnd = 90;
    press(pastTheEnd);
    press(pastTheEnd);
    EXPECT_EQ(selection(), std::make_pair(5, 7)) << "past the end the last run is taken";
}

TEST_F(TextFieldGeometryTest, DraggingSelectsFromTheAnchor)
{
    setText("abcdefgh", 0, 0);
    field->leftMouseDown(pointer(LeftMouseDown, 3 + 4 * 6));
    field->mouseDrag(pointer(MouseDrag, 3 + 6 * 6));
    EXPECT_EQ(selection(), std::make_pair(4, 6));
    // The pointer crosses the anchor at 4: the anchor becomes the end, and the start stays the
    // smaller value.
    field->mouseDrag(pointer(MouseDrag, 3 + 1 * 6));
    EXPECT_EQ(selection(), std::make_pair(1, 4));
    field->leftMouseUp(pointer(LeftMouseUp, 3 + 1 * 6));
    EXPECT_EQ(field->autoScrollDirection.load(), 0);
}

TEST_F(TextFieldGeometryTest, ADragPastTheEdgeScrollsACharacterPerStep)
{
    setTextOfWidth(300);
    focus();
    field->leftMouseDown(pointer(LeftMouseDown, 50));
    field->mouseDrag(pointer(MouseDrag, 130));
    EXPECT_EQ(field->autoScrollDirection.load(), 1);

    double now = 1000;
    field->stepTimers(now);
    EXPECT_EQ(field->scrollOffset.load(), 0) << "the first tick only starts the clock";
    field->stepTimers(now + 0.03);
    EXPECT_EQ(field->scrollOffset.load(), 0);
    field->stepTimers(now + 0.05);
    int first = field->scrollOffset;
    // Only the direction of the first step is checked; the exact distance is checked on the step
    // after it.
    EXPECT_GT(first, 0);
    field->stepTimers(now + 0.10);
    EXPECT_EQ(field->scrollOffset.load(), first + 6) << "one character a step";
    // The selection follows the text that moves under the resting pointer.
    EXPECT_EQ(field->selEnd.load(), field->pixToChar(130));

    field->leftMouseUp(pointer(LeftMouseUp, 130));
    // Another step would be due by now, so an unchanged offset shows that the release ended the
    // scrolling.
    field->stepTimers(now + 0.20);
    EXPECT_EQ(field->scrollOffset.load(), first + 6) << "releasing stops at once";
}

TEST_F(TextFieldGeometryTest, TheCaretBlinksAndEveryActionShowsIt)
{
    setText("abc", 1, 1);
    double now = 2000;
    // The first tick starts the blink clock; the caret turns invisible between 0.69 and 0.71
    // seconds later.
    field->stepTimers(now);
    field->stepTimers(now + 0.69);
    EXPECT_TRUE(field->caretVisible);
    field->stepTimers(now + 0.71);
    EXPECT_FALSE(field->caretVisible);
    field->moveLeft();
    EXPECT_TRUE(field->caretVisible);
}

} // namespace
