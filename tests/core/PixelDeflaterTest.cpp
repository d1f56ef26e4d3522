/*
 * Round-trips byte buffers through PixelDeflater::deflate and zlib's uncompress, and compares the
 * stream sizes with those zlib reaches itself. The generators build photograph-like and
 * drawing-like pixels from fixed seeds or plain arithmetic, and the tests feed them through
 * deflated() and then inflated() or zlibSize(). A returned size of 0 stands for refusal, so a
 * stream that came out is never empty, even for empty input. The last test finds the smallest room
 * that works and checks both sides of that limit.
 */
#include "core/PixelDeflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using orvel::PixelDeflater;

namespace {

std::vector<uint8_t> deflated(const std::vector<uint8_t>& bytes, size_t room, size_t rowBytes = 0)
{
    // The vector is first as large as the room offered, then cut to the size returned, so a
    // refused stream comes back empty.
    std::vector<uint8_t> out(room);
    size_t size = PixelDeflater::deflate(bytes.data(), bytes.size(), out.data(), out.size(), rowBytes);
    out.resize(size);
    return out;
}

// Inflated by zlib, which checks every code, the lengths' completeness and the checksum.
std::vector<uint8_t> inflated(const std::vector<uint8_t>& stream, size_t expected)
{
    // The 16 spare bytes let a stream that inflates slightly too long show up as a content
    // mismatch, and give uncompress a real buffer when nothing is expected.
    std::vector<uint8_t> out(expected + 16);
    uLongf size = uLongf(out.size());
    int status = uncompress(out.data(), &size, stream.data(), uLong(stream.size()));
    EXPECT_EQ(status, Z_OK);
    out.resize(status == Z_OK ? size : 0);
    return out;
}

// Level 1 is used for both strategies, so only the strategy differs: Z_HUFFMAN_ONLY looks for no
// matches, while Z_DEFAULT_STRATEGY does.
size_t zlibSize(const std::vector<uint8_t>& bytes, int strategy)
{
    // Zeroed fields make zlib use its own allocator.
    z_stream zip {};
    deflateInit2(&zip, 1, Z_DEFLATED, MAX_WBITS, 8, strategy);
    std::vector<uint8_t> out(compressBound(uLong(bytes.size())));
    // zlib only reads the input, but next_in is a pointer to non-const unless ZLIB_CONST is
    // defined.
    zip.next_in = const_cast<Bytef*>(bytes.data());
    zip.avail_in = uInt(bytes.size());
    zip.next_out = out.data();
    zip.avail_out = uInt(out.size());
    deflate(&zip, Z_FINISH);
    size_t size = zip.total_out;
    deflateEnd(&zip);
    return size;
}

// Opaque pixels of a smooth picture with some noise, as a photograph's preview.
std::vector<uint8_t> photographLikePixels(int width, int height)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 6);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The base stays within 38 to 218 and the shifts widen that to 13 to 238, so only the
            // noise can leave the byte range. The clamp is needed because converting an
            // out-of-range double to uint8_t is undefined.
            double base = 128 + 90 * std::sin(x / 23.0) * std::cos(y / 31.0);
            for (double shift : { 0.0, 20.0, -25.0 })
                pixels.push_back(uint8_t(std::clamp(base + shift + noise(random), 0.0, 255.0)));
            pixels.push_back(255);
        }
    return pixels;
}

// Opaque pixels of a flat drawing: a white page, a filled box, and a glyph-like mark drawn again
// along a line with soft edges, as a shrunk chart with text.
std::vector<uint8_t> drawingLikePixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 255);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        // Clips marks that overrun small pictures: at height 8 they start at row 6, so only two of
        // their nine rows are drawn. Negative coordinates are not checked, and the loops below
        // produce none.
        if (x >= width || y >= height)
            return;
        uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
    };
    for (int y = height / 8; y < height / 2; ++y)
        for (int x = width / 10; x < width / 2; ++x)
            set(x, y, 0, 0, 128);
    for (int mark = 0; mark < 12; ++mark)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                bool stroke = x == 0 || y == 4 || (x + y) % 5 == 0;
                // Strokes take one of four shades, 40, 60, 80 or 100. The rest of the mark is 255
                // in red and green but 254 in blue (255 / 2 + 127), so its ground differs slightly
                // from the page.
                uint8_t shade = uint8_t(stroke ? 40 + 20 * ((x * 7 + y * 3) % 4) : 255);
                set(width / 10 + mark * 9 + x, height * 3 / 4 + y, shade, shade, uint8_t(shade / 2 + 127));
            }
    return pixels;
}

