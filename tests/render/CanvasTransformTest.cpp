#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <thread>

using namespace orvel;
using orvel::test::noisePixels;
using orvel::test::numberedPixels;
using orvel::test::pixelAt;
using orvel::test::pixelsOf;
using orvel::test::setPixels;

namespace {

struct Orientation {
    SimpleRenderTransform transform;
    bool swapsSides;
    // Where the source pixel (x, y) of a w x h source lands.
    std::function<std::pair<int, int>(int x, int y, int w, int h)> place;
};

const Orientation orientations[] = {
    { TransformNone, false,
        [](int x, int y, int, int) {
            return std::pair { x, y };
        } },
    { TransformRotate90, true,
        [](int x, int y, int, int h) {
            return std::pair { h - 1 - y, x };
        } },
    { TransformRotate180, false,
        [](int x, int y, int w, int h) {
            return std::pair { w - 1 - x, h - 1 - y };
        } },
    { TransformRotate90CC, true,
        [](int x, int y, int w, int) {
            return std::pair { y, w - 1 - x };
        } },
    { TransformFlipX, false,
        [](int x, int y, int w, int) {
            return std::pair { w - 1 - x, y };
        } },
    { TransformFlipY, false,
        [](int x, int y, int, int h) {
            return std::pair { x, h - 1 - y };
        } },
    { TransformFlipXRotate90CC, true,
        [](int x, int y, int, int) {
            return std::pair { y, x };
        } },
    { TransformFlipYRotate90CC, true,
        [](int x, int y, int w, int h) {
            return std::pair { h - 1 - y, w - 1 - x };
        } },
};

// drawAntiAliasedScaled exactly as the algorithm is written: one accumulator of five floats
// per destination pixel, visited in the stated order.
std::vector<uint32_t> referenceScale(const std::vector<uint32_t>& source, int sw, int sh, int dw, int dh)
{
    float fsw = float(sw), fsh = float(sh), fdw = float(dw), fdh = float(dh);
    float sx = fdw / fsw, sy = fdh / fsh, kx = fsw / fdw, ky = fsh / fdh;
    std::vector<float> cells(size_t(dw * dh) * 5, 0.0f);
    auto channels = [&](int x, int y) {
        uint32_t p = source[size_t(y * sw + x)];
        return std::array<float, 4> { float(p >> 24), float(p >> 16 & 255), float(p >> 8 & 255), float(p & 255) };
    };
    auto add = [&](int cx, int cy, const std::array<float, 4>& value) {
        float* cell = &cells[size_t(cy * dw + cx) * 5];
        for (int i = 0; i < 4; ++i)
            cell[i] += value[i];
        cell[4] += 1;
    };
    auto lerp = [](std::array<float, 4> a, const std::array<float, 4>& b, float f) {
        for (int i = 0; i < 4; ++i)
            a[i] = a[i] + (b[i] - a[i]) * f;
        return a;
    };
    if (sx < 1 && sy < 1) {
        int row = 0;
        for (float v = 0; v < fdh; v += sy) {
            int column = 0;
            for (float u = 0; u < fdw; u += sx) {
                add(int(u), int(v), channels(column, row));
                column = std::min(column + 1, sw - 1);
            }
            row = std::min(row + 1, sh - 1);
        }
    } else {
        float q = 0;
        for (float v = 0; v < fdh;) {
            float p = 0;
            for (float u = 0; u < fdw;) {
                int ip = int(p), iq = int(q);
                float fp = p - float(ip), fq = q - float(iq);
                auto value = channels(ip, iq);
                if (sx > 1 && sy > 1) {
                    if (p + 1 < fsw)
                        value = lerp(value, channels(ip + 1, iq), fp);
                    if (q + 1 < fsh) {
                        auto below = channels(ip, iq + 1);
                        if (p + 1 < fsw)
                            below = lerp(below, channels(ip + 1, iq + 1), fp);
                        value = lerp(value, below, fq);
                    }
                } else if (sx > 1) {
                    if (p + 1 < fsw)
                        value = lerp(value, channels(ip + 1, iq), fp);
                } else if (sy > 1) {
                    if (q + 1 < fsh)
                        value = lerp(value, channels(ip, iq + 1), fq);
                }
                add(int(u), int(v), value);
                if (sx > 1) {
                    p += kx;
                    u += 1;
                } else {
                    u += sx;
                    p += 1;
                }
                if (p >= fsw)
                    p = fsw - 1;
            }
            if (sy > 1) {
                q += ky;
                v += 1;
            } else {
                v += sy;
                q += 1;
            }
            if (q >= fsh)
                q = fsh - 1;
        }
    }
    std::vector<uint32_t> result;
    for (size_t i = 0; i < cells.size(); i += 5) {
        float inverse = 1.0f / cells[i + 4];
        auto channel = [&](int k) { return uint32_t(cells[i + size_t(k)] * inverse); };
        result.push_back(channel(0) << 24 | channel(1) << 16 | channel(2) << 8 | channel(3));
    }
    return result;
}

} // namespace

TEST(CanvasTransforms, EightOrientationsPlaceEveryPixel)
{
    for (auto [w, h] : { std::pair { 3, 2 }, { 70, 67 } }) {
        Canvas source;
        setPixels(source, w, h, numberedPixels(w, h));
        for (const Orientation& orientation : orientations) {
            Canvas result;
            result.produceTransformed(orientation.transform, &source);
            ASSERT_EQ(result.width(), orientation.swapsSides ? h : w) << orientation.transform;
            ASSERT_EQ(result.height(), orientation.swapsSides ? w : h) << orientation.transform;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    auto [rx, ry] = orientation.place(x, y, w, h);
                    ASSERT_EQ(pixelAt(result, rx, ry), pixelAt(source, x, y))
                        << orientation.transform << ": " << x << "," << y;
                }
        }
    }
}

TEST(CanvasTransforms, TwoStepOrientationsEqualTheirSteps)
{
    Canvas source;
    setPixels(source, 5, 3, numberedPixels(5, 3));
    Canvas once, twice, direct;
    once.produce90Rotated(&source);
    twice.produce90Rotated(&once);
    direct.produceTransformed(TransformRotate180, &source);
    EXPECT_EQ(pixelsOf(direct), pixelsOf(twice));

    Canvas flipped, turned;
    flipped.produceFlippedY(&source);
    turned.produce90CCRotated(&flipped);
    direct.produceTransformed(TransformFlipYRotate90CC, &source);
    EXPECT_EQ(pixelsOf(direct), pixelsOf(turned));

    Canvas back;
    back.produce90CCRotated(&once);
    EXPECT_EQ(pixelsOf(back), numberedPixels(5, 3));
    flipped.produceFlippedX(&source);
    back.produceFlippedX(&flipped);
    EXPECT_EQ(pixelsOf(back), numberedPixels(5, 3));
}

TEST(CanvasTransforms, UnknownOrientationsAndEmptySources)
{
    Canvas source, result;
    setPixels(source, 2, 2, numberedPixels(2, 2));
    setPixels(result, 1, 1, { 42 });
    for (int value : { 8, -1 }) {
        result.produceTransformed(SimpleRenderTransform(value), &source);
        EXPECT_EQ(pixelsOf(result), std::vector<uint32_t> { 42 });
    }

    Canvas empty;
    for (const Orientation& orientation : orientations) {
        result.produceTransformed(orientation.transform, &empty);
        EXPECT_TRUE(result.isEmpty());
        setPixels(result, 1, 1, { 42 });
    }
    // Nothing stays locked: another thread can take both canvases.
    std::thread([&] {
        empty.lockPixels(false);
        empty.unlockPixels();
        result.lockPixels(false);
        result.unlockPixels();
    }).join();
}

TEST(CanvasScaling, FitsIntoTheBoxKeepingProportions)
{
    struct Case {
        int sw, sh, mw, mh, nw, nh;
    } cases[] = {
        { 400, 300, 100, 100, 100, 75 },
        { 400, 300, 100, 50, 66, 50 },
        { 300, 400, 100, 100, 75, 100 },
        { 50, 50, 20, 10, 10, 10 },
        { 1000, 1, 10, 10, 10, 0 },
        { 1, 1000, 10, -5, 0, -5 },
    };
    for (const Case& c : cases) {
        int32_t nw, nh;
        Canvas::fitProportionally(c.sw, c.sh, c.mw, c.mh, nw, nh);
        EXPECT_EQ(std::pair(nw, nh), std::pair(c.nw, c.nh)) << c.sw << "x" << c.sh << " into " << c.mw << "x" << c.mh;
    }
}

TEST(CanvasScaling, PropScaledSamplesNearestPixel)
{
    Canvas source;
    setPixels(source, 4, 2, numberedPixels(4, 2));
    Canvas result;
    result.producePropScaled(&source, 2, 2);
    EXPECT_EQ(result.width(), 2);
    EXPECT_EQ(result.height(), 1);
    EXPECT_EQ(pixelsOf(result), (std::vector<uint32_t> { pixelAt(source, 0, 0), pixelAt(source, 2, 0) }));

    Canvas empty;
    result.producePropScaled(&empty, 10, 10);
    EXPECT_TRUE(result.isEmpty());
    setPixels(result, 1, 1, { 1 });
    result.produceAntialiasedPropScaled(&empty, 10, 10);
    EXPECT_TRUE(result.isEmpty());
}

TEST(CanvasScaling, AntialiasedShrinkAveragesBlocks)
{
    Canvas source;
    setPixels(source, 4, 4,
        { 0xFF000000u, 0xFF000003u, 0x00000010u, 0x00000020u, //
            0xFF000001u, 0xFF000002u, 0x00000030u, 0x00000041u, //
            0x40FF0000u, 0x40FF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu, //
            0x40FF0000u, 0x41FF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu });
    Canvas result;
    result.setSize(2, 2);
    EXPECT_TRUE(result.drawAntiAliasedScaled(&source));
    // Channel sums divided by 4, truncated.
    EXPECT_EQ(pixelsOf(result), (std::vector<uint32_t> { 0xFF000001u, 0x00000028u, 0x40FF0000u, 0xFFFFFFFFu }));
}

TEST(CanvasScaling, AntialiasedEnlargeInterpolates)
{
    Canvas source;
    setPixels(source, 2, 2, { 0xFF000000u, 0xFF000064u, 0xFF0000C8u, 0xFF000028u });
    Canvas result;
    result.setSize(4, 4);
    EXPECT_TRUE(result.drawAntiAliasedScaled(&source));
    std::vector<uint32_t> blues;
    for (uint32_t word : pixelsOf(result))
        blues.push_back(word == (0xFF000000u | (word & 0xFF)) ? word & 0xFF : 9999);
    EXPECT_EQ(blues, (std::vector<uint32_t> { 0, 50, 100, 100, 100, 85, 70, 70, 200, 120, 40, 40, 200, 120, 40, 40 }));

    Canvas same;
    same.setSize(2, 2);
    EXPECT_TRUE(same.drawAntiAliasedScaled(&source));
    EXPECT_EQ(pixelsOf(same), pixelsOf(source));
}

TEST(CanvasScaling, AntialiasedScaleMatchesTheWrittenAlgorithm)
{
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {
        { 37, 23, 5, 4 }, { 101, 13, 7, 12 }, { 13, 9, 12, 2 }, { 256, 3, 3, 1 }, // shrinking
        { 5, 20, 9, 4 }, { 20, 5, 4, 9 }, { 3, 3, 3, 7 }, { 3, 4, 10, 11 }, // enlarging in a direction
    };
    for (const Case& c : cases) {
        auto pixels = noisePixels(size_t(c.sw * c.sh), uint32_t(c.sw * 131 + c.dh));
        Canvas source;
        setPixels(source, c.sw, c.sh, pixels);
        Canvas result;
        result.setSize(c.dw, c.dh);
        ASSERT_TRUE(result.drawAntiAliasedScaled(&source));
        EXPECT_EQ(pixelsOf(result), referenceScale(pixels, c.sw, c.sh, c.dw, c.dh))
            << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }

    // No source pixel to read: false, and the canvas is left alone.
    Canvas empty, target;
    setPixels(target, 2, 2, { 1, 2, 3, 4 });
    EXPECT_FALSE(target.drawAntiAliasedScaled(&empty));
    EXPECT_EQ(pixelsOf(target), (std::vector<uint32_t> { 1, 2, 3, 4 }));
}
