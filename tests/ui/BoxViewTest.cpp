/*
 * Checks what a BoxView draws, how its caption follows the interface language, and what survives
 * streaming, cloning and reading from an XML template. The drawing tests set fields on a box, pass
 * it to drawn(), which runs drawContent against a fresh recorder, and compare the logged
 * operations, rectangles, colours and corners. The inverse and gradient switches are global state,
 * so tests that depend on them set them through LookScope before drawing. The streaming and
 * cloning tests share makeStoredBox and expectSameBox, which fill and compare the same set of
 * fields.
 */
#include "ui/BoxRecorder.h"
#include "ui/UILanguageScope.h"

#include "core/Data.h"
#include "core/List.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/BoxView.h"
#include "ui/Caption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace orvel;
using test::BoxRecorder;

namespace {

// Holds one reference to a new box for the length of a scope, so a test that leaves early through
// a failed ASSERT still releases it. Hand on the raw pointer instead of copying the holder, since
// only the default constructor retains.
struct HeldBox {
    HeldBox() { box->retain(); }
    ~HeldBox() { box->release(); }
    BoxView* operator->() const { return box; }
    // The default initialiser runs before the constructor body, so retain() already has a box to
    // work on.
    BoxView* box { new BoxView };
};

// Color's braces take alpha first, then red, green and blue; this swaps the alpha and keeps the
// rest.
Color withAlphaOf(const Color& color, float alpha)
{
    return { alpha, color.red, color.green, color.blue };
}

// Recorders hold a render context, which does not move.
std::unique_ptr<BoxRecorder> drawn(BoxView* box, Rectangle r)
{
    // A new recorder for each drawing means that indices into calls start at 0 again, even when a
    // test draws the same box several times.
    auto recorder = std::make_unique<BoxRecorder>();
    box->drawContent(recorder.get(), r);
    return recorder;
}

// Look switches set for one test and put back after it.
class LookScope {
public:
    // The initialisers read the current switches before the body overwrites them. In the other
    // order the destructor would put the test's own values back.
    LookScope(bool inverse, bool gradient)
        : m_inverse(UIGetInverse())
        , m_gradient(UIGetGradient())
    {
        UISetInverse(inverse);
        UISetGradient(gradient);
    }
    ~LookScope()
    {
        UISetInverse(m_inverse);
        UISetGradient(m_gradient);
    }

private:
    bool m_inverse;
    bool m_gradient;
};

} // namespace

TEST(BoxViewDrawing, InsetsThatLeaveNoAreaDrawNothing)
{
    HeldBox box;
    // Insets run left, top, right, bottom. Here 30 + 20 uses up the whole width of 50, so a width
    // of exactly zero already counts as no area.
    box->insets[0] = 30;
    box->insets[2] = 20;
    EXPECT_TRUE(drawn(box.box, { 0, 0, 50, 40 })->calls.empty());
    box->insets[0] = 0;
    box->insets[2] = 0;
    // The same limit for the height: a top inset of 40 alone takes all 40 pixels.
    box->insets[1] = 40;
    EXPECT_TRUE(drawn(box.box, { 0, 0, 50, 40 })->calls.empty());
}