TEST(PixelDeflaterTest, EveryKindOfContentInflatesBackWhole)
{
    std::mt19937 random(11);
    auto uniform = [&](size_t size) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        return bytes;
    };
    // Frequencies doubling from symbol to symbol make the unlimited code deeper than 15 bits.
    std::vector<uint8_t> skewed;
    // The doubling stops at symbol 19, and symbols 19 to 23 occur 524288 times each, which keeps
    // the input near 3 MB.
    for (int symbol = 0; symbol < 24; ++symbol)
        skewed.insert(skewed.end(), size_t(1) << std::min(symbol, 19), uint8_t(symbol));
    std::vector<uint8_t> runs;
    for (int i = 0; i < 5000; ++i)
        runs.insert(runs.end(), size_t(i % 40 + 1), uint8_t(i % 3 == 0 ? 0 : 200));
    // Long runs cut by stray bytes: copies that end in a pixel, blocks ending inside runs.
    std::vector<uint8_t> runsOfPixels;
    // Runs go from 4 to 2800 bytes, and each stray byte shifts the following run by one against
    // the four-byte pixel grid.
    for (int run = 0; run < 3000; ++run) {
        runsOfPixels.insert(runsOfPixels.end(), size_t(run % 700 + 1) * 4, uint8_t(run % 5 * 50));
        runsOfPixels.push_back(uint8_t(run));
    }
    // Cases without a row length pass 0. The others include lengths that do not fit the data: 255
    // * 4 + 2 is 1022 bytes for rows of 1020, and 9000 * 4 is 36000 bytes, beyond deflate's
    // 32768-byte window.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t rowBytes = 0;
    } cases[] {
        { "nothing", {} },
        { "one byte", { 42 } },
        { "one value repeated", std::vector<uint8_t>(100000, 7) },
        { "two values", { 0, 255, 255, 0, 255 } },
        { "every byte once", [] {
             std::vector<uint8_t> all(256);
             for (int i = 0; i < 256; ++i)
                 all[size_t(i)] = uint8_t(i);
             return all;
         }() },
        { "random bytes over several blocks", uniform(3 * PixelDeflater::blockSymbols + 17) },
        { "a block exactly", uniform(PixelDeflater::blockSymbols) },
        { "frequencies that need a length limit", skewed },
        { "runs of a few values", runs },
        { "pixels", photographLikePixels(256, 192) },
        { "pixels in rows", photographLikePixels(256, 192), 256 * 4 },
        { "a drawing in rows", drawingLikePixels(256, 192), 256 * 4 },
        { "a drawing in rows of an odd length", drawingLikePixels(255, 193), 255 * 4 + 2 },
        { "rows wider than the window", drawingLikePixels(9000, 8), 9000 * 4 },
        { "rows of less than a pixel", drawingLikePixels(64, 64), 3 },
        { "runs of pixels cut by stray bytes", runsOfPixels, 400 },
    };
    for (const auto& test : cases) {
        // A quarter more than the input plus 1024 bytes leaves room for content that does not
        // shrink, and for the stream around an empty input.
        std::vector<uint8_t> stream
            = deflated(test.bytes, test.bytes.size() + test.bytes.size() / 4 + 1024, test.rowBytes);
        ASSERT_FALSE(stream.empty()) << test.name;
        EXPECT_EQ(inflated(stream, test.bytes.size()), test.bytes) << test.name;
    }
}

TEST(PixelDeflaterTest, PixelsComeOutAsSmallAsWithZlibsOwnHuffmanCoding)
{
    std::vector<uint8_t> pixels = photographLikePixels(256, 192);
    std::vector<uint8_t> stream = deflated(pixels, pixels.size() * 2);
    size_t huffmanOnly = zlibSize(pixels, Z_HUFFMAN_ONLY);
    // A constant alpha byte in every four already makes the pixels compressible, noise or not.
    EXPECT_LT(stream.size(), pixels.size() * 7 / 8);
    EXPECT_LE(double(stream.size()), double(huffmanOnly) * 1.01) << "zlib: " << huffmanOnly;
}

TEST(PixelDeflaterTest, ADrawingComesOutSmallerThanWithZlibsFastLevel)
{
    std::vector<uint8_t> pixels = drawingLikePixels(256, 192);
    std::vector<uint8_t> stream = deflated(pixels, pixels.size(), 256 * 4);
    size_t fastLevel = zlibSize(pixels, Z_DEFAULT_STRATEGY);
    EXPECT_LT(stream.size(), fastLevel);
}

TEST(PixelDeflaterTest, AStreamThatDoesNotFitIsRefusedWithoutWritingPastTheRoom)
{
    std::vector<uint8_t> pixels = photographLikePixels(64, 64);
    size_t whole = deflated(pixels, pixels.size() * 2).size();
    for (size_t room : { size_t(0), size_t(1), size_t(10), whole / 2, whole - 1 }) {
        // Only `room` is passed as the limit, so the 64 bytes after it are a guard that must keep
        // their 0xA5. Bytes before the limit may be written even when the stream is refused.
        std::vector<uint8_t> out(room + 64, 0xA5);
        EXPECT_EQ(PixelDeflater::deflate(pixels.data(), pixels.size(), out.data(), room), 0u) << room;
        for (size_t i = room; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xA5) << "written past " << room << " bytes of room";
    }
    // Together with the refusal at whole - 1, this pins the limit to the exact byte: no spare room
    // may be demanded.
    std::vector<uint8_t> exact(whole);
    EXPECT_EQ(PixelDeflater::deflate(pixels.data(), pixels.size(), exact.data(), whole), whole);
}

} // namespace
