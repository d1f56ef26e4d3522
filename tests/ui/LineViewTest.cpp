/*
 * Checks what a line view draws for each style and orientation, and that its fields survive
 * cloning, streaming and reading from a template. Drawing goes to a recorder that stores each call
 * with its box, colours and canvas, so the tests compare calls instead of pixels. A line has two
 * colours of its own and two optional pointers to palette colours; a pointer that is set wins over
 * the own colour when drawing. The drawing tests share a fixture that sets up the shape cache once
 * for the whole suite, while the streaming and factory tests need no cache.
 */
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/ShapeCache.h"
#include "render/UILook.h"
#include "ui/LineView.h"
#include "ui/ShapeDrawRecorder.h"
#include "ui/ViewTemplateText.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::ShapeDrawRecorder;

namespace {

// The two colours differ, so swapping the line's first and second colour shows up in the
// comparisons.
const Color red { 1, 1, 0, 0 };
const Color blue { 1, 0, 0, 1 };

class LineViewTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, and the cleanup once after the last, so the
    // tests share one cache.
    static void SetUpTestSuite() { InitShapeToCanvasCache(); }
    static void TearDownTestSuite() { CleanupShapeToCanvasCache(); }

    void SetUp() override
    {
        line = new LineView;
        line->retain();
        line->setFrame({ 0, 0, 120, 30 });
        line->color1 = red;
        line->color2 = blue;
    }
    void TearDown() override { line->release(); }

    // Draws into the shared recorder after emptying it, so the result holds this draw alone. The
    // returned reference is to that same recorder, and the next call overwrites what it shows.
    const ShapeDrawRecorder& draw(LineViewStyle style, LineViewOrientation orientation)
    {
        line->style = style;
        line->orientation = orientation;
        recorder.calls.clear();
        recorder.blends.clear();
        line->drawContent(&recorder, { 0, 0, 120, 30 });
        return recorder;
    }

    LineView* line { nullptr };
    ShapeDrawRecorder recorder;
};

TEST_F(LineViewTest, EachStyleDrawsItsLineAlongTheTopOrLeftEdge)
{
    // The view is 120 x 30, so a horizontal line runs along the top as (0, 0, 120, 0) and a
    // vertical one down the left as (0, 0, 0, 30). A vertical dotted line is drawn as a gradient
    // line. The fade column is compared only for the dot lines and is a filler for the gradients.
    struct Case {
        LineViewStyle style;
        LineViewOrientation orientation;
        const char* op;
        Rectangle along;
        int fade;
    };
    const Case cases[] = {
        { LineViewGradient, LineViewHorizontal, "gradientLine", { 0, 0, 120, 0 }, 0 },
        { LineViewGradient, LineViewVertical, "gradientLine", { 0, 0, 0, 30 }, 0 },
        { LineViewDotted, LineViewVertical, "gradientLine", { 0, 0, 0, 30 }, 0 },
        { LineViewShortFadeDots, LineViewHorizontal, "hDotLine", { 0, 0, 120, 0 }, DotLineFadeShort },
        { LineViewShortFadeDots, LineViewVertical, "vDotLine", { 0, 0, 0, 30 }, DotLineFadeShort },
        { LineViewLongFadeDots, LineViewHorizontal, "hDotLine", { 0, 0, 120, 0 }, DotLineFadeLong },
        { LineViewLongFadeDots, LineViewVertical, "vDotLine", { 0, 0, 0, 30 }, DotLineFadeLong },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " orientation " << c.orientation);
        draw(c.style, c.orientation);
        ASSERT_EQ(recorder.calls.size(), 1u);
        const auto& call = recorder.calls[0];
        EXPECT_EQ(call.op, c.op);
        EXPECT_EQ(call.box, c.along);
        EXPECT_EQ(call.colors, (std::vector<Color> { red, blue }));
        if (call.op != "gradientLine") {
            // For dot lines the recorder keeps the fade kind in the transform field.
            EXPECT_EQ(call.transform, c.fade);
        }
        // The blending in force is the caller's.
        EXPECT_TRUE(recorder.blends.empty());
    }
}

TEST_F(LineViewTest, StylesWithoutAStandingFormAndUnknownStylesDrawNothing)
{
    // The shadow styles draw something only when horizontal. The values 6 and -1 match no style
    // and must be passed over without a call.
    EXPECT_TRUE(draw(LineViewShadow, LineViewVertical).calls.empty());
    EXPECT_TRUE(draw(LineViewShadowContrast, LineViewVertical).calls.empty());
    EXPECT_TRUE(draw(LineViewStyle(6), LineViewHorizontal).calls.empty());
    EXPECT_TRUE(draw(LineViewStyle(-1), LineViewVertical).calls.empty());
}

