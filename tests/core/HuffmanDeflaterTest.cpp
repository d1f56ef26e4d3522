/*
 * Runs byte vectors through HuffmanDeflater::deflate and judges the result with zlib. One test
 * inflates the stream and compares it with the input, another sets its size against zlib's
 * Huffman-only output, and the last gives too little room and watches the bytes behind it. They
 * rest on deflate returning the stream's size, or 0 when it does not fit.
 */
#include "core/HuffmanDeflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using orvel::HuffmanDeflater;

namespace {

std::vector<uint8_t> deflated(const std::vector<uint8_t>& bytes, size_t room)
{
    std::vector<uint8_t> out(room);
    size_t size = HuffmanDeflater::deflate(bytes.data(), bytes.size(), out.data(), out.size());
    out.resize(size);
    return out;
}

// Inflated by zlib, which checks every code, the lengths' completeness and the checksum.
std::vector<uint8_t> inflated(const std::vector<uint8_t>& stream, size_t expected)
{
    // The 16 spare bytes let a stream that inflates slightly too long come back whole and fail the
    // comparison, instead of ending in Z_BUF_ERROR.
    std::vector<uint8_t> out(expected + 16);
    uLongf size = uLongf(out.size());
    int status = uncompress(out.data(), &size, stream.data(), uLong(stream.size()));
    EXPECT_EQ(status, Z_OK);
    out.resize(status == Z_OK ? size : 0);
    return out;
}

size_t zlibHuffmanOnlySize(const std::vector<uint8_t>& bytes)
{
    z_stream zip {};
    // Z_HUFFMAN_ONLY turns string matching off, and positive window bits keep the zlib header and
    // checksum, so both sizes count the same kind of stream.
    deflateInit2(&zip, 1, Z_DEFLATED, MAX_WBITS, 8, Z_HUFFMAN_ONLY);
    std::vector<uint8_t> out(compressBound(uLong(bytes.size())));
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
            // The base runs from 38 to 218, and the shifts widen that to 13 to 238. Noise can
            // still leave 0..255, where the cast to uint8_t would be undefined, hence the clamp.
            double base = 128 + 90 * std::sin(x / 23.0) * std::cos(y / 31.0);
            for (double shift : { 0.0, 20.0, -25.0 })
                pixels.push_back(uint8_t(std::clamp(base + shift + noise(random), 0.0, 255.0)));
            pixels.push_back(255);
        }
    return pixels;
}

TEST(HuffmanDeflaterTest, EveryKindOfContentInflatesBackWhole)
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
    // Symbol 0 comes once, symbol 1 twice, and symbols 19 to 23 each 524288 times; the cap holds
    // the input to 3145727 bytes.
    for (int symbol = 0; symbol < 24; ++symbol)
        skewed.insert(skewed.end(), size_t(1) << std::min(symbol, 19), uint8_t(symbol));
    std::vector<uint8_t> runs;
    for (int i = 0; i < 5000; ++i)
        runs.insert(runs.end(), size_t(i % 40 + 1), uint8_t(i % 3 == 0 ? 0 : 200));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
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
        { "random bytes over several blocks", uniform(3 * HuffmanDeflater::blockBytes + 17) },
        { "a block exactly", uniform(HuffmanDeflater::blockBytes) },
        { "frequencies that need a length limit", skewed },
        { "runs of a few values", runs },
        { "pixels", photographLikePixels(256, 192) },
    };
    for (const auto& test : cases) {
        // The fixed 1024 bytes matter for tiny inputs: 5 bytes get 5 + 1 + 1024 = 1030. Even empty
        // input must give a stream, since an empty result means refusal.
        std::vector<uint8_t> stream = deflated(test.bytes, test.bytes.size() + test.bytes.size() / 4 + 1024);
        ASSERT_FALSE(stream.empty()) << test.name;
        EXPECT_EQ(inflated(stream, test.bytes.size()), test.bytes) << test.name;
    }
}

TEST(HuffmanDeflaterTest, PixelsComeOutAsSmallAsWithZlibsOwnHuffmanCoding)
{
    std::vector<uint8_t> pixels = photographLikePixels(256, 192);
    std::vector<uint8_t> stream = deflated(pixels, pixels.size() * 2);
    size_t zlibSize = zlibHuffmanOnlySize(pixels);
    EXPECT_LT(stream.size(), pixels.size() * 7 / 8);
    EXPECT_LE(double(stream.size()), double(zlibSize) * 1.01) << "zlib: " << zlibSize;
}

TEST(HuffmanDeflaterTest, AStreamThatDoesNotFitIsRefusedWithoutWritingPastTheRoom)
{
    std::vector<uint8_t> pixels = photographLikePixels(64, 64);
    size_t whole = deflated(pixels, pixels.size() * 2).size();
    for (size_t room : { size_t(0), size_t(1), size_t(10), whole / 2, whole - 1 }) {
        // The 64 marked bytes behind the room belong to the vector, so a short overrun is seen
        // below without touching foreign memory.
        std::vector<uint8_t> out(room + 64, 0xA5);
        EXPECT_EQ(HuffmanDeflater::deflate(pixels.data(), pixels.size(), out.data(), room), 0u) << room;
        for (size_t i = room; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xA5) << "written past " << room << " bytes of room";
    }
    // Room of exactly the stream's size must be enough; together with whole - 1 above, this pins
    // the limit to the byte.
    std::vector<uint8_t> exact(whole);
    EXPECT_EQ(HuffmanDeflater::deflate(pixels.data(), pixels.size(), exact.data(), whole), whole);
}

} // namespace
