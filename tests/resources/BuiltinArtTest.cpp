// The compiled-in art: the glyph tables of the two bitmap fonts and the data of the built-in images.

#include "resources/BuiltinFonts.h"
#include "resources/BuiltinImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>

namespace {

using namespace orvel;

// One font under test: its table, the table's length in 32-bit words, and the values its header
// must hold.
struct FontCase {
    const char* name;
    const uint32_t* table;
    std::size_t length;
    uint32_t lineHeight;
    uint32_t pointSize;
};

// GoogleTest finds this overload by argument type and shows the font's name in messages instead of
// the raw bytes of the struct.
void PrintTo(const FontCase& font, std::ostream* out) { *out << font.name; }

// Reads a font table by its layout: 5 header words, one advance per character, a left and right
// column pair per character, the strip's width and height, then one coverage word per pixel. With
// 222 characters the advances start at word 5, the columns at 227, the strip size at 671 and the
// coverage at 673.
class BuiltinFontTable : public testing::TestWithParam<FontCase> {
protected:
    // The end is exclusive: the last character is 254, with index 221.
    static constexpr uint32_t first = 33, end = 255, count = end - first;
    const uint32_t* table() const { return GetParam().table; }
    uint32_t left(uint32_t i) const { return table()[5 + count + 2 * i]; }
    uint32_t right(uint32_t i) const { return table()[5 + count + 2 * i + 1]; }
    uint32_t stripWidth() const { return table()[5 + 3 * count]; }
    uint32_t stripHeight() const { return table()[5 + 3 * count + 1]; }
    // The strip is stored row by row. Each character owns lineHeight rows, one cell below the
    // other, while its columns come from its own range.
    uint32_t coverage(uint32_t x, uint32_t y) const { return table()[5 + 3 * count + 2 + y * stripWidth() + x]; }
    // An empty range has its right column before its left one. The comparison is signed because a
    // left of 0 gives a right of -1, stored as 0xFFFFFFFF, which would look larger when unsigned.
    bool isEmpty(uint32_t i) const { return static_cast<int32_t>(right(i)) < static_cast<int32_t>(left(i)); }

    // Adds up the whole width of the strip and not just the character's columns, so stray ink in
    // its rows counts too. In a font with 12-pixel lines, character 65 has index 32, and its row 1
    // is strip row 32 x 12 + 1 = 385.
    uint32_t inkIn(uint32_t i, uint32_t row) const
    {
        uint32_t sum = 0;
        for (uint32_t x = 0; x < stripWidth(); ++x)
            sum += coverage(x, i * GetParam().lineHeight + row);
        return sum;
    }
};

TEST_P(BuiltinFontTable, HeaderHoldsTheLineHeightRangeAndSpaceWidth)
{
    EXPECT_EQ(table()[0], GetParam().lineHeight);
    EXPECT_EQ(table()[1], first);
    EXPECT_EQ(table()[2], end);
    EXPECT_EQ(table()[3], 3u);
    EXPECT_EQ(table()[4], GetParam().pointSize);
}

TEST_P(BuiltinFontTable, LengthMatchesTheStripSize)
{
    // Must stop the test on failure: the next check reads the strip's width and height, which are
    // the last two of these 673 words.
    ASSERT_GE(GetParam().length, 5 + 3 * count + 2);
    // The product is taken in size_t so that it cannot wrap at 32 bits.
    EXPECT_EQ(GetParam().length, 5 + 3 * count + 2 + std::size_t { stripWidth() } * stripHeight());
    // One full cell per character: 222 x 12 = 2664 rows for the smaller font and 222 x 13 = 2886
    // for the larger.
    EXPECT_GE(stripHeight(), count * GetParam().lineHeight);
}

TEST_P(BuiltinFontTable, ColumnRangesLieInsideTheStripAndMatchTheAdvances)
{
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "character " << first + i);
        if (isEmpty(i)) {
            // Empty characters use exactly one form, right = left - 1, which makes right - left +
            // 1 equal to their advance of 0.
            EXPECT_EQ(static_cast<int32_t>(right(i)), static_cast<int32_t>(left(i)) - 1);
            EXPECT_EQ(table()[5 + i], 0u);
            continue;
        }
        EXPECT_LT(right(i), stripWidth());
        // Both columns are inclusive: a range from 10 to 14 has an advance of 5.
        EXPECT_EQ(table()[5 + i], right(i) - left(i) + 1);
    }
}

