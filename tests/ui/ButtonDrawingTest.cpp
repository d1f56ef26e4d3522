/*
 * Checks the exact drawing calls a Button makes for its styles, skins, images and states, and
 * which points count as a hit. The fixture switches inversion and gradients off before a test and
 * restores them afterwards. Tests get their buttons from makeButton and pass them to draw(), which
 * empties the shared recorder, draws once and returns the calls. The recorder keeps the calls of
 * the latest drawing, so ofKind() can be used on it until the next draw().
 */
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/Button.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

using Call = DrawCallRecorder::Call;

// Buttons drawn in the plain dark scheme without gradients unless a test says otherwise.
class ButtonDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switches are global, so their values are saved before being overwritten; TearDown
        // puts them back even after a failed assertion.
        inverted = UIGetInverse();
        gradients = UIGetGradient();
        UISetInverse(false);
        UISetGradient(false);
    }

    void TearDown() override
    {
        for (Button* button : buttons)
            button->release();
        UISetInverse(inverted);
        UISetGradient(gradients);
    }

    // The fixture keeps the reference taken here and TearDown gives it up, so tests must not
    // release these buttons themselves.
    Button* makeButton(ButtonStyle style, Rectangle frame, const char* caption = "")
    {
        auto* button = new Button;
        button->retain();
        buttons.push_back(button);
        button->style = style;
        button->setFrame(frame);
        button->setCaption(caption, orvel_LanguageAny);
        return button;
    }

    std::vector<Call> draw(Button* button)
    {
        recorder.calls.clear();
        // The button is drawn at the origin in the size of its frame, so expected positions do not
        // depend on where the frame lies. The calls are returned as a copy that outlasts the next
        // drawing.
        Rectangle f = button->frame();
        button->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
        return recorder.calls;
    }

    DrawCallRecorder recorder;
    std::vector<Button*> buttons;
    bool inverted { false };
    bool gradients { false };
};

TEST_F(ButtonDrawingTest, BoxesAreAtLeastTwentyPixelsHighExceptWithoutABox)
{
    // The frame is 12 high, yet the box is drawn 20 high: the border fills 0 to 20 and the fill,
    // one pixel in, 1 to 19.
    Button* small = makeButton(ButtonStylePushHard, { 0, 0, 60, 12 });
    std::vector<Call> calls = draw(small);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].op, "roundBox");
    // Style 1 fills its box inset by one, with hard corners.
    EXPECT_EQ(calls[0].box, (Rectangle { 1, 1, 59, 19 }));
    EXPECT_EQ(calls[0].corners, (std::vector<int> { 4, 4, 4, 4 }));
    EXPECT_EQ(calls.back().op, "strokeRoundBox");
    EXPECT_EQ(calls.back().box, (Rectangle { 0, 0, 60, 20 }));

    small->skin = ButtonSkinNoBox;
    small->font = GetDefaultFont(DefaultFontSmall);
    small->setCaption("Go", orvel_LanguageAny);
    small->setUpImage(GetDefaultImage(StarImage));
    calls = draw(small);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "canvas");
    EXPECT_EQ(calls[1].op, "text");
    Canvas* star = GetDefaultImage(StarImage);
    // Without a box the minimum height no longer applies, so the image is centred in the real 12
    // pixels. The cast cuts to whole pixels: an image 15 wide would start at int(30 - 7.5) = 22.
    EXPECT_EQ(calls[0].x, float(int(60 / 2.0f - star->width() / 2.0f)));
    EXPECT_EQ(calls[0].y, float(int(12 / 2.0f - star->height() / 2.0f)));
    // For centred text x is the middle of the button, 60 / 2, and the width limit is 60 - 10 = 50.
    EXPECT_EQ(calls[1].x, 30);
    EXPECT_EQ(calls[1].widthLimit, 50);
    EXPECT_EQ(calls[1].alignement, int(TextAlignement::Centered));
}

