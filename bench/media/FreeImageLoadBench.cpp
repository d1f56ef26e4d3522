#include "media/FreeImageMedia.h"
#include "media/FreeImageService.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "metadata/XMPManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace orvel;

namespace {

// A photograph-sized JPEG made by ImageMagick, and a preview database, in a folder of their own.
class LoadSetting {
public:
    explicit LoadSetting(const std::string& size)
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        // The crash journal of the loads goes there too, not into the user's data folder.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        image = folder + "/photo.jpg";
        std::string geometry = size;
        const char* arguments[] = { "convert", "-size", geometry.c_str(), "plasma:", image.c_str(), nullptr };
        pid_t child = 0;
        int status = 0;
        made = posix_spawnp(&child, "convert", nullptr, nullptr, const_cast<char**>(arguments), environ) == 0
            && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        XMPManager::init();
        MediaServer::cleanup();
        service = new FreeImageService;
        MediaServer::server()->launchService(service);
        MediaServer::server()->initPreviewCache(String((folder + "/previews").c_str()), "PreviewDatabase.tyc");
    }
    ~LoadSetting()
    {
        MediaServer::cleanup();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::string image;
    bool made { false };
    FreeImageService* service { nullptr };
};

// The media of the setting's photograph, as a worker holds it; null (the run skipped) when
// there is no photograph.
FreeImageMedia* photographMedia(LoadSetting& setting, benchmark::State& state)
{
    if (!setting.made) {
        state.SkipWithError("convert did not make the image");
        return nullptr;
    }
    auto* media = static_cast<FreeImageMedia*>(setting.service->allocMediaForURL(setting.image.c_str()));
    media->url = setting.image.c_str();
    return media;
}

// One worker's load of a file seen for the first time: decode, metadata, a preview scaled in
// two steps (the image is over a megapixel) and stored.
void loadFirstPreviewOfAPhotograph(benchmark::State& state)
{
    LoadSetting setting("3000x2000");
    FreeImageMedia* media = photographMedia(setting, state);
    if (!media)
        return;
    for (auto _ : state) {
        media->setPreview(nullptr);
        media->load(true, false);
    }
    delete media;
}
BENCHMARK(loadFirstPreviewOfAPhotograph)->Unit(benchmark::kMillisecond);

// A full load after the preview is stored: the pixels alone are decoded again.
void loadFullImageWithStoredPreview(benchmark::State& state)
{
    LoadSetting setting("3000x2000");
    FreeImageMedia* media = photographMedia(setting, state);
    if (!media)
        return;
    media->load(true, false);
    for (auto _ : state)
        media->load(false, false);
    delete media;
}
BENCHMARK(loadFullImageWithStoredPreview)->Unit(benchmark::kMillisecond);

} // namespace