TEST_P(BuiltinFontTable, CoverageIsOneByteAndStaysInsideTheDrawnRowsAndColumns)
{
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "character " << first + i);
        // The first row of a cell is never drawn: ink there would be lost.
        EXPECT_EQ(inkIn(i, 0), 0u);
        for (uint32_t row = 0; row < GetParam().lineHeight; ++row)
            for (uint32_t x = 0; x < stripWidth(); ++x) {
                // Coverage takes a whole 32-bit word per pixel, so nothing in the type keeps it
                // within a byte.
                uint32_t c = coverage(x, i * GetParam().lineHeight + row);
                EXPECT_LE(c, 255u);
                if (c != 0) {
                    EXPECT_TRUE(!isEmpty(i) && x >= left(i) && x <= right(i)) << "ink outside the column range";
                }
            }
    }
}

TEST_P(BuiltinFontTable, PrintableCharactersHaveGlyphsAndControlsHaveNone)
{
    // Takes a character code of at least 33, as code - first is unsigned. Row 0 is left out
    // because it is never drawn, so ink there would not make a character visible.
    auto ink = [&](uint32_t code) {
        uint32_t sum = 0;
        for (uint32_t row = 1; row < GetParam().lineHeight; ++row)
            sum += inkIn(code - first, row);
        return sum;
    };
    for (uint32_t code = 33; code < 127; ++code)
        EXPECT_GT(ink(code), 0u) << "character " << code;
    for (uint32_t code = 161; code < 255; ++code) {
        if (code != 173) { // the soft hyphen
            EXPECT_GT(ink(code), 0u) << "character " << code;
        }
    }
    // The control characters 127 to 159 keep their places in the table, so that index = code - 33
    // holds throughout, but their ranges are empty.
    for (uint32_t code = 127; code < 160; ++code)
        EXPECT_TRUE(isEmpty(code - first)) << "character " << code;
    // The no-break space is as wide as a space and blank.
    EXPECT_EQ(table()[5 + 160 - first], 3u);
    EXPECT_EQ(ink(160), 0u);
}

// Runs each table test once per font; the last argument supplies the name that ends the test's
// name, such as Font10.
INSTANTIATE_TEST_SUITE_P(BothFonts, BuiltinFontTable,
    testing::Values(FontCase { "Font10", DefaultFont10Data, DefaultFont10DataLength, 12, 10 },
        FontCase { "Font11", DefaultFont11Data, DefaultFont11DataLength, 13, 11 }),
    [](const testing::TestParamInfo<FontCase>& info) { return info.param.name; });

// What the table text of a canvas says about itself, read without decoding the pixels.
struct TableText {
    // -1 stands for a key that was not found, which no real size can equal.
    long long width = -1, height = -1, repHint = -1;
    std::string block; // the hexadecimal text of the zipped pixel block
};

// Finds an integer by the exact text of its key, line break and two tabs included, so a key
// followed by another type of value gives nullopt. The conversion stops at the closing tag:
// "14</integer>" gives 14.
std::optional<long long> integerAfterKey(const std::string& text, const std::string& key)
{
    std::string opening = "<key>" + key + "</key>\n\t\t<integer>";
    size_t at = text.find(opening);
    if (at == std::string::npos)
        return std::nullopt;
    return std::stoll(text.substr(at + opening.size()));
}

TableText readTableText(const char* raw)
{
    std::string text(raw);
    TableText out;
    out.width = integerAfterKey(text, "width").value_or(-1);
    out.height = integerAfterKey(text, "height").value_or(-1);
    out.repHint = integerAfterKey(text, "repHint").value_or(-1);
    size_t open = text.find("<data>"), close = text.find("</data>");
    // Without both tags the block stays empty; 6 is the length of "<data>".
    if (open != std::string::npos && close != std::string::npos)
        out.block = text.substr(open + 6, close - open - 6);
    return out;
}

// Reads the digits with the most significant first, so "0000000a" is 10. Callers pass 8 digits at
// most, which fit 32 bits; text with no leading hexadecimal digit makes stoul throw.
uint32_t hexNumber(const std::string& hex) { return static_cast<uint32_t>(std::stoul(hex, nullptr, 16)); }