TEST_F(ButtonDrawingTest, ThePushButtonsBottomLeftCornerIsSoftFromTwentySixPixelsUp)
{
    struct Case {
        float height;
        int bottomLeft;
    };
    // 26 is the first height with the soft corner, so it is tested next to a value on either side.
    for (Case c : { Case { 30, CornerSoft }, Case { 26, CornerSoft }, Case { 24, CornerMiddle } }) {
        Button* button = makeButton(ButtonStylePush, { 0, 0, 80, c.height });
        std::vector<Call> calls = draw(button);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].corners, (std::vector<int> { 2, 2, 2, c.bottomLeft })) << c.height;
        EXPECT_EQ(calls.back().corners, calls[0].corners);
    }

    struct SkinCase {
        int skin;
        std::vector<int> corners;
    };
    // Corners run top left, top right, bottom right, bottom left, so a right end rounds the two
    // middle entries. At this height the plain button would have 2 in all four places.
    for (const SkinCase& c : { SkinCase { ButtonSkinRightEnd, { 0, 2, 2, 0 } },
             SkinCase { ButtonSkinLeftEnd, { 2, 0, 0, 2 } }, SkinCase { ButtonSkinSquare, { 0, 0, 0, 0 } } }) {
        Button* button = makeButton(ButtonStylePush, { 0, 0, 80, 24 });
        button->skin = c.skin;
        EXPECT_EQ(draw(button)[0].corners, c.corners) << c.skin;
    }
}

// The default button too: drawn in its bright tint, a dialog's Export... that does nothing
// without a model chosen looked ready to press.
TEST_F(ButtonDrawingTest, ADisabledPushButtonHalvesItsFillAndCaptionAndDimsItsBorder)
{
    // Both kinds must give the same three calls. An enabled default button has a tint right after
    // its fill, so a tint left in by mistake would push the border out of second place.
    for (bool isDefault : { false, true }) {
        SCOPED_TRACE(isDefault ? "default" : "plain");
        Button* button = makeButton(ButtonStylePush, { 0, 0, 80, 24 }, "Off");
        button->font = GetDefaultFont(DefaultFontSmall);
        button->defaultLook = isDefault;
        button->enabled = false;
        std::vector<Call> calls = draw(button);
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].colors[0], (Color { 0.5f, UIDarkColor.red, UIDarkColor.green, UIDarkColor.blue }));
        EXPECT_EQ(calls[1].op, "strokeRoundBox");
        EXPECT_EQ(calls[1].colors[0], (Color { 0.8f, UILightColor.red, UILightColor.green, UILightColor.blue }));
        EXPECT_EQ(calls[2].op, "text");
        EXPECT_EQ(calls[2].colors[0].alpha, 0.5f);
        // The caption is centred on the middle of the 24 pixels, 12, and cut to a whole pixel.
        EXPECT_EQ(calls[2].y, float(int(12 - button->font->height() / 2.0f)));
    }
}

TEST_F(ButtonDrawingTest, APressedButtonShowsItsOwnDownImageOrElseThePressedGradient)
{
    Button* button = makeButton(ButtonStylePush, { 0, 0, 80, 24 });
    Canvas* up = GetDefaultImage(StarImage);
    Canvas* down = GetDefaultImage(MarkImage);
    button->setUpImage(up);
    button->setDownImage(down);
    button->setDown(true, false);
    std::vector<Call> calls = draw(button);
    EXPECT_TRUE(recorder.ofKind("gradientRoundBox").empty());
    ASSERT_EQ(recorder.ofKind("canvas").size(), 1u);
    EXPECT_EQ(recorder.ofKind("canvas")[0].canvas, down);

    // A down image equal to the up image does not count as a pressed picture of its own, so the
    // gradient has to show the state instead.
    button->setDownImage(up);
    draw(button);
    std::vector<Call> gradients = recorder.ofKind("gradientRoundBox");
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_EQ(gradients[0].colors[0].alpha, 0.5f);
    // This value comes out of a multiplication, so it is compared with a tolerance for rounding.
    EXPECT_FLOAT_EQ(gradients[0].colors[0].green, UIDarkColor.green * 1.2f);
    EXPECT_EQ(gradients[0].colors[2], (Color { 0.8f, UISelectColor.red, UISelectColor.green, UISelectColor.blue }));
    EXPECT_EQ(recorder.ofKind("canvas")[0].canvas, up);

    // The click flash draws the same pressed look.
    button->setDown(false, false);
    draw(button);
    EXPECT_TRUE(recorder.ofKind("gradientRoundBox").empty());
    button->simulateClick();
    draw(button);
    EXPECT_EQ(recorder.ofKind("gradientRoundBox").size(), 1u);
    // Ends the flash by passing a later time instead of waiting, so the button is not released in
    // the middle of it.
    button->finishFlashIfDue(button->flashStartTime() + 1);
}

