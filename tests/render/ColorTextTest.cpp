#include "core/String.h"
#include "render/Color.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;

namespace {

std::string textOf(const Color& color, bool withAlpha)
{
    return color.asString(withAlpha).asCString();
}

// The channel a two-digit byte reads back as.
float byte(int value)
{
    return float(value) * (1.0f / 255.0f);
}

} // namespace

TEST(ColorText, WritesTwoLowerCaseDigitsPerChannel)
{
    struct Case {
        Color color;
        bool withAlpha;
        const char* text;
    };
    const Case cases[] = {
        { { 1, 1, 1, 1 }, false, "ffffff" },
        { { 1, 1, 1, 1 }, true, "ffffffff" },
        // trunc(0.09 x 255) = 22, trunc(0.73 x 255) = 186.
        { { 1, 0, 0.09f, 0.73f }, false, "0016ba" },
        { { 1, 0, 0, 1 }, false, "0000ff" },
        // Alpha comes last; 0.5 truncates to 127.
        { { 0.5f, 0, 0, 0 }, true, "0000007f" },
        // Channels out of range still give their two digits each.
        { { 2, 1.5f, -0.25f, 0.5f }, true, "ff007fff" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.color, c.withAlpha), c.text) << c.text;
}

TEST(ColorText, ReadsSixOrEightDigits)
{
    struct Case {
        const char* text;
        Color expected;
    };
    const Color before { 0.25f, 0.5f, 0.5f, 0.5f };
    const Case cases[] = {
        // Six digits keep the alpha.
        { "0017ba", { 0.25f, 0, byte(23), byte(186) } },
        { "0017ba80", { byte(128), 0, byte(23), byte(186) } },
        { "FFfF00", { 0.25f, 1, 1, 0 } },
        // A pair is read from its start up to the first unit that is no digit; none gives 0.
        { "zz17ba", { 0.25f, 0, byte(23), byte(186) } },
        { "1z17ba", { 0.25f, byte(1), byte(23), byte(186) } },
        { " f+f00", { 0.25f, byte(15), byte(15), 0 } },
        // A sign is read, but a negative pair is no channel.
        { "-f0000", { 0.25f, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        Color color = before;
        color.assign(c.text);
        EXPECT_EQ(color, c.expected) << c.text;
    }
}

TEST(ColorText, RefusesTextsOfAnyOtherLength)
{
    const Color before { 0.25f, 0.5f, 0.5f, 0.5f };
    for (const char* text : { "", "fff", "ffff", "fffff", "#ffffff", "fffffff", "fffffffff", "#ffffffff" }) {
        Color color = before;
        color.assign(text);
        EXPECT_EQ(color, before) << '"' << text << '"';
    }
}

TEST(ColorText, EveryByteSurvivesTheRoundTrip)
{
    for (int value = 0; value < 256; ++value) {
        Color written { byte(value), byte(value), byte(255 - value), byte(value / 2) };
        Color read;
        read.assign(written.asString(true));
        EXPECT_EQ(read, written) << value;
        EXPECT_EQ(read.asString(true), written.asString(true)) << value;
    }
}