// Ids of the raw form and of no image; every other id has one canvas in the table form, except the pass chains.
const std::set<int> rawIds = { 2, 5, 6, 7, 8, 10, 11, 12, 13, 99, 100, 104, 105, 106, 107, 110, 111, 112, 113, 114,
    115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134 };
// These ids keep their place in the table but have no passes, so passes[0] must not be read for
// them.
const std::set<int> emptyIds = { 14, 15, 16, 17, 18, 19, 20, 21, 137, 139, 157, 158, 159 };
// Images drawn as several tinted layers: two passes for 149 and 150, three for 167 and 168.
const std::set<int> chainIds = { 149, 150, 167, 168 };

struct Size {
    int width, height;
};

// Gives the size from whichever form the pass has: the first two words of a raw array, or the
// width and height keys of a table text.
Size sizeOf(const BuiltinImagePass& pass)
{
    if (pass.words)
        return { static_cast<int>(pass.words[0]), static_cast<int>(pass.words[1]) };
    TableText text = readTableText(pass.text);
    return { static_cast<int>(text.width), static_cast<int>(text.height) };
}

TEST(BuiltinImageTable, EveryIdHasDataOfItsForm)
{
    int tableTexts = 0, rawArrays = 0;
    // Holds the addresses of data already counted, because several entries may point at the same
    // text.
    std::set<const void*> distinct;
    for (int id = 0; id < builtinImageCount; ++id) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        const BuiltinImageEntry& entry = builtinImageTable[id];
        if (emptyIds.count(id)) {
            EXPECT_EQ(entry.passCount, 0);
            continue;
        }
        // The split at 160 separates the two-pass chains from the three-pass ones. The test stops
        // here on a wrong count, since the loop below relies on it.
        ASSERT_EQ(entry.passCount, chainIds.count(id) ? (id < 160 ? 2 : 3) : 1);
        for (int k = 0; k < entry.passCount; ++k) {
            const BuiltinImagePass& pass = entry.passes[k];
            EXPECT_NE(pass.text == nullptr, pass.words == nullptr) << "exactly one form";
            EXPECT_EQ(pass.words != nullptr, rawIds.count(id) == 1);
            // insert reports true only for a new address, so shared data is counted once: the
            // texts of 37 to 39 appear again in chain 167 but add nothing to the total.
            if (distinct.insert(pass.text ? static_cast<const void*>(pass.text) : pass.words).second)
                ++(pass.text ? tableTexts : rawArrays);
        }
    }
    EXPECT_EQ(tableTexts, 125);
    // There are also 40 raw ids, so no two of them share an array.
    EXPECT_EQ(rawArrays, 40);
}

TEST(BuiltinImageTable, PassChainsAreTintedWithTheirPaletteColours)
{
    // Indices into the palette, not colours, so a chain follows the current look when it is drawn.
    constexpr int light = 4, dark = 7, select = 11, shadow = 14;
    struct Chain {
        int id;
        std::vector<int> tints;
    };
    // The order of the tints is the order of the passes. 167 and 168 differ only in the middle
    // tint, light against select.
    for (const Chain& chain : { Chain { 149, { light, shadow } }, Chain { 150, { light, shadow } },
             Chain { 167, { shadow, light, dark } }, Chain { 168, { shadow, select, dark } } }) {
        const BuiltinImageEntry& entry = builtinImageTable[chain.id];
        // Equal lengths keep chain.tints[k] in range in the loop below.
        ASSERT_EQ(entry.passCount, static_cast<int>(chain.tints.size()));
        for (int k = 0; k < entry.passCount; ++k)
            EXPECT_EQ(entry.passes[k].tintPaletteIndex, chain.tints[k]) << "id " << chain.id << " pass " << k;
    }
    // The smart group icons 37 to 39 are the single canvases of the texts that 167 and 168 chain.
    for (int k = 0; k < 3; ++k) {
        // Compares addresses, not characters: the icon and the chain must use the very same text.
        EXPECT_EQ(builtinImageTable[37 + k].passes[0].text, builtinImageTable[167].passes[k].text);
        // -1 is no palette index, so the single icons carry no tint, unlike the same texts inside
        // the chains.
        EXPECT_EQ(builtinImageTable[37 + k].passes[0].tintPaletteIndex, -1);
    }
    EXPECT_EQ(builtinImageTable[167].passes[0].text, builtinImageTable[168].passes[0].text);
}

