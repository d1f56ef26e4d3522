// The previews of a run as one whole process, for the preview benchmark's whole-process form:
//     media_PreviewProcess DATABASE_FOLDER FILE...
// opens a fresh preview database in the folder, has the media server make and store the
// preview of every file on all cores, as the catalogue's preview builder asks for them, then
// closes the database, as the program's quit does, and exits. Exit status 0 when every file
// got a preview that fits the grid's 128 x 128 and stored it, 1 when one did not, 2 on a wrong call.
// With PREVIEW_PROCESS_PHASES naming a file, the steady clock's seconds at main, once the
// server and its database are set up, once every preview is stored and once the database is
// closed go to it, for the benchmark's breakdown.
#include "FileBenchSupport.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvel;

namespace {

bool hasGridPreview(Media* item)
{
    MediaPreview* preview = item ? item->grabPreview() : nullptr;
    bool right = preview && item->loadState == MediaPreviewOnlyLoaded
        && std::max(preview->pictureWidth, preview->pictureHeight) == 128;
    if (preview)
        preview->release();
    return right;
}


void writePhases(const std::vector<double>& phases)
{
    const char* path = std::getenv("PREVIEW_PROCESS_PHASES");
    if (!path)
        return;
    std::ofstream out(path);
    out.precision(17);
    for (double phase : phases)
        out << phase << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    double started = bench::steadySeconds();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE_FOLDER FILE...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> files(argv + 2, argv + argc);
    XMPManager::init();
    MediaServer::server()->launchService(new ImageToolkitService);
    MediaServer::server()->initPreviewCache(String(argv[1]), "PreviewDatabase.tyc");
    double setUp = bench::steadySeconds();
    std::vector<Media*> media
        = bench::requestAndWait(files, MediaRequestPreviewOnly | MediaRequestFileThumbnail);
    bool allRight = true;
    for (Media* item : media) {
        allRight = hasGridPreview(item) && allRight;
        if (item)
            item->release();
    }
    double previewsStored = bench::steadySeconds();
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    bool allStored = cache && cache->previewsStored() == files.size();
    // The quit: the server's workers stop and the preview database closes, syncing its files.
    MediaServer::cleanup();
    writePhases({ started, setUp, previewsStored, bench::steadySeconds() });
    if (!allRight || !allStored)
        std::fprintf(stderr, !allRight ? "a preview is missing or wrong\n" : "a preview was not stored\n");
    // As the program leaves once its subsystems have stopped: without static destructors.
    std::fflush(nullptr);
    _exit(allRight && allStored ? 0 : 1);
}
