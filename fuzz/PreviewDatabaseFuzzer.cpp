// The preview database's shard files as a shard opens them: the main container and its side
// header, the high-resolution container and its header (four parts of the input; an empty
// header part: no header file). Every stored path is then looked up, folders of this machine
// and special files included: a lookup measures what a path names without opening it, refuses
// a plain folder under a file's name and sizes a sequence's folder only up to a bound.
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

// The media server numbers every path it is asked about; it goes now and then, so that
// millions of inputs do not fill it.
constexpr int inputsPerMediaServer = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const fs::path folder = newFuzzFolder();
    static auto* cache = new SilentCache;
    static int inputs = 0;
    if (folder.empty())
        return 0;
    auto parts = splitInput(bytes, size, 4);
    fs::path main = folder / "PreviewDatabase3.tyc";
    String highRes = PreviewDB::highResPathFor(String(main.c_str()));
    auto nameOf = [](const String& path) { return fs::path(path.asCString()).filename().string(); };
    if (!holdFolder(folder,
            { { nameOf(PreviewDB::headerPathFor(String(main.c_str()))), parts[0], false },
                { main.filename().string(), parts[1], true }, { nameOf(PreviewDB::headerPathFor(highRes)), parts[2], false },
                { nameOf(highRes), parts[3], true } }))
        return 0;
    {
        PreviewDB database(String(main.c_str()));
        String url;
        for (int index = 0; index < 8 && database.getURLByIndex(index, url); ++index) {
            if (MediaPreview* record = database.findPreview(url, cache))
                record->release();
            if (Canvas* canvas = database.findHighResThumbail(url))
                canvas->release();
        }
    }
    if (++inputs % inputsPerMediaServer == 0)
        MediaServer::cleanup();
    deleteUnheldObjects(bytes, size);
    return 0;
}
