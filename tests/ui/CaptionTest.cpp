/*
 * Checks which text a caption shows for each interface language, how it sizes itself to that text,
 * where it draws the text and its shadow, and what survives storing and cloning. Drawing goes into
 * a recorder whose text calls are then inspected. Expected sizes are computed from the font in
 * use, so they hold whatever its measurements are.
 */
#include "ui/DrawCallRecorder.h"
#include "ui/UILanguageScope.h"

#include "core/Data.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "ui/Caption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace orvel;
using test::DrawCallRecorder;

namespace {

// Ties one reference to a scope, so the caption is released even when a failed ASSERT leaves the
// test early. The member is initialised before the constructor body runs, so retain already has an
// object.
struct HeldCaption {
    HeldCaption() { caption->retain(); }
    ~HeldCaption() { caption->release(); }
    Caption* operator->() const { return caption; }
    Caption* caption { new Caption };
};

// Draws in local coordinates, so a frame of 10, 10, 111, 51 is passed as 0, 0, 101, 41.
std::unique_ptr<DrawCallRecorder> drawn(Caption* caption)
{
    auto recorder = std::make_unique<DrawCallRecorder>();
    Rectangle frame = caption->frame();
    caption->drawContent(recorder.get(), { 0, 0, frame.right - frame.left, frame.bottom - frame.top });
    return recorder;
}

} // namespace

TEST(CaptionTexts, ShowsTheUILanguagesTextUntilMadeFixed)
{
    test::UILanguageScope language;
    HeldCaption c;
    const char* texts[] = { "Name", "Nom", "Name (de)", "Nombre" };
    // The language numbers 0 to 3 double as indices into the texts, so each language gets its own
    // entry.
    for (int i = 0; i < 4; ++i)
        c->setCaption(texts[i], orvel_Language(i));
    for (int i = 0; i < 4; ++i) {
        language.use(orvel_Language(i));
        EXPECT_EQ(c->caption(), String(texts[i]));
    }
    // A text for any language replaces the separate ones: all four languages show it afterwards,
    // and the caption no longer counts as localized.
    c->setCaption("Fixed", orvel_LanguageAny);
    EXPECT_FALSE(c->captionLocalized());
    for (int i = 0; i < 4; ++i) {
        language.use(orvel_Language(i));
        EXPECT_EQ(c->caption(), String("Fixed"));
    }
}

TEST(CaptionSizing, NewCaptionIsExactlyAsLargeAsItsTextInTheLargeFont)
{
    auto* parent = new View;
    parent->retain();
    Caption* c = Caption::newCaption(parent, 12, 7, "Keywords");
    Font* font = GetDefaultFont(DefaultFontLarge);
    EXPECT_EQ(c->font, font);
    EXPECT_EQ(c->colorRef, &UILightColor);
    EXPECT_EQ(c->superView(), parent);
    EXPECT_EQ(c->frame(), (Rectangle { 12, 7, float(12 + font->stringWidth("Keywords")), float(7 + font->height()) }));

    // Resizing follows the shown text, with either font.
    c->font = GetDefaultFont(DefaultFontSmall);
    c->setCaption("A longer text", orvel_LanguageAny);
    c->resizeToTextWidth();
    EXPECT_EQ(c->frame().right - c->frame().left, float(c->font->stringWidth("A longer text")));
    // Only the width is fitted again. The bottom edge still comes from the large font, although
    // the small one is now in use.
    EXPECT_EQ(c->frame().bottom, float(7 + font->height()));
    parent->release();
}

TEST(CaptionSizing, WithoutAFontNothingIsDrawnOrResized)
{
    HeldCaption c;
    c->setFrame({ 5, 5, 50, 20 });
    c->setCaption("Text", orvel_LanguageAny);
    // There is no font to measure with, so the call must leave the frame as it was.
    c->resizeToTextWidth();
    EXPECT_EQ(c->frame(), (Rectangle { 5, 5, 50, 20 }));
    EXPECT_TRUE(drawn(c.caption)->calls.empty());
    c->font = GetDefaultFont(DefaultFontSmall);
    // Now the font is there but the text is empty, and that alone is enough for nothing to be
    // drawn.
    c->setCaption("", orvel_LanguageAny);
    EXPECT_TRUE(drawn(c.caption)->calls.empty());
}

