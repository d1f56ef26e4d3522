#pragma once

#include "render/Canvas.h"

#include <cstdint>
#include <vector>

namespace orvel::test {

inline void setPixels(Canvas& canvas, int32_t width, int32_t height, const std::vector<uint32_t>& words)
{
    canvas.setSize(width, height);
    uint32_t* pixels = canvas.lockPixels(false);
    for (size_t i = 0; i < words.size() && i < size_t(width) * size_t(height); ++i)
        pixels[i] = words[i];
    canvas.unlockPixels();
}

inline std::vector<uint32_t> pixelsOf(Canvas& canvas)
{
    const uint32_t* pixels = canvas.lockPixels(true);
    std::vector<uint32_t> words(pixels, pixels + size_t(canvas.width()) * size_t(canvas.height()));
    canvas.unlockPixels();
    return words;
}

inline uint32_t pixelAt(Canvas& canvas, int32_t x, int32_t y)
{
    const uint32_t* pixels = canvas.lockPixels(true);
    uint32_t word = pixels[size_t(y) * size_t(canvas.width()) + size_t(x)];
    canvas.unlockPixels();
    return word;
}

// Distinct, recognisable words: 0xAA000000 | x << 8 | y, so a misplaced pixel names its origin.
inline std::vector<uint32_t> numberedPixels(int32_t width, int32_t height)
{
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            words.push_back(0xAA000000u | uint32_t(x) << 8 | uint32_t(y));
    return words;
}

// A fixed pseudo-random sequence of pixel words.
inline std::vector<uint32_t> noisePixels(size_t count, uint32_t seed)
{
    std::vector<uint32_t> words(count);
    uint32_t state = seed;
    for (auto& word : words) {
        state = state * 1664525u + 1013904223u;
        word = state ^ (state >> 13);
    }
    return words;
}

} // namespace orvel::test
