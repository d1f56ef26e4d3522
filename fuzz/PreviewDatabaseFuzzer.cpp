// The preview database's shard files as a shard opens them: the main container and its side
// header, the high-resolution container and its header (four parts of the input; an empty
// header part: no header file). Every stored path is then looked up.
#include "FuzzInputFile.h"
#include "FuzzInputParts.h"
#include "FuzzObjectPool.h"

#include "core/Object.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/PreviewDB.h"
#include "render/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

class SilentCache : public MediaPreviewCache {
public:
    void previewArrived(String, MediaPreview*) override { }
    void newPreviewCached(String, MediaPreview*, std::vector<PreviewMetadata>*) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const fs::path folder = newFuzzFolder();
    if (folder.empty())
        return 0;
    auto parts = splitInput(bytes, size, 4);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path main = folder / "PreviewDatabase3.tyc";
    writePart(fs::path(PreviewDB::headerPathFor(String(main.c_str())).asCString()), parts[0], false);
    writePart(main, parts[1], true);
    String highRes = PreviewDB::highResPathFor(String(main.c_str()));
    writePart(fs::path(PreviewDB::headerPathFor(highRes).asCString()), parts[2], false);
    writePart(fs::path(highRes.asCString()), parts[3], true);
    {
        auto* cache = new SilentCache;
        PreviewDB database(String(main.c_str()));
        String url;
        for (int index = 0; index < 8 && database.getURLByIndex(index, url); ++index) {
            if (MediaPreview* record = database.findPreview(url, cache))
                record->release();
            if (Canvas* canvas = database.findHighResThumbail(url))
                canvas->release();
        }
        deleteObject(cache);
    }
    MediaServer::cleanup();
    deleteUnheldObjects();
    return 0;
}
