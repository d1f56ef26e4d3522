/*
 * Puts four kinds of threads' work on one image service at once: loading and purging, drawing the
 * published canvases, grabbing previews, and decoding a file without media. Each worker keeps to
 * its own media, while the renderer goes over all of them and has to cope with images that come
 * and go. At the end each media must be loaded and hold its full-size image.
 */
#include "MediaTestSupport.h"

#include "media/MediaPreview.h"
#include "media/formats/ImageTagNames.h"
#include "media/formats/ImageToolkitMedia.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace orvel;

namespace {

// Workers load different files at once, while a render thread draws the images they publish
// and a caller decodes files without media.
TEST(ImageToolkitConcurrencyTest, LoadsOnSeveralWorkersBesideReadersOfTheirImages)
{
    TemporaryFolder folder;
    // Set before any thread starts, since setenv is not thread-safe, and before the initializers,
    // so that paths taken from the environment lie in the temporary folder.
    setenv("HOME", folder.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setApplicationNames("Quillframe", "Tessaly");
    ImageTagNames::init();
    XMPManager::init();
    const char* formats[] = { "jpg", "png", "tif", "gif" };
    for (const char* format : formats)
        ASSERT_EQ(std::system(("convert -size 300x200 gradient:red-blue " + folder / "image." + format).c_str()), 0);

    auto* service = new ImageToolkitService;
    MediaServerFixture server({ service });
    MediaServer::server()->initPreviewCache(String(folder.path().c_str()), String("PreviewDatabase.tyc"));

    constexpr int workers = 4;
    // Filled before the threads start and unchanged until they end, so they may read it without a
    // lock.
    std::vector<ImageToolkitMedia*> media;
    for (int i = 0; i < workers; ++i) {
        auto* item = static_cast<ImageToolkitMedia*>(
            service->initMedia(String((folder / "image." + formats[i]).c_str()), 0));
        ASSERT_NE(item, nullptr);
        media.push_back(item);
    }

    std::atomic<bool> loading { true };
    std::thread renderer([&] {
        while (loading) {
            for (ImageToolkitMedia* item : media) {
                // Null is a normal answer here: the media may not be loaded yet or may just have
                // been purged.
                if (Canvas* canvas = item->grabCanvas()) {
                    canvas->lockPixels(true);
                    canvas->unlockPixels();
                    canvas->release();
                }
                if (MediaPreview* preview = item->grabPreview())
                    preview->release();
            }
        }
    });
    std::thread caller([&] {
        for (int round = 0; round < 3; ++round) {
            Canvas* canvas = service->createCanvasFromURL(String((folder / "image.png").c_str()));
            ASSERT_NE(canvas, nullptr);
            canvas->release();
        }
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                media[i]->tryExtractFileThumbnail();
                EXPECT_EQ(media[i]->load(false, false), 0);
                media[i]->purge();
            }
            // One load without a purge after it, so that the final checks find an image.
            EXPECT_EQ(media[i]->load(false, false), 0);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    caller.join();
    // Cleared after the workers and the caller are done, which keeps the renderer reading all
    // through their work. It must come before the join, or the renderer would never leave its
    // loop.
    loading = false;
    renderer.join();

    for (ImageToolkitMedia* item : media) {
        EXPECT_EQ(item->loadState, MediaLoaded);
        Canvas* canvas = item->grabCanvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->width(), 300);
        canvas->release();
        service->releaseMedia(item);
    }
}

} // namespace
