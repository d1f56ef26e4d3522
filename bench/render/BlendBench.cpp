// SrcAlpha/InvSrcAlpha blending of a full-HD canvas onto another, against pixman's OVER of the
// same pixels.

#include "render/Canvas.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

using namespace orvel;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

// The seed fixes the sequence, so noise(1) and noise(2) give both benchmarks the same source and
// destination words. The low bits of such a multiply-and-add generator repeat quickly, so the
// shift mixes higher bits into them.
std::vector<uint32_t> noise(uint32_t seed)
{
    std::vector<uint32_t> words(size_t(width) * height);
    uint32_t state = seed;
    for (auto& word : words) {
        state = state * 1664525u + 1013904223u;
        word = state ^ (state >> 13);
    }
    return words;
}

void fill(Canvas& canvas, const std::vector<uint32_t>& words)
{
    // The size comes first, as the copy writes width * height words in one run from the locked
    // pointer.
    canvas.setSize(width, height);
    uint32_t* pixels = canvas.lockPixels(false);
    std::copy(words.begin(), words.end(), pixels);
    canvas.unlockPixels();
}

void BM_CanvasSourceAlphaBlend(benchmark::State& state)
{
    Canvas source, destination;
    fill(source, noise(1));
    fill(destination, noise(2));
    for (auto _ : state) {
        // The result stays in the destination, so each iteration blends onto the outcome of the
        // one before.
        destination.drawFull(&source, 0, 0, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_CanvasSourceAlphaBlend)->Unit(benchmark::kMillisecond);

void BM_PixmanOver(benchmark::State& state)
{
    std::vector<uint32_t> source = noise(1), destination = noise(2);
    // pixman draws straight from and into the vectors without copying them, so they must outlive
    // both images. The stride is in bytes: 1920 * 4 = 7680.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, source.data(), width * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, destination.data(), width * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

} // namespace
