// Conversion of a 10-second 1080p movie to H.264 in MP4, against the ffmpeg command line with
// the same encoder settings (libx264 at its own preset and quality, a key frame every 30
// frames, no sound). The goal: at most 1.1 times the command line's time.

#include "platform/linux/MovieTranscoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace orvel;

namespace {

bool runTool(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0
        && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The source movie, made once by ffmpeg from its test pattern, in a folder of its own.
struct Source {
    Source()
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/source.mp4";
        made = runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=1920x1080:rate=25:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
            "yuv420p", path });
    }
    ~Source() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string path;
    bool made { false };
};

Source& source()
{
    static Source made;
    return made;
}

void BM_ConvertToH264(benchmark::State& state)
{
    if (!source().made) {
        state.SkipWithError("ffmpeg could not make the source movie");
        return;
    }
    MovieEncoding encoding;
    encoding.container = "mp4";
    encoding.videoEncoder = "libx264";
    encoding.frameRate = 0.0;
    encoding.keyFrameInterval = 30;
    std::string target = source().folder + "/converted.mp4";
    for (auto _ : state) {
        std::string error;
        if (!MovieTranscoder::convert(source().path, target, encoding, 0, 0, false, nullptr, error))
            state.SkipWithError(error.c_str());
    }
    // Equal settings give files of about the same size.
    state.counters["bytes"] = double(std::filesystem::file_size(target));
}

void BM_FFmpegCommandLine(benchmark::State& state)
{
    if (!source().made) {
        state.SkipWithError("ffmpeg could not make the source movie");
        return;
    }
    std::string target = source().folder + "/command-line.mp4";
    for (auto _ : state) {
        if (!runTool({ "ffmpeg", "-loglevel", "error", "-y", "-i", source().path, "-an", "-c:v", "libx264", "-g", "30",
                "-pix_fmt", "yuv420p", target }))
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(target));
}

} // namespace

BENCHMARK(BM_ConvertToH264)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FFmpegCommandLine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