TEST_F(ButtonDrawingTest, PressedImageAlphaMakesTheImageOpaqueOnlyWhilePressed)
{
    Button* button = makeButton(ButtonStylePushHard, { 0, 0, 20, 20 });
    button->skin = ButtonSkinDefault;
    button->darkLook = true;
    // While the button is down this takes the place of the alpha in imageColor: 0.5 when up, 1.0
    // when pressed. Both images are the same, so nothing but the alpha can differ.
    button->pressedImageAlpha = 1.0f;
    button->imageColor = { 0.5f, 1, 1, 1 };
    button->setUpImage(GetDefaultImage(CloseIconImage));
    button->setDownImage(GetDefaultImage(CloseIconImage));
    draw(button);
    EXPECT_EQ(recorder.ofKind("canvas").at(0).colors[0].alpha, 0.5f);
    button->setDown(true, false);
    draw(button);
    EXPECT_EQ(recorder.ofKind("canvas").at(0).colors[0].alpha, 1.0f);
    // The dark look: black at 80 %.
    EXPECT_EQ(recorder.calls[0].colors[0], (Color { 0.8f, 0, 0, 0 }));
}

TEST_F(ButtonDrawingTest, CheckBoxesAndRadioButtonsShowTheirStateImageAndCaptionBesideIt)
{
    Font* font = GetDefaultFont(DefaultFontSmall);
    Button* box = makeButton(ButtonStyleCheckBox, { 0, 0, 120, 20 }, "Loop");
    box->font = font;
    Canvas* unchecked = GetDefaultImage(CheckBoxImage);
    std::vector<Call> calls = draw(box);
    // Just the image and the caption are drawn; this style has no box behind them.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].canvas, unchecked);
    EXPECT_EQ(calls[0].x, 0);
    EXPECT_EQ(calls[0].y, float(int(10 - unchecked->height() / 2.0f)));
    // The caption starts 5 pixels to the right of the image, and its limit is the frame width less
    // 10: 120 - 10 = 110.
    EXPECT_EQ(calls[1].x, unchecked->width() + 5);
    EXPECT_EQ(calls[1].alignement, int(TextAlignement::Left));
    EXPECT_EQ(calls[1].widthLimit, 110);

    box->setDown(true, false);
    EXPECT_EQ(draw(box)[0].canvas, GetDefaultImage(CheckBoxOnImage));
    Button* radio = makeButton(ButtonStyleRadio, { 0, 0, 120, 20 });
    radio->enabled = false;
    calls = draw(radio);
    EXPECT_EQ(calls[0].canvas, GetDefaultImage(RadioImage));
    EXPECT_EQ(calls[0].colors[0].alpha, 0.8f);
    radio->setDown(true, false);
    EXPECT_EQ(draw(radio)[0].canvas, GetDefaultImage(RadioOnImage));
}

TEST_F(ButtonDrawingTest, ACheckBoxIsHitOverItsImageAndItsCaption)
{
    Font* font = GetDefaultFont(DefaultFontSmall);
    Button* box = makeButton(ButtonStyleCheckBox, { 0, 0, 300, 40 }, "Show hidden files");
    Canvas* image = GetDefaultImage(CheckBoxImage);
    float imageWidth = float(image->width());
    float imageHeight = float(image->height());

    // Without a font only the image counts, and the same without a caption.
    EXPECT_TRUE(box->insideButton(imageWidth - 1, imageHeight));
    EXPECT_FALSE(box->insideButton(imageWidth, 0));
    EXPECT_FALSE(box->insideButton(0, imageHeight + 1));
    box->font = font;
    box->setCaption("", orvel_LanguageAny);
    EXPECT_FALSE(box->insideButton(imageWidth, 0));

    box->setCaption("Show hidden files", orvel_LanguageAny);
    // The hit area ends with the caption, not with the frame. A text 90 wide beside an image 14
    // wide gives 90 + 14 + 5 = 109, so 108 is a hit and 109 is not.
    float hitWidth = float(int(float(font->stringWidth("Show hidden files")) + imageWidth + 5));
    EXPECT_TRUE(box->insideButton(hitWidth - 1, 0));
    EXPECT_FALSE(box->insideButton(hitWidth, 0));
    EXPECT_FALSE(box->insideButton(-1, 0));
    EXPECT_FALSE(box->insideButton(0, -0.5f));
}