TEST(BoxViewDrawing, PlainBoxesUseTheirColoursCornersAndInsets)
{
    HeldBox box;
    box->insets[0] = 2;
    box->insets[1] = 3;
    box->insets[2] = 4;
    box->insets[3] = 5;
    box->cornerStyles[0] = CornerSoft;
    box->cornerStyles[2] = CornerHard;
    box->colors[0] = { 1, 1, 0, 0 };
    box->colors[1] = { 1, 0, 1, 0 };
    // Own colours 0 and 1 and reference 2 are set, while index 3 gets neither. The gradient style
    // below uses all four and so shows where each one comes from.
    box->colorRefs[2] = &UIDarkColor;

    auto filled = drawn(box.box, { 0, 0, 100, 50 });
    ASSERT_EQ(filled->calls.size(), 1u);
    EXPECT_EQ(filled->calls[0].op, "roundBox");
    // The right and bottom insets are taken off the far edges: 100 - 4 = 96 and 50 - 5 = 45.
    EXPECT_EQ(filled->calls[0].box, (Rectangle { 2, 3, 96, 45 }));
    EXPECT_EQ(filled->calls[0].colors[0], box->colors[0]);
    // Corners are logged in the order top left, top right, bottom right, bottom left. The two that
    // were not set come out as 0.
    EXPECT_EQ(filled->calls[0].corners, (std::vector<int> { 1, 0, 4, 0 }));
    ASSERT_EQ(filled->blends.size(), 1u);
    EXPECT_EQ(filled->blends[0].source, 6);
    EXPECT_EQ(filled->blends[0].destination, 7);

    box->setStyle(BoxStyleOutlined);
    auto outlined = drawn(box.box, { 0, 0, 100, 50 });
    ASSERT_EQ(outlined->ops(), (std::vector<std::string> { "strokeRoundBox" }));
    // A stroke ends one pixel short of where the fill ends, on the right and at the bottom: 96 - 1
    // = 95 and 45 - 1 = 44.
    EXPECT_EQ(outlined->calls[0].box, (Rectangle { 2, 3, 95, 44 }));

    box->setStyle(BoxStyleGradient);
    auto gradient = drawn(box.box, { 0, 0, 100, 50 });
    ASSERT_EQ(gradient->ops(), (std::vector<std::string> { "gradientRoundBox" }));
    // Colours 0 and 1 are the box's own, 2 comes through its reference, and 3, set nowhere, is
    // still the class default.
    EXPECT_EQ(gradient->calls[0].colors,
        (std::vector<Color> { box->colors[0], box->colors[1], UIDarkColor, BoxView::defaultColor }));

    // A reference overrides colour 0 of the box's own.
    box->colorRefs[0] = &UIMiddleColor;
    box->setStyle(BoxStyleFilled);
    EXPECT_EQ(drawn(box.box, { 0, 0, 100, 50 })->calls[0].colors[0], UIMiddleColor);
}

TEST(BoxViewDrawing, ADialogPanelIsAtLeast64SquareWithItsCaptionInTheTitle)
{
    HeldBox box;
    box->setStyle(BoxStyleDialogPanel);
    box->font = GetDefaultFont(DefaultFontLarge);
    box->captionRightMargin = 6;
    box->setCaption("Export", orvel_LanguageAny);
    // The request for 40 by 30 is below the minimum in both directions, so all the expected values
    // below are worked out from 64 by 64.
    auto recorder = drawn(box.box, { 0, 0, 40, 30 });
    ASSERT_EQ(recorder->ops(), (std::vector<std::string> { "roundBox", "roundBox", "gradientLine", "text" }));
    // The title takes the top 24 pixels and the body the rest down to 64. Each rounds just its
    // outer pair of corners, so that the two meet in a straight seam.
    EXPECT_EQ(recorder->calls[0].box, (Rectangle { 0, 0, 64, 24 }));
    EXPECT_EQ(recorder->calls[0].colors[0], withAlphaOf(UIDarkColor, 0.6f));
    EXPECT_EQ(recorder->calls[0].corners, (std::vector<int> { 2, 2, 0, 0 }));
    EXPECT_EQ(recorder->calls[1].box, (Rectangle { 0, 24, 64, 64 }));
    EXPECT_EQ(recorder->calls[1].corners, (std::vector<int> { 0, 0, 2, 2 }));
    // Equal top and bottom values make this a horizontal line, lying on the seam between title and
    // body at 24.
    EXPECT_EQ(recorder->calls[2].box, (Rectangle { 0, 24, 64, 24 }));
    const auto& text = recorder->calls[3];
    EXPECT_EQ(text.text, String("Export"));
    EXPECT_EQ(text.x, 10);
    // The text is placed by its lower edge: its top is the font height above 21, so the
    // expectation holds for any font size.
    EXPECT_EQ(text.y, 21 - box->font->height());
    // The caption's own right margin of 6 and a fixed 20 come off the widened panel: 64 - 26 = 38,
    // not 40 - 26.
    EXPECT_EQ(text.widthLimit, 64 - (6 + 20));
    EXPECT_EQ(text.colors[0], UILightColor);
    EXPECT_EQ(text.clip, 1);

    // Reference 0 tints the captions of the titled styles.
    box->colorRefs[0] = &UIMiddleColor;
    box->setStyle(BoxStyleCaptionOnly);
    auto captionOnly = drawn(box.box, { 0, 0, 200, 100 });
    ASSERT_EQ(captionOnly->ops(), (std::vector<std::string> { "text" }));
    EXPECT_EQ(captionOnly->calls[0].colors[0], UIMiddleColor);
}

