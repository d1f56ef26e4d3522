/*
 * Draws a text field into a recorder instead of a canvas and compares the recorded calls with
 * boxes, colours and counts worked out by hand. The tests set the field's text, focus, skin and
 * flags, then call draw(), which hands back the calls of that one drawing. The field is 100 x 20
 * with characters 6 pixels wide, and its text area starts at x = 3, so character n begins at 3 +
 * 6n minus the scroll offset. Some tests change the global palette, which the fixture puts back
 * afterwards.
 */
#include "DrawCallRecorder.h"
#include "TextFieldFixture.h"

#include "render/Palette.h"

#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

// Adds box outlines to the recorded calls; the full-screen outline skin is checked through this
// override.
class FieldRecorder : public DrawCallRecorder {
public:
    void strokeBox(Rectangle box, Color color) override { record("strokeBox", box, { color }); }
};

// What one drawing of the field asked for, in order.
struct Drawn {
    std::vector<DrawCallRecorder::Call> calls;

    std::vector<std::string> ops() const
    {
        std::vector<std::string> out;
        for (const DrawCallRecorder::Call& call : calls)
            out.push_back(call.op);
        return out;
    }

    // Keeps the drawing order, so index 0 is the first call of that kind; for fillBox under the
    // standard skin that is the background.
    std::vector<DrawCallRecorder::Call> ofKind(const std::string& op) const
    {
        std::vector<DrawCallRecorder::Call> found;
        for (const DrawCallRecorder::Call& call : calls) {
            if (call.op == op)
                found.push_back(call);
        }
        return found;
    }
};

// Keeps the palette colours a test changes.
class PaletteScope {
public:
    // The saved values were read by the member initializers below, so the scope has to be
    // constructed before a test assigns a palette colour.
    ~PaletteScope()
    {
        UILightColor = m_light;
        UITextFieldTextColor = m_text;
        UISelectColor = m_select;
    }

private:
    Color m_light = UILightColor;
    Color m_text = UITextFieldTextColor;
    Color m_select = UISelectColor;
};

class TextFieldDrawingTest : public TextFieldTestBase {
protected:
    Drawn draw()
    {
        FieldRecorder recorder;
        field->drawContent(&recorder, { 0, 0, 100, 20 });
        // The calls are copied out because the recorder ends with this function.
        return { recorder.calls };
    }

    // GoogleTest builds a new fixture object for each test, so the colours are saved before
    // SetUp() and restored after TearDown(), also when an ASSERT ends the test early.
    PaletteScope palette;
};

TEST_F(TextFieldDrawingTest, AnEmptyFieldShowsTheCaretOnlyWhileFocused)
{
    setText("", 0, 0);
    EXPECT_EQ(draw().ops(), (std::vector<std::string> { "fillBox", "line", "line" }));
    focus();
    Drawn focused = draw();
    EXPECT_EQ(focused.ops(), (std::vector<std::string> { "fillBox", "line", "line", "line" }));
    // The caret runs from two pixels above the text line to its bottom.
    EXPECT_EQ(focused.calls.back().box, (Rectangle { 3, 3, 3, 17 }));
    EXPECT_EQ(focused.calls.back().colors[0], UITextFieldTextColor);
    field->caretVisible = false;
    EXPECT_EQ(draw().ops().size(), 3u) << "the hidden phase of the blink";
}

TEST_F(TextFieldDrawingTest, AReadOnlyFieldShowsItsSelectionButNoCaret)
{
    setText("abc", 0, 2);
    field->editFlags = TextFieldReadOnly;
    focus();
    field->selectRange(0, 2);
    Drawn recorder = draw();
    EXPECT_EQ(recorder.ofKind("line").size(), 2u);
    std::vector<DrawCallRecorder::Call> boxes = recorder.ofKind("gradientRoundBox");
    ASSERT_EQ(boxes.size(), 1u);
    // Two characters from the left edge of the text: 3 to 3 + 2 * 6 = 15.
    EXPECT_EQ(boxes[0].box, (Rectangle { 3, 3, 15, 17 }));
    EXPECT_EQ(boxes[0].colors[0].alpha, 0.8f);
    EXPECT_EQ(boxes[0].colors[3].alpha, 0.4f);

    // A collapsed selection is where an editable field would draw its caret; the two lines counted
    // here are those of the skin alone.
    field->selectRange(1, 1);
    EXPECT_EQ(draw().ofKind("line").size(), 2u);
}

