// The eight orientations of a 4000x3000 canvas, against a plain transpose loop over the same
// pixels.

#include "render/Canvas.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace orvel;

namespace {

// Times Canvas::produceTransformed for the transform numbers 0 to 7 and, as a yardstick, a double
// loop that writes source pixel (x, y) to (y, x). Both sources hold the same number pattern,
// filled before the timed loop starts.
constexpr int width = 4000;
constexpr int height = 3000;

void fillSource(Canvas& source)
{
    source.setSize(width, height);
    uint32_t* pixels = source.lockPixels(false);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        pixels[i] = uint32_t(i * 2654435761u);
    source.unlockPixels();
}

void BM_CanvasOrientation(benchmark::State& state)
{
    Canvas source, result;
    fillSource(source);
    auto transform = SimpleRenderTransform(state.range(0));
    for (auto _ : state) {
        result.produceTransformed(transform, &source);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CanvasOrientation)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_PlainTranspose(benchmark::State& state)
{
    std::vector<uint32_t> source(size_t(width) * height), result(size_t(width) * height);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint32_t(i * 2654435761u);
    for (auto _ : state) {
        // Reads run along a source row while writes step 3000 pixels: source pixel (1, 0) lands at
        // index 3000, pixel (0, 1) at index 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                result[size_t(x) * height + size_t(y)] = source[size_t(y) * width + size_t(x)];
        // Makes the compiler treat the stored pixels as used, so it cannot drop the loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainTranspose)->Unit(benchmark::kMillisecond);

} // namespace