TEST(BoxViewDrawing, AFloatingPanelSitsInsideItsShadowFrame)
{
    // The body is expected as a gradient box, so the switch is set here and not left to whatever
    // look is current.
    LookScope look(false, true);
    HeldBox box;
    box->setStyle(BoxStyleFloatingPanel);
    box->darkBody = true;
    box->font = GetDefaultFont(DefaultFontLarge);
    box->setCaption("Info", orvel_LanguageAny);
    auto recorder = drawn(box.box, { 0, 0, 300, 200 });

    auto canvases = recorder->ofKind("canvas");
    ASSERT_EQ(canvases.size(), 7u);
    // Side pieces 24 wide, the bottom edge 27 high.
    auto gradient = recorder->ofKind("gradientRoundBox");
    ASSERT_EQ(gradient.size(), 1u);
    // The side pieces give 24 on the left and 300 - 24 = 276 on the right, the bottom edge 200 -
    // 27 = 173. The body starts 24 down, while the outline checked at the end starts at 0.
    EXPECT_EQ(gradient[0].box, (Rectangle { 24, 24, 276, 173 }));
    EXPECT_EQ(gradient[0].colors[0], UIDarkColor);
    EXPECT_EQ(gradient[0].colors[3], withAlphaOf(UIDarkColor, 0.94f));
    auto texts = recorder->ofKind("text");
    // The caption is drawn twice. A half-transparent black copy goes first, one pixel to the
    // right, so that the real text lies on top of its shadow.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, texts[1].x + 1);
    EXPECT_EQ(texts[0].colors[0], withAlphaOf(Color::black, 0.5f));
    // The text starts 10 pixels inside the body: 24 + 10 = 34.
    EXPECT_EQ(texts[1].x, 34);
    // With no right margin set, the width left is 276 - 2 * 34 = 208.
    EXPECT_EQ(texts[1].widthLimit, int((276 - 0) - 2 * (24 + 10)));
    // A dark body is outlined.
    auto outline = recorder->ofKind("strokeRoundBox");
    ASSERT_EQ(outline.size(), 1u);
    // The outline runs one pixel outside the body on the left and right: 24 - 1 = 23 and 276 + 1 =
    // 277.
    EXPECT_EQ(outline[0].box, (Rectangle { 23, 0, 277, 173 }));
}

