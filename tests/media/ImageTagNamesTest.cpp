/*
 * Checks the texts shown for EXIF tags and their values, and the small fraction type behind the
 * rational ones. A tag number gives a name or a description, and a tag with its value gives a
 * readable text, or the caller's own text where the conversion has none. The value cases live in
 * one table, so a new case is a new row. The fraction tests pin down the simplifying and rounding
 * that texts such as "1/250 sec" depend on.
 */
#include "media/formats/Fraction.h"
#include "media/formats/ImageTagNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;

namespace {

class ImageTagNamesTest : public testing::Test {
protected:
    // Runs once, ahead of the first lookup of the suite.
    static void SetUpTestSuite() { ImageTagNames::init(); }
};

TEST_F(ImageTagNamesTest, NamesAndDescriptionsOfKnownTagsOnly)
{
    // The table has no stored length: a row with a null name ends it. The fixed count makes a lost
    // or added row show up.
    int rows = 0;
    while (exif_base_init_tag_table[rows].name)
        ++rows;
    EXPECT_EQ(rows, 97);

    String text("untouched");
    ASSERT_TRUE(ImageTagNames::exifTagToString(33434, true, text));
    EXPECT_EQ(text.asCString(), "Exposure time");
    // The flag chooses between the description, "Exposure time", and the bare name,
    // "ExposureTime".
    ASSERT_TRUE(ImageTagNames::exifTagToString(33434, false, text));
    EXPECT_EQ(text.asCString(), "ExposureTime");
    // The two CFA pattern fields are told apart by their tags; only the second has a description.
    ASSERT_TRUE(ImageTagNames::exifTagToString(41730, true, text));
    EXPECT_EQ(text.asCString(), "CFA pattern");
    ASSERT_TRUE(ImageTagNames::exifTagToString(33422, true, text));
    EXPECT_EQ(text.asCString(), "CFAPattern");

    text = "untouched";
    // A failed lookup must leave the string as it was, so a caller may fill in a default
    // beforehand. 42240 counts as unknown here although it is a tag number that the metadata code
    // uses.
    EXPECT_FALSE(ImageTagNames::exifTagToString(42240, true, text));
    EXPECT_FALSE(ImageTagNames::exifTagToString(0, false, text));
    EXPECT_EQ(text.asCString(), "untouched");
}

// Integer and real travel separately because the fields differ in which they read. Shutter speed
// 37377 takes the integer: 6 beside 6.64 gives 2 to the 6th, "1/64 sec". F number 33437 takes the
// real: 2 beside 2.8 gives "F2.8". Some fields narrow the integer first: 200 read as a signed byte
// is -56, and 0x103 keeps its low byte, 3. For ISO speed, 40 becomes 8000, a factor of 200, while
// 50 stays 50.
struct ValueCase {
    int tag;
    int value;
    float realValue;
    const char* expected;
};

// The caller's text is "raw" everywhere, so a case that keeps it shows as "raw".
const ValueCase valueCases[] = {
    // Listed values, unlisted values and the fallbacks the fields use for them.
    { 37385, 24, 24, "Flash did not fire, auto mode" },
    { 37385, 0, 0, "Flash did not fire" },
    { 37385, 95, 95, "Flash fired, auto mode, return light detected, red-eye reduction mode" },
    { 37385, 2, 2, "Unknown (2)" },
    { 37385, 96, 96, "Unknown (96)" },
    { 274, 6, 6, "right side, top" },
    { 274, 9, 9, "raw" },
    { 274, 0x10001, 1, "top, left side" }, // only the low 16 bits count
    { 296, 2, 2, "inches" },
    { 296, 4, 4, "raw" },
    { 41488, 3, 3, "cm" },
    { 531, 2, 2, "Datum point" },
    { 34850, 3, 3, "Aperture priority" },
    { 34850, 0, 0, "Unknown program (0)" },
    { 37383, 255, 255, "(Other)" },
    { 37383, 7, 7, "" },
    { 37384, 12, 12, "Daylight fluorescent (D 5700 - 7100K)" },
    { 37384, 16, 16, "" },
    { 41495, 6, 6, "" },
    { 41495, 2, 2, "One-chip color area sensor" },
    { 40961, 1, 1, "sRGB" },
    { 40961, 65535, 65535, "Undefined" },
    { 40961, 2, 2, "Unknown" },
    { 41728, 3, 3, "Digital Still Camera (DSC)" },
    { 41728, 200, 200, "Unknown (-56)" },
    { 41729, 1, 1, "Directly photographed image" },
    { 41729, 0x103, 0x103, "Unknown (3)" },
    { 41985, 5, 5, "Unknown rendering (5)" },
    { 41986, 2, 2, "Auto bracket" },
    { 41986, 9, 9, "Unknown mode (9)" },
    { 41987, 1, 1, "Manual white balance" },
    { 41990, 3, 3, "Night scene" },
    { 41991, 4, 4, "High gain down" },
    { 41992, 3, 3, "Unknown (3)" },
    { 41993, 1, 1, "Low saturation" },
    { 41994, 2, 2, "Hard" },
    { 41996, 0, 0, "unknown" },
    { 41996, 4, 4, "Unknown (4)" },
    { 12345, 1, 1, "raw" },
    // ISO values of 49 and below are in hundreds.
    { 34855, 40, 40, "8000" },
    { 34855, 49, 49, "9800" },
    { 34855, 50, 50, "50" },
    { 34855, 100, 100, "100" },
    // Rationals.
    { 33434, 0, 0.004f, "1/250 sec" },
    { 33434, 0, 0.5f, "1/2 sec" },
    { 33434, 2, 2.5f, "5/2 sec" },
    { 33434, 30, 30, "30 sec" },
    { 33434, 0, 1.0f / 60, "1/60 sec" },
    { 33434, 0, 1.0f / 30, "1/30 sec" },
    { 33434, 0, 0.3f, "3/10 sec" },
    { 33434, 0, 0.123f, "0.123 sec" }, // 123/1000: a numerator above 10 shows the value
    { 282, 72, 72, "72" },
    { 283, 72, 72.5f, "72" },
    { 37380, 0, -0.33f, "-33000/100000" },
    { 37380, 0, 0, "0" },
    { 37379, 4, 4, "4" },
    { 41486, 0, 0.25f, "1/4" },
    { 37122, 1, 1, "1 bit/pixel" },
    { 37122, 2, 2, "2 bits/pixel" },
    { 37377, 6, 6.64f, "1/64 sec" },
    { 37377, 0, 0, "1/1 sec" },
    { 37377, -2, -2, "4 sec" },
    { 37377, 31, 31, "raw" },
    { 37378, 3, 3, "F2.8" },
    { 37381, 4, 4, "F4.0" },
    { 33437, 4, 4, "F4.0" },
    { 33437, 2, 2.8f, "F2.8" },
    { 37386, 50, 50, "50.0 mm" },
    { 41989, 75, 75, "75 mm" },
    { 37382, 0, 0, "Distance unknown" },
    { 37382, 2, 2.5f, "2.500 meters" },
    // An unsigned 0xFFFFFFFF rational is EXIF's infinity.
    { 37382, -1, 4294967295.0f, "Infinity" },
};

TEST_F(ImageTagNamesTest, ValueTextsOnATableOfCases)
{
    for (const ValueCase& c : valueCases) {
        // The last argument is the fallback. "raw" in a result means that the conversion kept it,
        // while an empty result means that the field answered with an empty text.
        String text = ImageTagNames::convertExifTagValue(c.tag, c.value, c.realValue, String("raw"));
        EXPECT_EQ(text.asCString(), c.expected) << "tag " << c.tag << " value " << c.value << " real " << c.realValue;
    }
}

TEST(FractionTest, ConstructionSimplifiesAndNeverKeepsAZeroDenominator)
{
    // A zero denominator becomes 1, so dividing 1/2 by 0/1 gives 1/0 and then 1/1 instead of a
    // trap. A negative numerator is left unreduced: -6/4 stays. Conversion from a real can lose
    // the fraction: 72.5 becomes 72/1, whereas 0.0115 is kept exactly as 23/2000.
    struct Case {
        fraction value;
        int num, den;
    } cases[] = {
        { fraction(6, 4), 3, 2 },
        { fraction(5, 0), 5, 1 },
        { fraction(0, 7), 0, 1 },
        { fraction(-6, 4), -6, 4 },
        { fraction(1, 8), 1, 8 },
        { fraction(0.004f), 1, 250 },
        { fraction(2.5f), 5, 2 },
        { fraction(1, 2) + fraction(1, 3), 5, 6 },
        { fraction(1, 4) + fraction(1, 4), 1, 2 },
        { fraction(1, 2) - fraction(1, 3), 1, 6 },
        { fraction(2, 3) * fraction(3, 4), 1, 2 },
        { fraction(1, 2) / fraction(1, 4), 2, 1 },
        { fraction(1, 2) / fraction(0, 1), 1, 1 },
        { rationalFromFloat(72.5f, String()), 72, 1 },
        { rationalFromFloat(0.01111f, String()), 1, 90 },
        { rationalFromFloat(0.0115f, String()), 23, 2000 },
        { rationalFromFloat(1e9f, String()), 1000000000, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.num, c.num) << c.num << "/" << c.den;
        EXPECT_EQ(c.value.den, c.den) << c.num << "/" << c.den;
    }
    EXPECT_TRUE(fraction(1, 3) < fraction(1, 2));
    // 2/4 has already become 1/2 in the constructor, so equal values also have equal fields.
    EXPECT_TRUE(fraction(2, 4) == fraction(1, 2));
    EXPECT_TRUE(fraction(2, 4) >= fraction(1, 2));
    EXPECT_FALSE(fraction(1, 3) > fraction(1, 2));
    EXPECT_FLOAT_EQ(fraction(3, 4).fractofloat(), 0.75f);
}

TEST(FractionTest, RationalTexts)
{
    EXPECT_EQ(rationalToString(fraction(1, 250), 0.004f).asCString(), "1/250");
    // A numerator above 10 reads badly as a fraction, so 21/4 is shown as the real value with
    // three decimals.
    EXPECT_EQ(rationalToString(fraction(21, 4), 5.25f).asCString(), "5.250");
    EXPECT_EQ(rationalToString(fraction(72, 1), 72).asCString(), "72");
    // Only an unreduced rational can be whole with a denominator other than 1.
    fraction unreduced;
    // Setting the fields directly goes round the constructor, which would have turned 4/2 into
    // 2/1.
    unreduced.num = 4;
    unreduced.den = 2;
    EXPECT_EQ(rationalToString(unreduced, 2).asCString(), "2");
}

} // namespace