TEST(BuiltinImageTable, RawImagesHoldWidthTimesHeightPixels)
{
    for (int id : rawIds) {
        const BuiltinImagePass& pass = builtinImageTable[id].passes[0];
        ASSERT_NE(pass.words, nullptr) << "id " << id;
        std::size_t width = pass.words[0], height = pass.words[1];
        EXPECT_GT(width * height, 0u) << "id " << id;
        // Two words for the size, then one per pixel: a 13 x 13 mask takes 2 + 169 = 171 words.
        EXPECT_EQ(pass.wordCount, 2 + width * height) << "id " << id;
        // Masks: every pixel white (tinted when drawn) or every pixel black (shadows).
        std::set<uint32_t> colours;
        // Starts after the two size words and drops the alpha byte, so differing coverage does not
        // count as a different colour.
        for (std::size_t i = 2; i < pass.wordCount; ++i)
            colours.insert(pass.words[i] & 0xFFFFFF);
        EXPECT_EQ(colours.size(), 1u) << "id " << id;
    }
}

TEST(BuiltinImageTable, TableTextsAreCanvasDocumentsWithAZippedBlockOfTheirPixels)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n<canvas>\n";
    for (int id = 0; id < builtinImageCount; ++id)
        for (int k = 0; k < builtinImageTable[id].passCount; ++k) {
            const char* raw = builtinImageTable[id].passes[k].text;
            if (!raw)
                continue;
            SCOPED_TRACE(testing::Message() << "id " << id << " pass " << k);
            std::string text(raw);
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(text.rfind(header, 0), 0u);
            // The four keys stand in alphabetical order: data, height, repHint, width.
            EXPECT_LT(text.find("\t\t<key>data</key>"), text.find("\t\t<key>height</key>"));
            EXPECT_LT(text.find("\t\t<key>height</key>"), text.find("\t\t<key>repHint</key>"));
            EXPECT_LT(text.find("\t\t<key>repHint</key>"), text.find("\t\t<key>width</key>"));
            EXPECT_TRUE(text.ends_with("</canvas>\n\n</OrvelStruct>\n"));

            TableText canvas = readTableText(raw);
            EXPECT_GT(canvas.width, 0);
            EXPECT_GT(canvas.height, 0);
            EXPECT_EQ(canvas.repHint, 0);
            // "ZIP.", the block's size, then its bytes: "PMOC", the pixel bytes' count, a zlib stream at level 6.
            std::string hex;
            size_t zip = canvas.block.find("ZIP.");
            ASSERT_NE(zip, std::string::npos);
            // Keeps only the hexadecimal digits, so line breaks and indentation inside the block
            // do not shift the offsets used below.
            for (char c : canvas.block.substr(zip + 4))
                if (std::isxdigit(static_cast<unsigned char>(c)))
                    hex.push_back(c);
            // 8 digits for the size and 2 for each of 10 bytes: the 4-byte mark, the 4-byte count
            // and the first 2 bytes of the zlib stream. The fixed offsets below reach exactly
            // digit 28, so the test stops if there are fewer.
            ASSERT_GE(hex.size(), 8u + 2 * 10);
            // The size counts bytes and leaves out its own 8 digits; each byte is two digits.
            EXPECT_EQ(hexNumber(hex.substr(0, 8)) * 2, hex.size() - 8);
            EXPECT_EQ(hex.substr(8, 8), "504d4f43");
            // Four bytes per pixel before compression: a 14 x 14 image gives 784.
            EXPECT_EQ(hexNumber(hex.substr(16, 8)), static_cast<uint32_t>(canvas.width * canvas.height * 4));
            EXPECT_EQ(hex.substr(24, 4), "789c");
        }
}