TEST(BoxViewDrawing, AFittedBubbleHugsAShortCaptionAndShrinksToALongOne)
{
    LookScope look(false, true);
    HeldBox box;
    box->setStyle(BoxStyleFittedBubble);
    box->font = GetDefaultFont(DefaultFontSmall);
    box->setCaption("Hi", orvel_LanguageAny);
    // The expected size is measured with the same font instead of being written as fixed numbers,
    // so the test does not depend on the font's metrics.
    Rectangle text = box->font->stringRect("Hi", 300, TextWrap::AtWidth, nullptr);
    float bubbleWidth = (text.right - text.left) + 15;
    float bubbleHeight = (text.bottom - text.top) + 10;
    // Centring is rounded to whole pixels. A text of 20 by 10 would give a bubble of 35 by 20,
    // with left = round(132.5) = 133 and top = 90, and an outline of 133, 90, 163, 105.
    float left = std::round((300 - bubbleWidth) * 0.5f);
    float top = std::round((200 - bubbleHeight) * 0.5f);

    auto small = drawn(box.box, { 0, 0, 300, 200 });
    auto strokes = small->ofKind("strokeRoundBox");
    ASSERT_EQ(strokes.size(), 6u);
    // The outline is the last stroke; the first shadow ring lies 4 pixels in.
    EXPECT_EQ(strokes.back().box, (Rectangle { left, top, left + bubbleWidth - 5, top + bubbleHeight - 5 }));
    EXPECT_EQ(strokes.front().box.left, left + 4);
    EXPECT_FLOAT_EQ(strokes.front().colors[0].alpha, 0.1f);
    auto texts = small->ofKind("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, left + 5);
    EXPECT_EQ(texts[0].colors[0], Color::white);

    box->setCaption(String("a very long caption that wraps over many many lines of the small box"),
        orvel_LanguageAny);
    auto large = drawn(box.box, { 0, 0, 60, 30 });
    // By the same arithmetic this is a bubble of 50 by 20, ten less than the box each way. Centred
    // it starts at 5, 5 and its outline ends at 5 + 50 - 5 = 50 and 5 + 20 - 5 = 20.
    EXPECT_EQ(large->ofKind("strokeRoundBox").back().box, (Rectangle { 5, 5, 50, 20 }));
}

TEST(BoxViewDrawing, BarsDrawTheirLineAlongTheEdgeTheirStyleNames)
{
    LookScope look(false, false);
    // Where both greys have the same value the expected line does not apply, so the test is
    // skipped, not failed. The skip returns from the test, and LookScope still restores the
    // switches.
    if (UIDarkAndMiddleSameColors())
        GTEST_SKIP() << "the look's greys coincide";
    struct Case {
        BoxViewStyle style;
        Rectangle line;
    };
    // The line is one pixel high inside the bar: 21 to 22 at the bottom of a bar 22 high, 0 to 1
    // at the top.
    for (Case test : { Case { BoxStyleBarLineBottom, { 0, 21, 80, 22 } }, Case { BoxStyleBarLineTop, { 0, 0, 80, 1 } },
             Case { BoxStyleBarLineBottomClear, { 0, 21, 80, 22 } } }) {
        HeldBox box;
        box->setStyle(test.style);
        auto recorder = drawn(box.box, { 0, 0, 80, 22 });
        // A single operation also shows that these bars paint no background in this look.
        ASSERT_EQ(recorder->ops(), (std::vector<std::string> { "fillBox" })) << test.style;
        EXPECT_EQ(recorder->calls[0].box, test.line);
        EXPECT_EQ(recorder->calls[0].colors[0], withAlphaOf(UIDarkColor, 0.5f));
    }
}

TEST(BoxViewDrawing, StylesOutsideTheLooksDrawNothing)
{
    // The casts below let a box hold a number that has no look, one negative and one positive.
    // Drawing has to do nothing for it instead of falling into some other style.
    for (int style : { -1, 15 }) {
        HeldBox box;
        box->setStyle(BoxViewStyle(style));
        EXPECT_TRUE(drawn(box.box, { 0, 0, 100, 100 })->calls.empty()) << style;
    }
}

TEST(BoxViewCaptions, ALocalisedCaptionShowsOnlyInItsLanguage)
{
    test::UILanguageScope language;
    HeldBox box;
    // This style draws nothing but its caption, so the number of text calls tells whether the
    // caption is shown.
    box->setStyle(BoxStyleCaptionOnly);
    box->font = GetDefaultFont(DefaultFontLarge);
    box->setCaption("Werkzeuge", orvel_German);
    for (orvel_Language ui : { orvel_English, orvel_French, orvel_German, orvel_Spanish }) {
        language.use(ui);
        auto recorder = drawn(box.box, { 0, 0, 200, 100 });
        // A language without its own caption gets no text at all; the German one is not used as a
        // substitute.
        EXPECT_EQ(recorder->ofKind("text").size(), ui == orvel_German ? 1u : 0u) << ui;
    }
    // A caption set for any language is found under French too, although no French text was ever
    // given.
    box->setCaption("Tools", orvel_LanguageAny);
    language.use(orvel_French);
    EXPECT_EQ(box->caption(), String("Tools"));
}

namespace {

// Fills a box for the copying tests, giving each field that expectSameBox looks at at least one
// value chosen here, so a field lost on the way shows up. The box is returned without a retain of
// its own; callers retain it at once and release it at the end.
BoxView* makeStoredBox()
{
    auto* box = new BoxView;
    box->colors[1] = { 0.25f, 0.5f, 0.75f, 1 };
    box->colorRefs[0] = &UIMiddleColor;
    box->colorRefs[3] = &UIShadowColor;
    box->setCaption("Panel", orvel_English);
    box->setCaption("Panneau", orvel_French);
    box->font = GetDefaultFont(DefaultFontSmall);
    box->captionRightMargin = 40;
    box->darkBody = true;
    box->cornerStyles[1] = CornerHard;
    box->setStyle(BoxStyleFloatingPanelLightTitle);
    box->insets[2] = 3.5f;
    return box;
}

// Compares with EXPECT, so one run reports all the fields that differ. References and fonts are
// compared as pointers: a copy must point at the same shared palette colour or font, not at an
// equal one.
void expectSameBox(BoxView* expected, BoxView* actual)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(actual->colors[k], expected->colors[k]);
        EXPECT_EQ(actual->colorRefs[k], expected->colorRefs[k]);
        EXPECT_EQ(actual->cornerStyles[k], expected->cornerStyles[k]);
        EXPECT_EQ(actual->insets[k], expected->insets[k]);
    }
    EXPECT_EQ(actual->localizedCaption(), expected->localizedCaption());
    EXPECT_EQ(actual->font, expected->font);
    EXPECT_EQ(actual->captionRightMargin, expected->captionRightMargin);
    EXPECT_EQ(actual->darkBody, expected->darkBody);
    EXPECT_EQ(actual->style, expected->style);
}

} // namespace