TEST_F(LineViewTest, DottedLineIsThePatternTintedWithTheFirstColour)
{
    draw(LineViewDotted, LineViewHorizontal);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const auto& call = recorder.calls[0];
    EXPECT_EQ(call.op, "canvas");
    ASSERT_NE(call.canvas, nullptr);
    EXPECT_EQ(call.canvas->width(), 120);
    EXPECT_EQ(call.canvas->height(), 1);
    // Drawn at the size of the canvas itself, 120 x 1, so the dots are not stretched.
    EXPECT_EQ(call.width, 120);
    EXPECT_EQ(call.height, 1);
    EXPECT_EQ(call.colors[0], red);
}

TEST_F(LineViewTest, ShadowStylesStretchTheShadowImageAndDrawALineBelowIt)
{
    Canvas* shadow = GetDefaultImage(ShadowHLineTopImage);
    ASSERT_NE(shadow, nullptr);
    float below = float(shadow->height());
    // The inverse setting is global to the look, so the old value is kept here and put back after
    // both passes.
    bool inverse = UIGetInverse();
    for (bool inverted : { false, true }) {
        UISetInverse(inverted);
        for (LineViewStyle style : { LineViewShadow, LineViewShadowContrast }) {
            SCOPED_TRACE(testing::Message() << "style " << style << " inverted " << inverted);
            draw(style, LineViewHorizontal);
            ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "canvas", "line" }));
            // Compares pointers: the line must draw the shared default image itself, not a copy of
            // it.
            EXPECT_EQ(recorder.calls[0].canvas, shadow);
            EXPECT_EQ(recorder.calls[0].width, 120);
            // Only the width is stretched, to the view's 120. The height stays that of the image,
            // and the line below sits at exactly that y.
            EXPECT_EQ(recorder.calls[0].height, below);
            // White as the tint leaves the image's own colours unchanged.
            EXPECT_EQ(recorder.calls[0].colors[0], (Color { 1, 1, 1, 1 }));
            EXPECT_EQ(recorder.calls[1].box, (Rectangle { 0, below, 120, below }));
            // The plain shadow style uses the line's first colour whether the look is inverted or
            // not. The contrast style ignores it and picks a palette colour: dark when inverted,
            // very light otherwise.
            Color expected = style == LineViewShadow ? red : inverted ? UIDarkColor : UIVeryLightColor;
            EXPECT_EQ(recorder.calls[1].colors[0], expected);
        }
    }
    UISetInverse(inverse);
}

TEST_F(LineViewTest, CreateLineViewLinksASetUpViewIntoItsParent)
{
    auto* parent = new View;
    parent->retain();
    LineView* made = LineView::createLineView(parent, LineViewLongFadeDots, LineViewVertical, { 5, 6, 7, 80 },
        &UILightColor, nullptr);
    ASSERT_EQ(parent->subViews().size(), 1u);
    EXPECT_EQ(parent->subViews().front(), made);
    EXPECT_EQ(made->style, LineViewLongFadeDots);
    EXPECT_EQ(made->orientation, LineViewVertical);
    EXPECT_EQ(made->frame(), (Rectangle { 5, 6, 7, 80 }));
    // The address is compared, not the value, because the line refers to the palette entry itself.
    // Without a second reference, shownColor2 falls back to the line's own colour, white here.
    EXPECT_EQ(made->colorRef1, &UILightColor);
    EXPECT_EQ(made->colorRef2, nullptr);
    EXPECT_EQ(made->shownColor2(), (Color { 1, 1, 1, 1 }));
    // The line is linked into the parent and was never retained here, so only the parent is
    // released.
    parent->release();
}

