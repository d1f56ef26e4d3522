// The coder of preview pixels against libdeflate, the fastest well-kept deflate library, on the
// same previews.
//
// Each iteration codes every preview once with each coder, in turns: what the program stores
// (the zipped block of its pixel coder), the pixel coder alone, zlib's fast level, and libdeflate
// at its levels 1 and 2. The counters give each coder's time per preview and its output as a
// share of the pixels' bytes. The previews are
// 256-pixel shrinks, made by ImageMagick, of photograph-like pictures and of a flat drawing with
// text, as a preview grid holds both.

#include "FileBenchSupport.h"

#include "core/Data.h"
#include "core/PixelDeflater.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <unistd.h>

using namespace orvel;
using namespace orvel::bench;

namespace {

struct Preview {
    std::string kind;
    std::vector<uint8_t> pixels;
    // Every picture is 1600 x 1200: its shrink is 256 pixels wide.
    static constexpr size_t width = 256;
};

// ImageMagick's picture, shrunk to fit 256 x 256, as 32-bit pixels.
std::vector<uint8_t> previewPixels(const std::vector<std::string>& picture, const std::string& folder, int index)
{
    std::string raw = folder + "/preview" + std::to_string(index) + ".rgba";
    std::vector<std::string> command { "convert" };
    command.insert(command.end(), picture.begin(), picture.end());
    command.insert(command.end(), { "-resize", "256x256", "-depth", "8", "RGBA:" + raw });
    if (!spawnAndWait(command))
        return {};
    std::ifstream file(raw, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::vector<Preview>& previews()
{
    static const std::vector<Preview> made = [] {
        char pattern[] = "/tmp/orvel-deflate-bench.XXXXXX";
        std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
        std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
        for (int seed = 1; seed <= 12; ++seed)
            pictures.push_back({ "photograph", { "-seed", std::to_string(seed), "-size", "1600x1200", "plasma:fractal",
                "-blur", "0x2", "-attenuate", "0.4", "+noise", "Gaussian" } });
        for (int seed = 1; seed <= 4; ++seed)
            pictures.push_back({ "drawing", { "-size", "1600x1200", "xc:white", "-fill", "navy", "-draw",
                "rectangle 100,100 " + std::to_string(600 + 100 * seed) + ",700", "-pointsize", "90", "-annotate",
                "+200+1000", "Quarterly figures " + std::to_string(seed) } });
        std::vector<Preview> all;
        for (size_t index = 0; index < pictures.size(); ++index) {
            std::vector<uint8_t> pixels = previewPixels(pictures[index].second, folder, int(index));
            if (!pixels.empty() && pixels.size() % (Preview::width * 4) == 0)
                all.push_back({ pictures[index].first, std::move(pixels) });
        }
        std::filesystem::remove_all(folder);
        return all;
    }();
    return made;
}

using Coder = std::function<size_t(const Preview& preview, std::vector<uint8_t>& target)>;

size_t ownCoder(const Preview& preview, std::vector<uint8_t>& target)
{
    return PixelDeflater::deflate(
        preview.pixels.data(), preview.pixels.size(), target.data(), target.size(), Preview::width * 4);
}

// A preview's pixels as the program zips them when it stores the preview.
size_t programStored(const Preview& preview, std::vector<uint8_t>&)
{
    Data wrapped(preview.pixels.data(), (long long)preview.pixels.size(), true);
    wrapped.compressionLevel = Data::fastCompressionLevel;
    wrapped.pixelRowBytes = (long long)Preview::width * 4;
    Data zipped;
    return wrapped.zipTo(&zipped) ? size_t(zipped.size()) : 0;
}

size_t zlibFast(const Preview& preview, std::vector<uint8_t>& target)
{
    uLongf size = uLongf(target.size());
    return compress2(target.data(), &size, preview.pixels.data(), uLong(preview.pixels.size()), 1) == Z_OK ? size_t(size)
                                                                                                          : 0;
}

Coder libdeflateAt(int level)
{
    auto compressor = std::shared_ptr<libdeflate_compressor>(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    return [compressor](const Preview& preview, std::vector<uint8_t>& target) {
        return libdeflate_zlib_compress(
            compressor.get(), preview.pixels.data(), preview.pixels.size(), target.data(), target.size());
    };
}

struct Tally {
    double seconds { 0 };
    double codedBytes { 0 };
    double pixelBytes { 0 };
};

void codeEvery(const Coder& coder, const std::string& kind, std::vector<uint8_t>& target, Tally& tally)
{
    for (const Preview& preview : previews()) {
        if (preview.kind != kind)
            continue;
        auto start = Clock::now();
        size_t coded = coder(preview, target);
        tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(coded);
        tally.codedBytes += double(coded ? coded : preview.pixels.size());
        tally.pixelBytes += double(preview.pixels.size());
    }
}

void previewDeflate(benchmark::State& state, const std::string& kind)
{
    if (previews().empty()) {
        state.SkipWithError("ImageMagick made no previews");
        return;
    }
    const std::vector<std::pair<std::string, Coder>> coders { { "program", programStored }, { "own", ownCoder },
        { "zlib1", zlibFast },
        { "libdeflate1", libdeflateAt(1) }, { "libdeflate2", libdeflateAt(2) } };
    std::vector<Tally> tallies(coders.size());
    std::vector<uint8_t> target(256 * 256 * 4 * 2);
    size_t turn = 0;
    int64_t previewsCoded = 0;
    for (auto _ : state) {
        // Each coder leads in turn, so that none always codes after the caches were warmed.
        for (size_t step = 0; step < coders.size(); ++step) {
            size_t index = (turn + step) % coders.size();
            codeEvery(coders[index].second, kind, target, tallies[index]);
        }
        ++turn;
        for (const Preview& preview : previews())
            previewsCoded += preview.kind == kind;
    }
    for (size_t index = 0; index < coders.size(); ++index) {
        const Tally& tally = tallies[index];
        state.counters[coders[index].first + "_us"] = 1e6 * tally.seconds / double(std::max<int64_t>(1, previewsCoded));
        state.counters[coders[index].first + "_size"] = tally.codedBytes / std::max(1.0, tally.pixelBytes);
    }
    state.SetLabel(loadDescription());
}

void photographs(benchmark::State& state) { previewDeflate(state, "photograph"); }
void drawings(benchmark::State& state) { previewDeflate(state, "drawing"); }

} // namespace

BENCHMARK(photographs)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(drawings)->Unit(benchmark::kMillisecond)->MinTime(2);