TEST(CaptionDrawing, TheAlignmentChoosesTheAnchorAndTheShadowLiesOnePixelOff)
{
    struct Case {
        int alignment;
        bool centerVertically;
        float x;
        float y;
    };
    Font* font = GetDefaultFont(DefaultFontSmall);
    // The position is cut to a whole pixel: a font 12 high would give 20.5 - 6 = 14.5 and so 14.
    float centredY = float(int((41 - 0) * 0.5f - float(font->height()) * 0.5f));
    const Case cases[] = {
        { 0, false, 0, 0 },
        { 1, false, 50, 0 },
        { 2, true, 101, centredY },
        // Beyond the three anchors: drawn as left-aligned.
        { 7, false, 0, 0 },
    };
    for (const Case& test : cases) {
        HeldCaption c;
        // The odd width of 101 shows the rounding for centred text, whose anchor is 50 and not
        // 50.5. Right-aligned text is anchored at the full width, 101.
        c->setFrame({ 10, 10, 111, 51 });
        c->font = font;
        c->alignment = test.alignment;
        c->centerTextVertically = test.centerVertically;
        c->dropShadow = true;
        c->colorRef = &UIMiddleColor;
        c->setCaption("Label", orvel_LanguageAny);
        auto recorder = drawn(c.caption);
        auto texts = recorder->ofKind("text");
        // The shadow is recorded first and the text second, so the text lies on top. Entry 0 is
        // therefore the shadow, one pixel further right and down.
        ASSERT_EQ(texts.size(), 2u) << test.alignment;
        EXPECT_EQ(texts[1].x, test.x) << test.alignment;
        EXPECT_EQ(texts[1].y, test.y) << test.alignment;
        EXPECT_EQ(texts[1].widthLimit, 101);
        EXPECT_EQ(texts[1].colors[0], UIMiddleColor);
        EXPECT_EQ(texts[1].alignement, test.alignment > 2 ? 0 : test.alignment);
        EXPECT_EQ(texts[1].clip, 1);
        EXPECT_EQ(texts[0].x, test.x + 1);
        EXPECT_EQ(texts[0].y, test.y + 1);
        EXPECT_EQ(texts[0].colors[0], (Color { 0.5f, 0, 0, 0 }));
    }
}

class CaptionSerialization : public ::testing::TestWithParam<StreamMode> { };

TEST_P(CaptionSerialization, EveryFieldComesBackAndAForeignColourAsItsOwn)
{
    HeldCaption c;
    // A local colour is not part of the palette, so a reference to it cannot be stored. It comes
    // back as null, and the caption falls back on its own colour field.
    Color foreign { 1, 0.5f, 0.25f, 0.125f };
    c->colorRef = &foreign;
    c->color = { 0.75f, 0.5f, 0.25f, 1 };
    // Texts in two languages make the caption localized, and the copy has to report this too.
    c->setCaption("File", orvel_English);
    c->setCaption("Datei", orvel_German);
    c->font = GetDefaultFont(DefaultFontSmall);
    c->centerTextVertically = true;
    c->alignment = 2;
    c->wrap = 1;
    c->dropShadow = true;

    Data data;
    data.mode = GetParam();
    data.writeObject(c.caption);
    data.setPosition(0, StreamFromStart);
    auto* copy = dynamic_cast<Caption*>(data.readObject());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    EXPECT_EQ(copy->colorRef, nullptr);
    EXPECT_EQ(copy->color, c->color);
    EXPECT_TRUE(copy->captionLocalized());
    EXPECT_EQ(copy->font, GetDefaultFont(DefaultFontSmall));
    EXPECT_TRUE(copy->centerTextVertically);
    EXPECT_EQ(copy->alignment, 2);
    EXPECT_EQ(copy->wrap, 1);
    EXPECT_TRUE(copy->dropShadow);
    EXPECT_TRUE(copy->transparentForDrop());

    // Cloned from the copy that was read, so this also shows that a restored caption can be
    // duplicated.
    auto* clone = static_cast<Caption*>(copy->clone());
    clone->retain();
    EXPECT_EQ(clone->alignment, 2);
    EXPECT_EQ(clone->color, c->color);
    clone->release();
    copy->release();
}

INSTANTIATE_TEST_SUITE_P(BothForms, CaptionSerialization, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });
