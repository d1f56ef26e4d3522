/*
 * Checks texts that are held one byte a unit when every UTF-16 unit is below 256, and that must
 * still compare and read back as the full text. Narrowed builds such a byte copy by hand, and the
 * tests compare it, and the same text held in full units, with other texts.
 */
#include "core/NarrowableUnits.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

// The text kept one byte a unit, as an arena keeps a path that fits.
struct Narrowed {
    std::vector<uint8_t> bytes;
    NarrowableUnits units;

    // The cast keeps the low byte only, so the text must have passed fitsNarrow() first: unit
    // 0x1E9 would turn into 0xE9.
    explicit Narrowed(const String& text)
    {
        for (int index = 0; index < text.length(); ++index)
            bytes.push_back(uint8_t(text.unitAt(index)));
        // Set after the loop, because push_back may move the bytes that the units point to. They
        // stay valid only as long as this object's bytes do.
        units = { bytes.data(), text.length(), true };
    }
};

} // namespace

TEST(NarrowableUnitsTest, ANarrowTextEqualsOnlyTheUnitsItStandsFor)
{
    struct Case {
        const char* kept;
        const char* asked;
        bool equal;
    };
    const Case cases[] = {
        { "/photos/a.jpg", "/photos/a.jpg", true },
        { "/photos/\xC3\xA9t\xC3\xA9.jpg", "/photos/\xC3\xA9t\xC3\xA9.jpg", true },
        { "/photos/\xC3\xBF", "/photos/\xC3\xBF", true },
        // U+01E9 and U+00E9 share their low byte: the high one must count.
        { "/photos/\xC3\xA9.jpg", "/photos/\xC7\xA9.jpg", false },
        { "/photos/a", "/photos/\xC4\x80", false },
        { "/photos/a.jpg", "/photos/a.jp", false },
        { "/photos/a.jp", "/photos/a.jpg", false },
        { "", "", true },
        { "", "/", false },
    };
    for (const Case& test : cases) {
        String kept(test.kept);
        ASSERT_TRUE(NarrowableUnits::fitsNarrow(UnitSpan::of(kept))) << test.kept;
        Narrowed narrowed(kept);
        String asked(test.asked);
        EXPECT_EQ(narrowed.units == UnitSpan::of(asked), test.equal) << test.kept << " / " << test.asked;
        EXPECT_EQ(NarrowableUnits::of(UnitSpan::of(kept)) == UnitSpan::of(asked), test.equal) << test.kept;
        EXPECT_EQ(narrowed.units.text(), kept);
    }
}

TEST(NarrowableUnitsTest, OnlyUnitsBelow256FitNarrow)
{
    // The limit lies between the second and third case: C3 BF is U+00FF, unit 255, and C4 80 is
    // U+0100, unit 256.
    const std::pair<const char*, bool> cases[] = {
        { "/home/anna/IMG_0001.JPG", true },
        { "/home/anna/\xC3\xBF", true },
        { "/home/anna/\xC4\x80", false },
        { "/home/\xE5\x86\x99\xE7\x9C\x9F.jpg", false },
        { "/photos/\xF0\x9F\x8C\x8A.png", false },
        { "", true },
    };
    for (auto [text, fits] : cases)
        EXPECT_EQ(NarrowableUnits::fitsNarrow(UnitSpan::of(String(text))), fits) << text;
}
