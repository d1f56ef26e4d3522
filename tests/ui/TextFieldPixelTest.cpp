/*
 * Renders a scrolled field offscreen with the real default font and inspects the pixels, which
 * recorded draw calls could not show. Every pixel with ink must lie inside the text area and carry
 * the text colour.
 */
#include "../render/GLTestSupport.h"

#include "core/RWLockGuards.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "ui/TextField.h"

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int width = 100;
constexpr int height = 20;

bool isInk(uint32_t pixel)
{
    // The top byte is alpha; faint pixels up to 0x20 are not counted.
    return (pixel >> 24) > 0x20;
}

// A scrolled text is drawn from its cached image: in the text colour, and never outside the
// text area, whatever lies beyond it.
TEST(TextFieldPixelTest, AScrolledTextShowsOnlyInsideTheTextArea)
{
    ORVEL_REQUIRE_GL();
    Color savedText = UITextFieldTextColor;
    UITextFieldTextColor = { 1, 1, 0, 0 };
    auto* field = new TextField;
    field->retain();
    {
        // The font and skin are assigned directly, so the test takes the field's write lock
        // itself.
        WriteLockHold hold(field->controlLock());
        field->font = GetDefaultFont(DefaultFontSmall);
        // Without a skin, any ink comes from the text.
        field->skin = TextFieldSkinNone;
    }
    field->setFrame({ 0, 0, float(width), float(height) });
    field->setStringValue("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", 0, false);
    // Not a multiple of a character's width has to be assumed: the offset simply makes the text
    // start left of the area while it also runs past the right edge.
    field->scrollOffset = 13;

    std::vector<uint32_t> pixels = renderOffscreen(width, height, [&](RenderContext& rc) {
        field->drawContent(&rc, { 0, 0, float(width), float(height) });
    });
    int inside = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[size_t(y * width + x)];
            if (!isInk(pixel))
                continue;
            bool inArea = x >= 3 && x < width - 3;
            EXPECT_TRUE(inArea) << "ink at (" << x << ", " << y << ")";
            if (!inArea)
                return;
            ++inside;
            // The text colour is pure red, so a high green byte would mean untinted white glyphs.
            EXPECT_LT(int((pixel >> 8) & 0xFF), 0x20) << "the white text is tinted with the text colour";
        }
    }
    // Without this, an empty image would pass every check above.
    EXPECT_GT(inside, 100);
    field->release();
    UITextFieldTextColor = savedText;
}

} // namespace