class BoxViewSerialization : public ::testing::TestWithParam<StreamMode> { };

TEST_P(BoxViewSerialization, EveryFieldComesBackAndForeignColoursAsNoReference)
{
    BoxView* box = makeStoredBox();
    box->retain();
    // A colour local to this test is no palette entry, so the stream has no way to name it.
    Color own { 1, 0.1f, 0.2f, 0.3f };
    box->colorRefs[2] = &own;
    Data data;
    data.mode = GetParam();
    data.writeObject(box);
    // Writing leaves the position behind the object, so the stream is rewound before it is read.
    data.setPosition(0, StreamFromStart);
    // The cast also yields null when an object of some other class comes back, so the assertion
    // below covers both failures.
    auto* copy = dynamic_cast<BoxView*>(data.readObject());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    // The foreign reference is expected to come back as null. Clearing it in the source first lets
    // the comparison cover index 2 like the others.
    box->colorRefs[2] = nullptr;
    expectSameBox(box, copy);
    copy->release();
    box->release();
}

// The last argument names each instance after its stream form, so a failure shows which one broke.
// Test names must be unique and may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothForms, BoxViewSerialization, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(BoxViewCopies, ACloneDrawsAsItsSource)
{
    BoxView* box = makeStoredBox();
    box->retain();
    auto* copy = static_cast<BoxView*>(box->clone());
    copy->retain();
    expectSameBox(box, copy);
    // Both captions are looked up in the same interface language, whichever is current, so no
    // language has to be set here.
    EXPECT_EQ(copy->caption(), box->caption());
    // This property is not covered by expectSameBox and is checked on its own.
    EXPECT_TRUE(copy->transparentForDrop());
    copy->release();
    box->release();
}

// A dialog template as the compiled ones are written: the root box, then a caption in it.
const char* const dialogTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<OrvelStruct version="1.0">
<view>
	<integer>1</integer>
	<double>0</double><double>0</double><double>1000</double><double>1000</double>
	<integer>0</integer>
	<integer>1</integer><integer>0</integer><integer>0</integer>
	<string></string><string></string><string></string><string></string>
	<integer>0</integer><integer>0</integer><integer>0</integer>
	<string></string>
	<integer>0</integer><integer>0</integer>
	<integer>1</integer>
	<integer>1652061801</integer>
	<double>20</double><double>32</double><double>990</double><double>780</double>
	<integer>0</integer>
	<integer>1</integer>
		<integer>1128353876</integer>
		<double>10</double><double>10</double><double>110</double><double>23</double>
		<integer>0</integer>
		<integer>0</integer>
		<integer>1</integer><integer>0</integer><integer>0</integer>
		<string></string><string></string><string></string><string></string>
		<integer>0</integer><integer>0</integer><integer>0</integer>
		<string>title</string>
		<integer>0</integer><integer>0</integer>
		<integer>4</integer>
		<double>1.0</double><double>0</double><double>0</double><double>0</double>
		<string>Caption</string><string>Titre</string><string>Title</string><string></string>
		<integer>1</integer>
		<integer>1</integer>
		<integer>0</integer><integer>0</integer><integer>0</integer><integer>0</integer>
	<integer>1</integer><integer>0</integer><integer>0</integer>
	<string></string><string></string><string></string><string></string>
	<integer>0</integer><integer>0</integer><integer>0</integer>
	<string>MBHTMLModelEditLanguageController</string>
	<integer>0</integer><integer>0</integer>
	<double>1</double><double>0.5</double><double>0.5</double><double>0.5</double>
	<double>1</double><double>0.5</double><double>0.5</double><double>0.5</double>
	<double>1</double><double>0.5</double><double>0.5</double><double>0.5</double>
	<double>1</double><double>0.5</double><double>0.5</double><double>0.5</double>
	<integer>6</integer><integer>-1</integer><integer>-1</integer><integer>-1</integer>
	<string></string><string></string><string></string><string></string>
	<integer>0</integer>
	<integer>-1</integer>
	<integer>0</integer>
	<integer>0</integer>
	<integer>4</integer><integer>4</integer><integer>4</integer><integer>4</integer>
	<integer>0</integer>
	<double>0</double><double>0</double><double>0</double><double>0</double>
</view>
</OrvelStruct>
)";

// The template's values carry no names and are matched purely by their order. Adding, dropping or
// moving a field in the reader shifts all the values after it, which the checks on late fields
// such as corners and style would reveal.
TEST(BoxViewTemplates, ACompiledDialogTemplateReadsFieldByField)
{
    List views;
    View::viewsFromXMLString(dialogTemplate, views);
    ASSERT_EQ(views.length(), 1);
    auto* box = dynamic_cast<BoxView*>(views.objectAtPos(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->stringID(), String("MBHTMLModelEditLanguageController"));
    EXPECT_EQ(box->frame(), (Rectangle { 20, 32, 990, 780 }));
    // References are stored as numbers: the 6 in the template comes back as a pointer to
    // UIMiddleColor, and the -1 after it as no reference.
    EXPECT_EQ(box->colorRefs[0], &UIMiddleColor);
    EXPECT_EQ(box->colorRefs[1], nullptr);
    EXPECT_EQ(box->font, nullptr);
    // The four 4s near the end of the root box are its corner styles.
    EXPECT_EQ(box->cornerStyles[3], CornerHard);
    EXPECT_EQ(box->style, BoxStyleFilled);

    // The nested block in the template has to become a child of the box, not a second entry in the
    // list of views.
    ASSERT_EQ(box->subViews().size(), 1u);
    auto* caption = dynamic_cast<Caption*>(box->subViews().front());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->stringID(), String("title"));
    EXPECT_EQ(caption->colorRef, &UILightColor);
    // The stored colour is kept alongside the reference, even though the reference is set as well.
    EXPECT_EQ(caption->color, (Color { 1, 0, 0, 0 }));
    EXPECT_TRUE(caption->captionLocalized());
    EXPECT_EQ(caption->font, GetDefaultFont(DefaultFontLarge));
    EXPECT_EQ(caption->alignment, 0);
    box->release();
}
