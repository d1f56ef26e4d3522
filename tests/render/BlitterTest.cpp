/*
 * Checks blending, clipping and scaling on small arrays of 32-bit pixel words, mostly against
 * values worked out by hand. Single factor functions of the blend table come first, then fills and
 * draws, and last the clipping of rectangles on its own. Buffers run row by row, so pixel (x, y)
 * sits at y * width + x. A rectangle holds its left, top, right and bottom edges, and the right
 * and bottom ones lie just outside it. Fast paths are judged by repeating a draw with a mask that
 * sends it through the general blend.
 */
#include "render/Blitter.h"
#include "CanvasTestSupport.h"
#include "render/BlendTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace orvel;
using orvel::test::noisePixels;
using orvel::test::numberedPixels;

namespace {

// The multiplication puts the byte in all four positions: 0x80 becomes 0x80808080. A byte is at
// most 255, so nothing carries into its neighbour.
uint32_t allBytes(uint8_t value) { return uint32_t(value) * 0x01010101u; }

// Runs a factor function on one pixel: c is the word to be multiplied, source and destination
// supply the factor. The products come lowest byte first, so 0x11223344 times one reads 0x44,
// 0x33, 0x22, 0x11.
std::vector<int16_t> products(BlendFactorFunction function, uint32_t c, uint32_t source, uint32_t destination)
{
    // Sized beforehand because the function writes four values through a bare pointer.
    std::vector<int16_t> out(4);
    function(&c, &source, &destination, out.data());
    return out;
}

// Channel by channel, how far apart two words are at most.
int largestChannelDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    // Both bytes become int before the subtraction. Left unsigned, 1 - 2 would wrap to a huge
    // number instead of giving a distance of 1.
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return largest;
}

// A mask that enables every channel yet is not the all-ones mask, so the general blend runs.
constexpr uint32_t generalPathMask = 0xFFFFFFFEu;

} // namespace

TEST(BlendTable, FactorArithmeticInSinglePrecision)
{
    using T = BlendTable;
    // 1 - 128/255 applied to 255 lands just below 127 in single precision.
    EXPECT_EQ(products(T::find_blend_func(BlendFunc::InvSrcColor), allBytes(255), allBytes(128), 0),
        (std::vector<int16_t> { 126, 126, 126, 126 }));
    EXPECT_EQ(products(T::find_blend_func(BlendFunc::SrcAlpha), allBytes(255), 0xFF000000u, 0),
        (std::vector<int16_t> { 255, 255, 255, 255 }));
    EXPECT_EQ(products(T::find_blend_func(BlendFunc::One), 0x11223344u, 0, 0),
        (std::vector<int16_t> { 0x44, 0x33, 0x22, 0x11 }));
    EXPECT_EQ(products(T::find_blend_func(BlendFunc::Zero), 0x11223344u, 0, 0), (std::vector<int16_t> { 0, 0, 0, 0 }));
    // Saturate: colour channels by min(source alpha, 1 - destination alpha), alpha always 255.
    EXPECT_EQ(products(T::find_blend_func(BlendFunc::SrcAlphaSaturate), allBytes(255), 0x80000000u, 0x00000000u),
        (std::vector<int16_t> { 128, 128, 128, 255 }));
}

TEST(BlendTable, ArgbVariantsFindAlphaFirst)
{
    for (int factor = 0; factor < blendFuncCount; ++factor) {
        auto plain = BlendTable::find_blend_func(BlendFunc(factor));
        auto argb = BlendTable::find_blend_func_argb(BlendFunc(factor));
        // The same pixels with their bytes reversed give the same products in reversed order.
        uint32_t c = 0x80C04020u, source = 0x7F10E0A0u, destination = 0x40FF0001u;
        // The plain variant takes alpha from the highest byte, the other one from the lowest.
        // Swapping the bytes of all three words therefore describes the same pixels to both, and
        // product 0 of one must equal product 3 of the other.
        auto fromPlain = products(plain, c, source, destination);
        auto fromArgb = products(argb, __builtin_bswap32(c), __builtin_bswap32(source), __builtin_bswap32(destination));
        EXPECT_EQ(fromPlain, (std::vector<int16_t> { fromArgb[3], fromArgb[2], fromArgb[1], fromArgb[0] })) << factor;
    }
}

TEST(BlitterFill, ClipsAndTruncates)
{
    std::vector<uint32_t> buffer(100, 0);
    // Negative edges are clipped to 0 and fractions are cut off: 2.7 becomes 2 and 3.2 becomes 3.
    // That leaves columns 0 and 1 of rows 0 to 2, six pixels; rounding 2.7 up would colour a third
    // column.
    Rectangle rect { -5, -5, 2.7f, 3.2f };
    Blitter::fill(0xFF123456u, buffer.data(), 10, 10, &rect, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(buffer[size_t(y * 10 + x)], x < 2 && y < 3 ? 0xFF123456u : 0u) << x << "," << y;

    // A null rectangle stands for the whole buffer, so the six pixels written before are replaced
    // too.
    Blitter::fill(0xFF000001u, buffer.data(), 10, 10, nullptr, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xFF000001u), 100);
}