TEST_F(LineViewTest, ATemplateLineDrawsWithItsPaletteColoursWhateverItsOwnColoursSay)
{
    // Builds the part of the record that belongs to the line. The eight doubles fill both own
    // colours with ones; the integers after them carry the remaining fields, among them the
    // palette references and the style checked below.
    std::string own;
    for (int i = 0; i < 8; ++i)
        own += "<double>1.000000000000000</double>\n";
    own += "<integer>4</integer>\n<integer>4</integer>\n<integer>0</integer>\n<integer>1</integer>\n";
    auto* read = orvel::test::readTemplate<LineView>(orvel::test::viewTemplate("lineView", own));
    ASSERT_NE(read, nullptr);
    read->retain();
    // The name is not part of the text built above, so it comes from the wrapper that viewTemplate
    // adds.
    EXPECT_EQ(read->stringID(), String("probe"));
    EXPECT_EQ(read->colorRef1, &UILightColor);
    EXPECT_EQ(read->colorRef2, &UILightColor);
    EXPECT_EQ(read->style, LineViewDotted);
    // Gives the line an own colour that differs from the palette one. The draw must still use
    // UILightColor, which proves that the reference wins.
    read->color1 = red;
    ShapeDrawRecorder recorder;
    read->drawContent(&recorder, { 0, 0, 100, 20 });
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].colors[0], UILightColor);
    read->release();
}

class LineViewForms : public ::testing::TestWithParam<StreamMode> { };

TEST_P(LineViewForms, EveryFieldComesBackAndClonesCopyThemToo)
{
    auto* line = new LineView;
    line->retain();
    line->setFrame({ 1, 2, 300, 3 });
    line->setStringID("separator");
    // The fractions are sums of powers of two, so they are exact as floats and can be compared
    // with plain equality even after a trip through text.
    line->color1 = { 0.5f, 0.25f, 0.125f, 1 };
    line->color2 = { 0.75f, 0, 1, 0.5f };
    // One reference is set and the other left null, so both cases have to survive. The set one
    // must come back as a pointer to the same palette entry.
    line->colorRef1 = &UIDarkTextOnMiddle;
    line->orientation = LineViewVertical;
    line->style = LineViewShortFadeDots;

    auto* clone = static_cast<LineView*>(line->clone());
    clone->retain();
    auto* read = orvel::test::roundTrip<LineView>(line, GetParam());
    ASSERT_NE(read, nullptr);
    read->retain();
    for (LineView* copy : { clone, read }) {
        EXPECT_EQ(copy->frame(), line->frame());
        EXPECT_EQ(copy->stringID(), String("separator"));
        EXPECT_EQ(copy->color1, line->color1);
        EXPECT_EQ(copy->color2, line->color2);
        EXPECT_EQ(copy->colorRef1, &UIDarkTextOnMiddle);
        EXPECT_EQ(copy->colorRef2, nullptr);
        EXPECT_EQ(copy->orientation, LineViewVertical);
        EXPECT_EQ(copy->style, LineViewShortFadeDots);
    }
    read->release();
    clone->release();
    line->release();
}

// Names the two runs Binary and XML in place of index numbers. Whatever is not binary is called
// XML, so a further mode would need a name of its own here, as names within a suite must be
// unique.
INSTANTIATE_TEST_SUITE_P(BothForms, LineViewForms, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(LineViewReading, ACutShortRecordLeavesTheLineAsItWas)
{
    Data data;
    data.mode = StreamModeBinary;
    // The View fields, then only the two colours.
    String empty;
    // In binary form the type of each value decides how many bytes are written, so the mix of int,
    // float, bool and unsigned literals has to match what View reads, in the same order.
    data << 1 << 0.0f << 0.0f << 10.0f << 1.0f << 0;
    data << true << false << false << empty << empty << empty << empty << false << false << 0 << empty << 0 << 0u;
    for (int i = 0; i < 8; ++i)
        data << 0.0f;
    // Writing left the position at the end, so it goes back to the start before the line reads.
    data.setPosition(0, StreamFromStart);

    auto* line = new LineView;
    line->retain();
    line->colorRef1 = &UIMiddleColor;
    line->style = LineViewLongFadeDots;
    line->deserialize(data);
    EXPECT_TRUE(data.hasFailed());
    // The record did hold zeros for both colours, yet color1 is still white: the line's own fields
    // are taken over only once all of them could be read.
    EXPECT_EQ(line->color1, (Color { 1, 1, 1, 1 }));
    EXPECT_EQ(line->colorRef1, &UIMiddleColor);
    EXPECT_EQ(line->style, LineViewLongFadeDots);
    line->release();
}

TEST(LineViewFactory, IsRegisteredUnderItsElementAndTypeCode)
{
    Object* made = Object::newByType(fourCC("linv"));
    ASSERT_NE(dynamic_cast<LineView*>(made), nullptr);
    EXPECT_EQ(made->typeAsString(), String("lineView"));
    // The object was never retained, so it is disposed of with deleteObject and not with release.
    deleteObject(made);
}

} // namespace