TEST(BuiltinImageTable, ImagesHaveTheSizesTheirUsersRelyOn)
{
    // A run of ids, both ends included, whose first passes all have one size; { 40, 91, 100, 100 }
    // covers 52 images.
    struct Expected {
        int firstId, lastId, width, height;
    };
    const Expected sizes[] = {
        { 0, 1, 14, 14 },     // resize grip layers
        { 2, 2, 13, 13 },     // soft corner
        { 3, 3, 3, 3 },       // hard corner
        { 4, 4, 6, 6 },       // less hard corner
        { 5, 5, 10, 10 },     // middle corner
        { 6, 6, 13, 13 },     // and their outlines
        { 7, 7, 3, 3 },
        { 8, 8, 10, 10 },
        { 9, 9, 6, 6 },
        { 24, 26, 15, 15 },   // small catalogue icon
        { 33, 36, 15, 12 },   // small last-import icon
        { 37, 39, 15, 15 },   // small smart group icon
        { 40, 91, 100, 100 }, // folder icons
        { 92, 92, 14, 14 },
        { 93, 95, 67, 48 },
        { 96, 98, 38, 27 },
        { 101, 101, 285, 242 }, // selection stripes
        { 102, 102, 160, 136 },
        { 103, 103, 238, 58 },
        { 105, 105, 12, 20 },
        { 106, 106, 32, 32 },
        { 107, 107, 20, 22 },
        { 108, 108, 10, 10 },
        { 138, 138, 548, 448 }, // splash picture
        { 146, 146, 9, 9 },
        { 147, 148, 4, 8 },
        { 174, 174, 27, 27 },
    };
    for (const Expected& e : sizes)
        for (int id = e.firstId; id <= e.lastId; ++id) {
            Size size = sizeOf(builtinImageTable[id].passes[0]);
            EXPECT_EQ(size.width, e.width) << "id " << id;
            EXPECT_EQ(size.height, e.height) << "id " << id;
        }
    // The floating panels' shadow margins: the side shadow is 24 wide, the bottom one 27 high.
    EXPECT_EQ(sizeOf(builtinImageTable[171].passes[0]).width, 24);
    EXPECT_EQ(sizeOf(builtinImageTable[172].passes[0]).height, 27);
    // The passes of a chain lie over each other.
    for (int id : chainIds)
        for (int k = 1; k < builtinImageTable[id].passCount; ++k) {
            // Compared with pass 0, so all layers of a chain match each other without a fixed size
            // being listed here.
            EXPECT_EQ(sizeOf(builtinImageTable[id].passes[k]).width, sizeOf(builtinImageTable[id].passes[0]).width);
            EXPECT_EQ(sizeOf(builtinImageTable[id].passes[k]).height, sizeOf(builtinImageTable[id].passes[0]).height);
        }
}

// The corner masks are the top-left corner of a round box: transparent at the corner itself, opaque where they join
// the box's sides, white so that they take the box's colour.
TEST(BuiltinImageTable, RawCornerMasksAreQuarterShapesJoiningTheSides)
{
    for (int id : { 2, 5 }) {
        const uint32_t* words = builtinImageTable[id].passes[0].words;
        // The width serves as the height too, which holds because these corners are square: 13 x
        // 13 for id 2 and 10 x 10 for id 5.
        uint32_t s = words[0];
        // Skips the two size words and goes row by row: with s = 13, the bottom-left pixel (0, 12)
        // is word 2 + 12 x 13 = 158.
        auto alpha = [&](uint32_t x, uint32_t y) { return words[2 + y * s + x] >> 24; };
        EXPECT_EQ(alpha(0, 0), 0u) << "id " << id;
        // The two ends of the arc need only be nearly opaque, while the inner corner below must be
        // fully so.
        EXPECT_GE(alpha(s - 1, 0), 200u) << "id " << id;
        EXPECT_GE(alpha(0, s - 1), 200u) << "id " << id;
        EXPECT_EQ(alpha(s - 1, s - 1), 255u) << "id " << id;
        // One white pixel is enough here, as each raw image is checked elsewhere to have a single
        // colour.
        EXPECT_EQ(words[2 + s * s - 1] & 0xFFFFFF, 0xFFFFFFu) << "id " << id;
    }
    // Outlines turn the mask's inner corner around: alpha is 0 there, and only the line itself has
    // coverage. The lower limit of 128 lets the line be soft where it meets the sides.
    for (int id : { 6, 7, 8 }) {
        const uint32_t* words = builtinImageTable[id].passes[0].words;
        uint32_t s = words[0];
        auto alpha = [&](uint32_t x, uint32_t y) { return words[2 + y * s + x] >> 24; };
        EXPECT_EQ(alpha(s - 1, s - 1), 0u) << "id " << id << ": an outline is empty inside";
        EXPECT_GE(alpha(s - 1, 0), 128u) << "id " << id << ": it meets the top line";
        EXPECT_GE(alpha(0, s - 1), 128u) << "id " << id << ": it meets the left line";
    }
}

} // namespace