TEST(BlitterFill, SourceAlphaFastPath)
{
    struct Case {
        uint32_t color, pixel, expected;
    } cases[] = {
        { 0x00FF0000u, 0xFF000000u, 0xFF000000u }, // alpha 0 changes nothing
        { 0xFF00FF00u, 0x80123456u, 0xFF00FF00u }, // alpha 255 stores the colour
        { 0x80FF0000u, 0xFF000000u, 0xBF800000u }, // red 128, alpha (128 x 128 + 255 x 127) / 255 = 191
    };
    for (const Case& c : cases) {
        // The fill blends in place, so it gets a copy and the table keeps its input.
        uint32_t pixel = c.pixel;
        Blitter::fill(c.color, &pixel, 1, 1, nullptr, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
        EXPECT_EQ(pixel, c.expected) << std::hex << c.color;
    }
}

TEST(BlitterFill, MaskKeepsDisabledChannelsAndTakesTheGeneralPath)
{
    uint32_t pixel = 0xFF000000u;
    // This mask leaves out the alpha byte. Red blends to 128 as in the fast path, but alpha stays
    // 0xFF where a full mask would have stored 191.
    Blitter::fill(0x80FF0000u, &pixel, 1, 1, nullptr, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, 0x00FFFFFFu);
    EXPECT_EQ(pixel, 0xFF800000u);

    pixel = 0x0A112233u;
    // The saturating factor yields 255 for alpha even though the colour's own alpha is 0, and the
    // mask lets only that byte through: 0x0A becomes 0xFF while 0x112233 stays.
    Blitter::fill(0x00000000u, &pixel, 1, 1, nullptr, BlendFunc::SrcAlphaSaturate, BlendFunc::Zero, alphaChannelMask);
    EXPECT_EQ(pixel, 0xFF112233u);
}

TEST(BlitterFill, FillAlphaKeepsColours)
{
    std::vector<uint32_t> buffer { 0xFF112233u, 0x80445566u, 0x00778899u };
    Blitter::fillAlpha(0, buffer.data(), 3, 1, nullptr);
    EXPECT_EQ(buffer, (std::vector<uint32_t> { 0x00112233u, 0x00445566u, 0x00778899u }));
    Blitter::fillAlpha(255, buffer.data(), 3, 1, nullptr);
    EXPECT_EQ(buffer, (std::vector<uint32_t> { 0xFF112233u, 0xFF445566u, 0xFF778899u }));
}

TEST(BlitterFastPaths, AgreeWithTheGeneralBlend)
{
    // 4096 pixels fill the 64 x 64 images drawn below exactly.
    const size_t count = 4096;
    std::vector<uint32_t> source = noisePixels(count, 1);
    std::vector<uint32_t> destination = noisePixels(count, 2);
    // Alpha 0 and 255 are the fast path's special cases.
    source[0] &= 0x00FFFFFFu;
    source[1] |= 0xFF000000u;

    auto drawWith = [&](BlendFunc s, BlendFunc d, uint32_t mask) {
        // Each draw starts from a fresh copy of the destination, otherwise the second result would
        // be blended over the first.
        std::vector<uint32_t> result = destination;
        Blitter::drawFull(source.data(), 64, 64, result.data(), 64, 64, 0, 0, s, d, mask);
        return result;
    };
    // A plain copy involves no rounding, so both paths must agree bit for bit.
    EXPECT_EQ(drawWith(BlendFunc::One, BlendFunc::Zero, allChannelsMask),
        drawWith(BlendFunc::One, BlendFunc::Zero, generalPathMask));

    auto fast = drawWith(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
    auto general = drawWith(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, generalPathMask);
    EXPECT_EQ(fast[0], destination[0]);
    EXPECT_EQ(fast[1], source[1]);
    // The two paths may round a blended channel differently, so a distance of 1 is accepted, but
    // no more.
    for (size_t i = 0; i < count; ++i)
        ASSERT_LE(largestChannelDifference(fast[i], general[i]), 1) << i;
}

TEST(BlitterDraw, PositionedDrawClipsBothBuffers)
{
    auto source = numberedPixels(4, 4);
    std::vector<uint32_t> destination(8 * 4, 0);
    // Two columns of the rectangle lie left of the source. The destination moves along with them,
    // so source column 0 lands in column 2, not in column 0.
    Rectangle rect { -2, 0, 4, 4 };
    Blitter::draw(
        source.data(), 4, 4, destination.data(), 8, 4, &rect, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(destination[size_t(y * 8 + x)], x >= 2 && x < 6 ? source[size_t(y * 4 + x - 2)] : 0u);
    // The rectangle is also an output: it comes back clipped to the source, and a caller that
    // wants to reuse the original must keep a copy.
    EXPECT_EQ(rect, (Rectangle { 0, 0, 4, 4 }));

    auto big = numberedPixels(10, 10);
    std::vector<uint32_t> target(100, 0);
    Rectangle whole { 0, 0, 10, 10 };
    // At -3, -3 the first three rows and columns fall outside the target, so target (0, 0) shows
    // source (3, 3) and only 7 x 7 pixels are written.
    Blitter::draw(
        big.data(), 10, 10, target.data(), 10, 10, &whole, -3, -3, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(target[size_t(y * 10 + x)], x < 7 && y < 7 ? big[size_t((y + 3) * 10 + x + 3)] : 0u);
}

TEST(BlitterDraw, DrawFullOutsideChangesNothing)
{
    auto source = numberedPixels(3, 3);
    std::vector<uint32_t> destination(16, 7);
    // Each position puts the 3 x 3 image just past one side of the 4 x 4 buffer, where an error of
    // one in the clipping would already write a pixel.
    for (auto [x, y] : { std::pair { 4, 0 }, { -3, 0 }, { 0, 4 }, { 0, -3 } })
        Blitter::drawFull(
            source.data(), 3, 3, destination.data(), 4, 4, x, y, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(destination, std::vector<uint32_t>(16, 7));

    // Now the image overlaps partly: its top row and right column are cut off. Destination (2, 0)
    // gets source (0, 1), index 3, and destination (3, 1) gets source (1, 2), index 7.
    Blitter::drawFull(
        source.data(), 3, 3, destination.data(), 4, 4, 2, -1, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(destination[2], source[3]);
    EXPECT_EQ(destination[4 + 3], source[3 + 3 + 1]);
    EXPECT_EQ(destination[1], 7u);
}

TEST(BlitterDraw, ScaledDrawSamplesNearestPixel)
{
    std::vector<uint32_t> source { 1, 2, 3, 4 };
    std::vector<uint32_t> enlarged(16, 0);
    Rectangle large { 0, 0, 4, 4 };
    Blitter::draw(source.data(), 2, 2, enlarged.data(), 4, 4, &large, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(enlarged, (std::vector<uint32_t> { 1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4 }));

    // When shrinking, the first pixel of the block is taken and nothing is averaged.
    uint32_t single = 0;
    Rectangle one { 0, 0, 1, 1 };
    Blitter::draw(source.data(), 2, 2, &single, 1, 1, &one, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(single, 1u);

    // A destination starting left of the buffer starts that far into the source.
    std::vector<uint32_t> row { 10, 11, 12, 13 };
    std::vector<uint32_t> stretched(4, 0);
    // Four pixels stretched over eight columns advance half a pixel per column. Column 0 is four
    // columns in, hence source index 2, and the row reads 12, 12, 13, 13.
    Rectangle shifted { -4, 0, 4, 1 };
    Blitter::draw(row.data(), 4, 1, stretched.data(), 4, 1, &shifted, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(stretched, (std::vector<uint32_t> { 12, 12, 13, 13 }));
}

TEST(BlitterDraw, ScaledDrawOfEqualSizeIsThePositionedDraw)
{
    auto source = numberedPixels(5, 5);
    std::vector<uint32_t> scaled(36, 0), positioned(36, 0);
    // Both rectangles measure 3 x 3, so nothing is scaled, and the left edge 2.6 is cut to 2, the
    // position given to the second draw.
    Rectangle from { 1, 1, 4, 4 }, to { 2.6f, 1, 5.6f, 4 };
    Blitter::draw(
        source.data(), 5, 5, scaled.data(), 6, 6, &from, &to, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    Rectangle again = from;
    Blitter::draw(
        source.data(), 5, 5, positioned.data(), 6, 6, &again, 2, 1, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(scaled, positioned);
}

TEST(BlitterClip, MovesTheSourceOriginWithTheDestination)
{
    Rectangle source { 0, 0, 10, 10 }, destination { -2, 3, 8, 13 }, clip { 0, 0, 6, 12 };
    // Cutting two columns off the left moves both left edges by 2. Cutting the right and bottom
    // shortens only the destination, so the size to draw must be taken from there and not from the
    // source.
    EXPECT_TRUE(Blitter::block_clip(source, destination, clip));
    EXPECT_EQ(source, (Rectangle { 2, 0, 10, 10 }));
    EXPECT_EQ(destination, (Rectangle { 0, 3, 6, 12 }));

    // The destination passes in only its origin. Clipping the source to the 8 x 8 image moves that
    // origin by 3 and 1, the clipped size gives edges 11 and 6, and the clip rectangle then cuts
    // 11 to 6.
    Rectangle s2 { -3, -1, 20, 5 }, d2 { 0, 0, 0, 0 };
    EXPECT_TRUE(Blitter::block_preparecliprects(s2, d2, clip, 8, 8));
    EXPECT_EQ(s2, (Rectangle { 0, 0, 8, 5 }));
    EXPECT_EQ(d2, (Rectangle { 3, 1, 6, 6 }));

    // The source begins at column 8 of an image whose last column is 7, so nothing is left and the
    // result is false.
    Rectangle outside { 8, 0, 9, 1 }, d3 {};
    EXPECT_FALSE(Blitter::block_preparecliprects(outside, d3, clip, 8, 8));
}