TEST_F(TextFieldDrawingTest, OverflowingTextGoesThroughTheCachedImage)
{
    // A text area of 90 pixels: fifteen characters fill it exactly.
    field->insets[2] = 7;
    setText("mmmmmmmmmmmmmmm", 0, 0);
    Drawn full = draw();
    std::vector<DrawCallRecorder::Call> images = full.ofKind("canvas");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].x, 3);
    EXPECT_EQ(images[0].y, 5);
    EXPECT_EQ(images[0].width, 90);
    EXPECT_EQ(images[0].height, 12);
    ASSERT_NE(field->textCacheNoLock(), nullptr);
    EXPECT_FALSE(field->textCacheDirty);

    // Fourteen characters take 84 of the 90 pixels, so the text is drawn directly. The exact fit
    // of 90 above already counts as overflowing.
    setText("mmmmmmmmmmmmmm", 0, 0);
    Drawn fits = draw();
    EXPECT_TRUE(fits.ofKind("canvas").empty());
    ASSERT_EQ(fits.ofKind("text").size(), 1u);
    EXPECT_EQ(fits.ofKind("text")[0].widthLimit, 90);
    EXPECT_EQ(field->textCacheNoLock(), nullptr) << "the image goes once the text fits";

    // The same 84-pixel text would fit, so the offset alone selects the image path here.
    field->scrollOffset = 6;
    EXPECT_EQ(draw().ofKind("canvas").size(), 1u) << "a scrolled text is drawn from the image";
}

TEST_F(TextFieldDrawingTest, CompositionHidesTheCaretAndShowsInTwoHues)
{
    // Alpha comes first in a Color. The three hues differ so that a swapped channel shows up in
    // the expectations below.
    UISelectColor = { 1, 0.1f, 0.2f, 0.3f };
    setText("ab", 1, 1);
    focus();
    // The last two arguments are the start and length of the input method's own part, in units of
    // the composition: here the "y".
    field->setMarkedText("xyz", 1, 1);
    Drawn recorder = draw();
    EXPECT_EQ(recorder.ofKind("line").size(), 2u);
    std::vector<DrawCallRecorder::Call> boxes = recorder.ofKind("fillBox");
    ASSERT_EQ(boxes.size(), 3u);
    // The composition holds positions 1 to 4, thus x = 3 + 6 = 9 to 3 + 24 = 27; its selected part
    // is position 2 to 3, x = 15 to 21. The part is filled second and so lies on top.
    EXPECT_EQ(boxes[1].box, (Rectangle { 9, 3, 27, 17 }));
    EXPECT_EQ(boxes[1].colors[0], (Color { 0.4f, 0.2f, 0.3f, 0.1f }));
    EXPECT_EQ(boxes[2].box, (Rectangle { 15, 3, 21, 17 }));
    EXPECT_EQ(boxes[2].colors[0], (Color { 0.4f, 0.1f, 0.3f, 0.2f }));
}

TEST_F(TextFieldDrawingTest, ASelectionBeyondTheAreaIsClippedToIt)
{
    setText("a text that is much longer than the field is wide", 0, 0);
    focus();
    // The 49 characters are 294 pixels wide, so unclipped the selection would run from 3 - 30 =
    // -27 to 267.
    field->scrollOffset = 30;
    field->selectAll();
    std::vector<DrawCallRecorder::Call> boxes = draw().ofKind("gradientRoundBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.left, 3);
    EXPECT_EQ(boxes[0].box.right, 97);
}

TEST_F(TextFieldDrawingTest, TheUnderlineSkinOfAReadOnlyFieldDrawsNothing)
{
    field->skin = TextFieldSkinUnderlineOnly;
    field->editFlags = TextFieldReadOnly;
    // With no text and no focus, whatever is recorded can come only from the skin.
    setText("", 0, 0);
    EXPECT_TRUE(draw().calls.empty());
    field->skin = TextFieldSkinNone;
    field->editFlags = 0;
    EXPECT_TRUE(draw().calls.empty());
    field->skin = TextFieldSkinFullScreenOutline;
    EXPECT_EQ(draw().ops(), (std::vector<std::string> { "strokeBox" }));
}

TEST_F(TextFieldDrawingTest, TheStandardFillStaysReadableAgainstTheText)
{
    struct Case {
        float light;
        float text;
        float expected;
    };
    // The expected fills keep a distance of 0.7 from the text. 0.8 is too near to 0.9 and becomes
    // 0.9 - 0.7 = 0.2; 0.95 against 0.3 becomes 0.3 + 0.7 = 1.0; 0.95 is already 0.85 away from
    // 0.1 and stays. The last case gives 0.5 - 0.7 = -0.2, which is not cut off at 0.
    for (Case c : { Case { 0.8f, 0.9f, 0.2f }, Case { 0.95f, 0.3f, 1.0f }, Case { 0.95f, 0.1f, 0.95f },
             Case { 1.0f, 0.5f, -0.2f } }) {
        SCOPED_TRACE(c.light);
        UILightColor = { 0.5f, c.light, c.light, c.light };
        UITextFieldTextColor = { 1, c.text, c.text, c.text };
        setText("", 0, 0);
        std::vector<DrawCallRecorder::Call> fills = draw().ofKind("fillBox");
        ASSERT_FALSE(fills.empty());
        Color fill = fills[0].colors[0];
        EXPECT_NEAR(fill.red, c.expected, 1e-5);
        EXPECT_NEAR(fill.blue, c.expected, 1e-5);
        // The adjustment touches the hues only: the alpha of the light colour passes through.
        EXPECT_EQ(fill.alpha, 0.5f);
    }
}

} // namespace
