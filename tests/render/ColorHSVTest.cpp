#include "render/Color.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;

namespace {

struct HSV {
    double h, s, v;
};

HSV hsvOf(Color color, bool unitRange = true)
{
    HSV result { -1, -1, -1 };
    color.asHSV(result.h, result.s, result.v, unitRange);
    return result;
}

void expectChannels(const Color& color, float red, float green, float blue)
{
    EXPECT_FLOAT_EQ(color.red, red);
    EXPECT_FLOAT_EQ(color.green, green);
    EXPECT_FLOAT_EQ(color.blue, blue);
}

} // namespace

TEST(ColorHSV, HueSaturationBrightnessWithTheTieOrder)
{
    struct Case {
        Color color;
        HSV expected;
    };
    const Case cases[] = {
        // Greys and black have no hue or saturation.
        { { 1, 1, 1, 1 }, { 0, 0, 1 } },
        { { 1, 0.4f, 0.4f, 0.4f }, { 0, 0, 0.4f } },
        { { 1, 0, 0, 0 }, { 0, 0, 0 } },
        // Red wins its ties, green wins against blue.
        { { 1, 0.5f, 0.5f, 0 }, { 60, 1, 0.5f } },
        { { 1, 0.5f, 0, 0.5f }, { 300, 1, 0.5f } },
        { { 1, 0, 0.5f, 0.5f }, { 180, 1, 0.5f } },
        // Hues below 0 turn into 0..360.
        { { 1, 1, 0, 0.5f }, { 330, 1, 1 } },
        { { 1, 0, 0, 1 }, { 240, 1, 1 } },
        { { 1, 0, 1, 0 }, { 120, 1, 1 } },
        // Alpha plays no part.
        { { 0, 0.2f, 0.8f, 0.4f }, { 140, 0.75, 0.8f } },
    };
    for (const Case& c : cases) {
        HSV hsv = hsvOf(c.color);
        EXPECT_NEAR(hsv.h, c.expected.h, 1e-5) << c.color.red << ' ' << c.color.green << ' ' << c.color.blue;
        EXPECT_NEAR(hsv.s, c.expected.s, 1e-6);
        EXPECT_NEAR(hsv.v, c.expected.v, 1e-6);
    }
}

TEST(ColorHSV, ByteScaleDividesOnlyTheBrightness)
{
    HSV hsv = hsvOf({ 1, 255, 0, 127.5f }, false);
    EXPECT_DOUBLE_EQ(hsv.h, 330);
    EXPECT_DOUBLE_EQ(hsv.s, 1);
    EXPECT_DOUBLE_EQ(hsv.v, 1);
    EXPECT_DOUBLE_EQ(hsvOf({ 1, 0, 0, 0 }, false).v, 0);
}

TEST(ColorHSV, BackToRedGreenBlueAtTheSectorEdges)
{
    struct Case {
        HSV hsv;
        float red, green, blue;
    };
    const Case cases[] = {
        { { 0, 1, 1 }, 1, 0, 0 },
        { { 60, 1, 1 }, 1, 1, 0 },
        { { 180, 1, 0.5 }, 0, 0.5f, 0.5f },
        { { 330, 1, 1 }, 1, 0, 0.5f },
        // Sector 6 and sector -1 wrap onto red.
        { { 360, 1, 1 }, 1, 0, 0 },
        { { -30, 1, 1 }, 1, 0, 0.5f },
        // Hues far outside turn round the circle.
        { { 420, 1, 1 }, 1, 1, 0 },
        { { 750, 1, 1 }, 1, 0.5f, 0 },
        { { -90, 1, 1 }, 0.5f, 0, 1 },
        // Greys and black whatever the hue.
        { { 200, 0, 0.25 }, 0.25f, 0.25f, 0.25f },
        { { 200, 1, 0 }, 0, 0, 0 },
        // Out-of-range saturation is left to the receiver to clamp.
        { { 0, 2, 1 }, 1, -1, -1 },
    };
    for (const Case& c : cases) {
        Color color = Color::fromHSV(c.hsv.h, c.hsv.s, c.hsv.v);
        SCOPED_TRACE(c.hsv.h);
        expectChannels(color, c.red, c.green, c.blue);
        EXPECT_EQ(color.alpha, 1);
    }
}

TEST(ColorHSV, UnconvertibleHuesAreRefusedOrTurned)
{
    Color kept { 1, 0.1f, 0.2f, 0.3f };
    EXPECT_FALSE(Color::fromHSVInSector(420, 1, 1, kept));
    EXPECT_FALSE(Color::fromHSVInSector(-61, 1, 1, kept));
    EXPECT_FALSE(Color::fromHSVInSector(std::nan(""), 1, 1, kept));
    EXPECT_EQ(kept, (Color { 1, 0.1f, 0.2f, 0.3f }));
    expectChannels(Color::fromHSV(std::nan(""), 1, 1), 1, 0, 0);
}

TEST(ColorHSV, ConversionsInvertEachOther)
{
    for (float r : { 0.0f, 0.2f, 1.0f })
        for (float g : { 0.0f, 0.6f, 1.0f })
            for (float b : { 0.0f, 0.4f, 1.0f }) {
                HSV hsv = hsvOf({ 1, r, g, b });
                Color back = Color::fromHSV(hsv.h, hsv.s, hsv.v);
                SCOPED_TRACE(::testing::Message() << r << ' ' << g << ' ' << b);
                EXPECT_NEAR(back.red, r, 1e-6);
                EXPECT_NEAR(back.green, g, 1e-6);
                EXPECT_NEAR(back.blue, b, 1e-6);
            }
}
