#pragma once

#include "FreeImageTestSupport.h"
#include "media/formats/FolderSequenceMedia.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/ImageToolkitService.h"
#include "render/Canvas.h"

#include <filesystem>
#include <string>

namespace orvel {

// A media server with the system image service (which decodes the frames) and the
// image-sequence service, a preview cache, and folders of frames made by ImageMagick.
class FolderSequenceFixture {
public:
    // `first`, when given, is offered every file before the image service.
    void start(MediaService* first = nullptr)
    {
        if (first)
            f.server()->launchService(first);
        f.server()->launchService(new ImageToolkitService);
        sequences = new FolderSequenceService;
        f.server()->launchService(sequences);
        f.server()->initPreviewCache(String((f.home / "previews").c_str()), "PreviewDatabase.tyc");
    }

    std::string folder(const std::string& name)
    {
        std::string path = f.media / name;
        std::filesystem::create_directories(path);
        return path;
    }
    static std::string sequencePath(const std::string& folder) { return folder + "/(* IMAGE SEQUENCE)"; }

    // `count` frames f00.png, f01.png ... of 1 x 1 pixel, from white to black.
    static bool grayFrames(const std::string& folder, int count)
    {
        return runTool({ "convert", "-size", std::to_string(count) + "x1", "gradient:white-black", "-depth", "8",
            "-crop", "1x1", "+repage", folder + "/f%02d.png" });
    }
    static bool image(const std::string& path, const std::string& size)
    {
        return runTool({ "convert", "-size", size, "xc:red", path });
    }

    // A media of the sequence loaded on the calling thread, away from the workers, so that a
    // test alone drives it. The service deletes it at its end.
    FolderSequenceMedia* loadHere(const std::string& folder)
    {
        auto* media = static_cast<FolderSequenceMedia*>(sequences->allocMediaForURL(String(sequencePath(folder).c_str())));
        media->url = String(sequencePath(folder).c_str());
        media->load(false, false);
        return media;
    }

    FreeImageServerFixture f;
    FolderSequenceService* sequences { nullptr };
};

inline uint32_t firstPixel(Canvas* canvas)
{
    uint32_t pixel = canvas->lockPixels(true)[0];
    canvas->unlockPixels();
    return pixel;
}

} // namespace orvel
