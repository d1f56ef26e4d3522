/*
 * Plays the part of an input method: it sets a composition, replaces or ends it, and asks for
 * ranges and rectangles. Most calls go through the field's input client interface, while the
 * fixture shows the resulting text, selection, reports and undo steps. A composition is part of
 * text() while it lasts, but it becomes an undo step and a report only once committed. Positions
 * count UTF-16 units, and a marked range of (-1, -1) means there is no composition.
 */
#include "TextFieldFixture.h"

using namespace orvel;
using namespace orvel::test;

namespace {

class TextFieldInputMethodTest : public TextFieldTestBase {
protected:
    // Calls through this reference see the interface's insertText(), which takes a string and
    // commits, not the field's overload for key events.
    TextInputClientProtocole& client() { return *field; }

    std::pair<int, int> marked()
    {
        int start = 0;
        int end = 0;
        client().markedRange(start, end);
        return { start, end };
    }
};

TEST_F(TextFieldInputMethodTest, ACompositionIsReplacedByItsCommit)
{
    setText("ab", 1, 1);
    focus();
    client().setMarkedText("\xE3\x81\x8B\xE3\x81\x8B", 0, 2);
    // The six bytes are two units, so the text grows from 2 to 4 and the composition covers 1 to
    // 3.
    EXPECT_EQ(client().stringLength(), 4);
    EXPECT_EQ(marked(), std::make_pair(1, 3));
    EXPECT_EQ(selection(), std::make_pair(3, 3));
    EXPECT_TRUE(client().hasMarkedText());
    EXPECT_EQ(history->actionCount(), 0) << "a composition is no undo step";
    EXPECT_TRUE(reports.entries.empty());

    client().insertText("\xE5\xAE\xB6");
    EXPECT_EQ(text(), "a\xE5\xAE\xB6" "b");
    // The commit puts one unit in place of the two marked ones, leaving the caret at 1 + 1 = 2.
    EXPECT_EQ(selection(), std::make_pair(2, 2));
    EXPECT_EQ(marked(), std::make_pair(-1, -1));
    EXPECT_EQ(history->actionCount(), 1);
    EXPECT_EQ(reports.entries.size(), 1u);
}

TEST_F(TextFieldInputMethodTest, TheSelectedPartCountsUTF16Units)
{
    setText("", 0, 0);
    focus();
    // Two pairs then one BMP character: the input method's part is the last character.
    client().setMarkedText("\xF0\x9F\x98\x80\xF0\x9F\x98\x81" "e", 4, 1);
    // The two pairs take units 0 to 4, so start 4 and length 1 select the "e".
    EXPECT_EQ(field->markedSelStart, 4);
    EXPECT_EQ(field->markedSelEnd, 5);
    // A part beyond the composition is kept inside it.
    client().setMarkedText("xy", 1, 9);
    // Start 1 and length 9 would end at 10; the end is cut to the composition's length of 2.
    EXPECT_EQ(field->markedSelStart, 1);
    EXPECT_EQ(field->markedSelEnd, 2);
    EXPECT_EQ(text(), "xy") << "the new composition replaces the old one";
}

TEST_F(TextFieldInputMethodTest, ACompositionOverASelectionRemovesItForGood)
{
    setText("abcdef", 1, 4);
    focus();
    client().setMarkedText("X", 0, 1);
    EXPECT_EQ(text(), "aXef");
    // Ending the composition takes the "X" away but does not bring back the "bcd" it replaced.
    client().unmarkText();
    EXPECT_EQ(text(), "aef");
    EXPECT_EQ(selection(), std::make_pair(1, 1));
}

TEST_F(TextFieldInputMethodTest, AnEmptyCompositionEndsTheComposition)
{
    setText("ab", 2, 2);
    focus();
    client().setMarkedText("xyz", 0, 0);
    client().setMarkedText("", 0, 0);
    EXPECT_EQ(text(), "ab");
    EXPECT_FALSE(client().hasMarkedText());
    EXPECT_EQ(marked(), std::make_pair(-1, -1));
}

TEST_F(TextFieldInputMethodTest, LeavingTheFieldDropsTheCompositionBeforeReporting)
{
    field->editFlags = TextFieldSendOnExit;
    setText("ab", 2, 2);
    focus();
    client().setMarkedText("zz", 0, 2);
    root->setFirstResponder(nullptr);
    // Were the report sent first, it would read "value:abzz".
    EXPECT_EQ(reports.entries, (std::vector<std::string> { "value:ab" }));
    EXPECT_EQ(marked(), std::make_pair(-1, -1));
    // Values that are no valid position show that selectedRange() writes both results.
    int start = -5;
    int end = -5;
    client().selectedRange(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 0));
}

TEST_F(TextFieldInputMethodTest, AReadOnlyFieldShowsACompositionButCommitsNothing)
{
    setText("ro", 2, 2);
    field->editFlags = TextFieldReadOnly;
    focus();
    client().setMarkedText("k", 0, 1);
    EXPECT_EQ(text(), "rok");
    client().insertText("K");
    // The commit still removes the composition, so the field returns to its own text.
    EXPECT_EQ(text(), "ro");
}

TEST_F(TextFieldInputMethodTest, RangesAndRectanglesForTheCandidateWindow)
{
    setText("abcdef", 0, 0);
    // Both ends are clamped to the text, and a reversed range gives an empty string.
    EXPECT_EQ(client().stringFromRange(-2, 3), "abc");
    EXPECT_EQ(client().stringFromRange(4, 99), "ef");
    EXPECT_EQ(client().stringFromRange(5, 2), "");

    // The field lies at (10, 10); its text line starts 3 pixels in and 5 down (1 + (20 - 12) / 2).
    Rectangle r = client().firstRectForCharacterRange(2, 4);
    // Only the first character of the range is covered, in the root's coordinates. Both vertical
    // edges lie 10 pixels below the character's cell: 25 and 37, where the cell has 15 and 27.
    EXPECT_EQ(r, (Rectangle { 10 + 3 + 12, 10 + 5 + 10, 10 + 3 + 18, 10 + 5 + 12 + 10 }));

    // Scrolled text moves the rectangle with the characters.
    setText("a text that is much longer than the field is wide", 0, 0);
    field->keyDown(keyEvent("DOWNARROW"));
    int offset = field->scrollOffset;
    ASSERT_GT(offset, 0);
    Rectangle end = client().firstRectForCharacterRange(field->selStart, field->selStart);
    // charToPix() already takes the scroll offset into account, so only the field's left edge is
    // added.
    EXPECT_EQ(int(end.left), 10 + field->charToPix(field->selStart, nullptr));
}

} // namespace
