// Antialiased scaling of a 4000x3000 canvas to 256x192, against pixman's bilinear-filtered
// scaling (which samples four source pixels per result pixel) and against its separable box
// convolution (which, like the canvas, reads every source pixel).

#include "render/Canvas.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

using namespace orvel;

namespace {

constexpr int sourceWidth = 4000;
constexpr int sourceHeight = 3000;
// Both axes shrink by the same factor: 4000 / 256 = 3000 / 192 = 15.625.
constexpr int resultWidth = 256;
constexpr int resultHeight = 192;

// The fixed start value gives all three benchmarks the same 12 million pixels.
std::vector<uint32_t> noise()
{
    std::vector<uint32_t> words(size_t(sourceWidth) * sourceHeight);
    uint32_t state = 7;
    for (auto& word : words) {
        state = state * 1664525u + 1013904223u;
        word = state ^ (state >> 13);
    }
    return words;
}

void BM_CanvasAntialiasedShrink(benchmark::State& state)
{
    std::vector<uint32_t> words = noise();
    Canvas source, result;
    source.setSize(sourceWidth, sourceHeight);
    std::copy(words.begin(), words.end(), source.lockPixels(false));
    source.unlockPixels();
    result.setSize(resultWidth, resultHeight);
    for (auto _ : state) {
        // The result is handed to the benchmark library so that the compiler cannot drop the call
        // as unused.
        benchmark::DoNotOptimize(result.drawAntiAliasedScaled(&source));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CanvasAntialiasedShrink)->Unit(benchmark::kMillisecond);

// Shared by both pixman benchmarks. With box set, the filter argument is not read, as that branch
// names the separable convolution itself; otherwise the filter is set without parameters.
void pixmanShrink(benchmark::State& state, pixman_filter_t filter, bool box)
{
    std::vector<uint32_t> words = noise();
    std::vector<uint32_t> target(size_t(resultWidth) * resultHeight);
    pixman_image_t* src
        = pixman_image_create_bits(PIXMAN_a8r8g8b8, sourceWidth, sourceHeight, words.data(), sourceWidth * 4);
    pixman_image_t* dst
        = pixman_image_create_bits(PIXMAN_a8r8g8b8, resultWidth, resultHeight, target.data(), resultWidth * 4);
    // pixman's transform leads from result pixels back to source pixels, so shrinking takes a
    // factor above one: 15.625, which 16.16 fixed point holds exactly as 1024000.
    pixman_fixed_t scaleX = pixman_double_to_fixed(double(sourceWidth) / resultWidth);
    pixman_fixed_t scaleY = pixman_double_to_fixed(double(sourceHeight) / resultHeight);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, scaleX, scaleY);
    pixman_image_set_transform(src, &transform);
    if (box) {
        int count = 0;
        // The kernels are built for these two scales, so that each result pixel averages the whole
        // block of source pixels it covers. The call stores the length of the array in count,
        // which the filter needs along with the array.
        pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
            &count, scaleX, scaleY, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
        // pixman keeps its own copy of the parameters, so the array can go before the first
        // composite.
        free(parameters);
    } else {
        pixman_image_set_filter(src, filter, nullptr, 0);
    }
    for (auto _ : state) {
        // SRC overwrites the result, so every iteration does the same work whatever the last one
        // left there.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, resultWidth, resultHeight);
        benchmark::ClobberMemory();
    }
    // The images only borrow the two vectors' memory, so they are released while the vectors still
    // exist.
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void BM_PixmanBilinearShrink(benchmark::State& state) { pixmanShrink(state, PIXMAN_FILTER_BILINEAR, false); }
BENCHMARK(BM_PixmanBilinearShrink)->Unit(benchmark::kMillisecond);

void BM_PixmanBoxConvolutionShrink(benchmark::State& state)
{
    pixmanShrink(state, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, true);
}
BENCHMARK(BM_PixmanBoxConvolutionShrink)->Unit(benchmark::kMillisecond);

} // namespace