TEST_F(ButtonDrawingTest, StylesFromSixOnAreNeverHitAndDrawNothing)
{
    // A caption and a font are given so that an empty drawing can be put down to the style alone.
    Button* button = makeButton(ButtonStyle(6), { 0, 0, 80, 24 }, "Hidden");
    button->font = GetDefaultFont(DefaultFontSmall);
    EXPECT_FALSE(button->insideButton(10, 10));
    EXPECT_TRUE(draw(button).empty());
}

TEST_F(ButtonDrawingTest, APillDrawsBothEndsMirroredAndAContinuedSegmentStartsFlat)
{
    Canvas* end = GetDefaultImage(RightTabShadowImage);
    // The end image's real width is used throughout, so the expected positions follow the artwork.
    float endWidth = float(end->width());
    Button* pill = makeButton(ButtonStylePill, { 0, 0, 100, 24 });
    draw(pill);
    std::vector<Call> images = recorder.ofKind("canvas");
    ASSERT_EQ(images.size(), 4u);
    // The left end is the right end's image flipped, so a single picture serves both sides.
    EXPECT_EQ(images[0].transform, TransformFlipX);
    EXPECT_EQ(images[0].x, 0);
    EXPECT_EQ(images[0].y, -7);
    EXPECT_EQ(images[2].transform, TransformNone);
    EXPECT_EQ(images[2].x, 100 - endWidth);
    // The middle is filled from one end piece to the other, and the line above it covers the same
    // stretch.
    EXPECT_EQ(recorder.ofKind("fillBox").at(0).box, (Rectangle { endWidth, 3, 100 - endWidth, 24 }));
    EXPECT_EQ(recorder.ofKind("line").at(0).box, (Rectangle { endWidth, 2, 100 - endWidth, 2 }));

    Button* segment = makeButton(ButtonStylePillContinued, { 0, 0, 100, 24 });
    segment->setDown(true, false);
    draw(segment);
    // A continued segment has no left end piece, so its fill starts at 1 and its line at 0, while
    // the right side still leaves room for the end.
    EXPECT_EQ(recorder.ofKind("fillBox").at(0).box, (Rectangle { 1, 3, 100 - endWidth, 24 }));
    EXPECT_EQ(recorder.ofKind("line").at(0).box.left, 0);
    // Pressed: the shadow end through the per-corner form, and the highlight over the rest.
    std::vector<Call> shadows = recorder.ofKind("cornerCanvas");
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(shadows[0].colors[0], (Color { 0.6f, 1, 0, 0 }));
    std::vector<Call> highlight = recorder.ofKind("canvas");
    ASSERT_EQ(highlight.size(), 3u);
    EXPECT_EQ(highlight[2].canvas, GetDefaultImage(ShadowHLineTopImage));
    EXPECT_EQ(highlight[2].x, 0);
    // The highlight is stretched from the left edge up to the start of the right end piece.
    EXPECT_EQ(highlight[2].width, 100 - endWidth);
}

TEST_F(ButtonDrawingTest, TheDefaultLookTintsTheBoxAndGradientsGlossIt)
{
    UISetGradient(true);
    Button* button = makeButton(ButtonStylePush, { 0, 0, 80, 30 }, "OK");
    button->font = GetDefaultFont(DefaultFontSmall);
    button->defaultLook = true;
    std::vector<Call> calls = draw(button);
    // The indices below reach 4, so at least five calls are required before they are used.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[1].colors[0], (Color { 0.4f, UISelectColor.red, UISelectColor.green, UISelectColor.blue }));
    EXPECT_EQ(calls[2].op, "gradientRoundBox");
    // The gloss comes after the tint at index 1 and so lies over it; it rounds just the top two
    // corners.
    EXPECT_EQ(calls[2].colors[0], (Color { 0.2f, 0.7f, 0.7f, 0.7f }));
    EXPECT_EQ(calls[2].corners, (std::vector<int> { 2, 2, 0, 0 }));
    EXPECT_EQ(calls[3].colors[0].alpha, 0.8f);
    EXPECT_EQ(calls[4].colors[0], UITextFieldTextColor);
}

} // namespace
