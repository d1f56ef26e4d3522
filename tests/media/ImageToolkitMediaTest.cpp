/*
 * Loads real files through an image service registered with a media server and checks the pixels,
 * previews, cached thumbnails, metadata and failures that result. The files are made on the spot
 * with convert, exiftool, Ghostscript or plain text. In load, the first argument asks for a
 * preview only and the second says that the main-thread worker is calling; a result of 1 passes
 * the media on to that worker, 0 means that the load is settled, be it as a failure. Grabbed
 * canvases and previews carry a reference that the test must release, whereas the fixture releases
 * the media.
 */
#include "support/TestPrerequisite.h"
#include "Eventually.h"
#include "FreeImageTestSupport.h"
#include "MediaLoadTestSupport.h"
#include "MediaTestSupport.h"

#include "media/AppIntrospect.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/ThreadedMediaService.h"
#include "media/formats/ImageTagNames.h"
#include "media/formats/ImageToolkitMedia.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"
#include "platform/linux/PostScriptRenderer.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <map>

using namespace orvel;

namespace {

// True for exit status 0 alone. The command goes through the shell, so paths are split at spaces,
// and arguments with characters such as < or # need their own quotes.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool haveExiftool() { return run("exiftool -ver"); }

// The entries of one kind by id, the value last seen for each.
std::map<int, const PreviewMetadata*> entriesOf(const std::vector<PreviewMetadata>& entries, int type)
{
    // The map points into the caller's vector, so it is valid only while that vector lives and is
    // not changed.
    std::map<int, const PreviewMetadata*> found;
    for (const PreviewMetadata& entry : entries)
        if (entry.type == type)
            found[entry.id] = &entry;
    return found;
}

// Finds duplicates, which entriesOf hides by keeping one entry per id.
int countOf(const std::vector<PreviewMetadata>& entries, int type, int id)
{
    int count = 0;
    for (const PreviewMetadata& entry : entries)
        count += entry.type == type && entry.id == id;
    return count;
}

class ImageToolkitMediaTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ImageTagNames::init();
        XMPManager::init();
    }

    void SetUp() override
    {
        // The environment and the names come before the service and the cache are created, so that
        // what they store by these settings stays in this test's folder.
        setenv("HOME", folder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        service = new ImageToolkitService;
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { service });
        MediaServer::server()->initPreviewCache(String(folder.path().c_str()), String("PreviewDatabase.tyc"));
    }

    void TearDown() override
    {
        // Media go back through the service while the server still exists; the reset must come
        // after this loop.
        for (ImageToolkitMedia* media : made)
            service->releaseMedia(media);
        server.reset();
    }

    std::string image(const std::string& name, const std::string& convertArguments)
    {
        std::string path = folder / name;
        EXPECT_TRUE(run("convert " + convertArguments + " " + path)) << convertArguments;
        return path;
    }

    // Records the media for release in TearDown, so a test must not release it itself. A null
    // media fails the test but is not recorded. The file need not exist: some tests ask for a
    // media on a path that was never written.
    ImageToolkitMedia* mediaFor(const std::string& path, int flags = 0)
    {
        auto* media = static_cast<ImageToolkitMedia*>(service->initMedia(String(path.c_str()), flags));
        EXPECT_NE(media, nullptr) << path;
        if (media)
            made.push_back(media);
        return media;
    }

    static MediaPreviewCache* cache() { return MediaServer::server()->previewCache(); }

    // The first member is destroyed last, so the files outlive whatever else the fixture holds.
    TemporaryFolder folder;
    ImageToolkitService* service { nullptr };
    std::unique_ptr<MediaServerFixture> server;
    std::vector<ImageToolkitMedia*> made;
};

TEST_F(ImageToolkitMediaTest, FullLoadMakesPreviewAndKeepsTheImage)
{
    ImageToolkitMedia* media = mediaFor(image("small.png", "-size 100x50 xc:'#ff0000'"));
    ASSERT_EQ(media->load(false, false), 0);
    EXPECT_EQ(media->loadState, MediaLoaded);
    EXPECT_EQ(media->approximativeMemUsage(), 1);

    MediaPreview* preview = media->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->mediaType, MediaTypeImage);
    EXPECT_EQ(preview->videoCodec.asCString(), "PNG");
    EXPECT_EQ(preview->width, 100);
    EXPECT_EQ(preview->height, 50);
    EXPECT_EQ(preview->pictureWidth, 100);
    EXPECT_EQ(preview->pictureHeight, 50);
    ASSERT_NE(preview->canvas, nullptr);
    // The preview canvas is a fixed 128 x 128 square; pictureWidth and pictureHeight tell which
    // part of it is picture. A 100 x 50 image already fits and is not enlarged.
    EXPECT_EQ(preview->canvas->width(), 128);
    EXPECT_EQ(preview->canvas->height(), 128);
    // The picture unscaled in the top-left corner, transparent around it.
    uint32_t* pixels = preview->canvas->lockPixels(true);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    // The row stride is 128, not 100. Row 49, column 99 is the picture's last pixel; the next two
    // checks look just right of it and just below the picture.
    EXPECT_EQ(pixels[49 * 128 + 99], 0xFFFF0000u);
    EXPECT_EQ(pixels[49 * 128 + 100], 0u);
    EXPECT_EQ(pixels[50 * 128], 0u);
    preview->canvas->unlockPixels();
    preview->release();

    Canvas* full = media->grabCanvas();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->width(), 100);
    EXPECT_EQ(full->height(), 50);
    full->release();
    // 100 x 50 is far below the size from which a high-resolution thumbnail is stored.
    EXPECT_EQ(cache()->findHighResThumbail(media->url), nullptr);

    MediaPlayer* player = media->generatePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isReady());
    player->release();
    // The comparison is by address: the released player was kept, and the second call hands out
    // the same object.
    EXPECT_EQ(media->generatePlayer(), player) << "the parked player is reused";
    player->release();

    String action = ImageToolkitService::journalActionName(0);
    String info;
    EXPECT_TRUE(AppIntrospect::actionDidFinish(action, info)) << "the journal action is closed after the load";

    media->purge();
    EXPECT_EQ(media->grabCanvas(), nullptr);
    EXPECT_FALSE(media->hasPreview());
    // A purge drops the image and the preview but not the state, so MediaLoaded alone does not
    // promise that grabCanvas gives a canvas.
    EXPECT_EQ(media->loadState, MediaLoaded);
}

TEST_F(ImageToolkitMediaTest, EveryTakenFormatDecodes)
{
    // The codec is mostly the extension in capitals, so the same format reads "JPG" or "JPEG" by
    // its file name; .ppm is the exception with "PNM". The capital A.PNG shows that the case of
    // the extension does not matter.
    struct Case {
        const char* name;
        const char* codec;
    } cases[] = {
        { "a.jpg", "JPG" }, { "a.jpeg", "JPEG" }, { "a.tif", "TIF" }, { "a.tiff", "TIFF" }, { "a.gif", "GIF" },
        { "a.bmp", "BMP" }, { "a.ppm", "PNM" }, { "a.hdr", "HDR" }, { "A.PNG", "PNG" },
    };
    for (const Case& c : cases) {
        ImageToolkitMedia* media = mediaFor(image(c.name, "-size 40x20 xc:'#808080'"));
        ASSERT_EQ(media->load(false, false), 0) << c.name << ": " << media->loadError().asCString();
        Canvas* full = media->grabCanvas();
        ASSERT_NE(full, nullptr) << c.name;
        EXPECT_EQ(full->width(), 40) << c.name;
        EXPECT_EQ(full->height(), 20) << c.name;
        // Row 10, column 20 of a canvas 40 wide: the centre, away from any edge effects. The value
        // is copied out before the unlock.
        uint32_t pixel = full->lockPixels(true)[10 * 40 + 20];
        full->unlockPixels();
        EXPECT_EQ(pixel >> 24, 0xFFu) << c.name;
        // High dynamic range is tone-mapped: its grey comes out in its own brightness.
        if (std::string(c.codec) != "HDR") {
            EXPECT_NEAR(int((pixel >> 16) & 0xFF), 128, 40) << c.name;
        }
        full->release();
        MediaPreview* preview = media->grabPreview();
        EXPECT_EQ(preview->videoCodec.asCString(), c.codec) << c.name;
        preview->release();
    }
}

TEST_F(ImageToolkitMediaTest, PreviewOnlyLoadKeepsNoImage)
{
    ImageToolkitMedia* media = mediaFor(image("tiny.gif", "-size 40x30 xc:blue"));
    ASSERT_EQ(media->load(true, false), 0);
    EXPECT_EQ(media->loadState, MediaPreviewOnlyLoaded);
    EXPECT_TRUE(media->hasPreview());
    // There is a preview but no image, and this is why the player made below is not ready.
    EXPECT_EQ(media->grabCanvas(), nullptr);
    MediaPlayer* player = media->generatePlayer();
    EXPECT_FALSE(player->isReady());
    player->release();
}

TEST_F(ImageToolkitMediaTest, PreviewOnlyLoadsGiveTheirDecodedPixelsBackAtOnce)
{
    // A million pixels decode whole, 4 MB each. Deletion held back stands for a pool that
    // sweeps later than an import decodes: what a load keeps is then plain to see.
    std::string path = image("square.png", "-size 1000x1000 plasma:");
    std::vector<ImageToolkitMedia*> loaded;
    for (int i = 0; i < 6; ++i)
        loaded.push_back(mediaFor(path));
    Object::stopDeletePoolExecution(true);
    // Measured after the six media exist, so that the difference holds what the loads keep and not
    // the media themselves.
    size_t before = mallinfo2().uordblks;
    for (ImageToolkitMedia* media : loaded)
        ASSERT_EQ(media->load(true, false), 0);
    // The sizes are unsigned. Taking the smaller of the two figures makes a heap that shrank count
    // as no growth instead of wrapping round to a huge number.
    size_t grown = mallinfo2().uordblks - std::min(before, size_t(mallinfo2().uordblks));
    // Deletion resumes before the checks, so that a failing one does not leave it stopped for
    // later tests.
    Object::stopDeletePoolExecution(false);
    for (ImageToolkitMedia* media : loaded) {
        EXPECT_EQ(media->loadState, MediaPreviewOnlyLoaded);
        EXPECT_TRUE(media->hasPreview());
    }
    // Six previews and their records; six decodes would be 24 MB.
    EXPECT_LT(grown, size_t(8) << 20);
}

TEST_F(ImageToolkitMediaTest, LargeImagesAlsoGetTheHighResolutionThumbnail)
{
    // The area decides, not the longer side: 1024 x 1024 and 2000 x 500 get no thumbnail, one more
    // column or 2000 x 600 does. Picture sides are cut to whole pixels: 1024 * 128 / 1025 is 127.9
    // and gives 127, and 127 * 128 / 300 is 54.2 and gives 54.
    struct Case {
        const char* size;
        bool highRes;
        int pictureWidth, pictureHeight;
    } cases[] = {
        { "1024x1024", false, 128, 128 },
        { "1025x1024", true, 128, 127 },
        { "2000x500", false, 128, 32 },
        { "2000x600", true, 128, 38 },
        { "127x300", false, 54, 128 },
    };
    for (const Case& c : cases) {
        ImageToolkitMedia* media = mediaFor(image(std::string(c.size) + ".png", std::string("-size ") + c.size + " xc:green"));
        ASSERT_EQ(media->load(true, false), 0) << c.size;
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->pictureWidth, c.pictureWidth) << c.size;
        EXPECT_EQ(preview->pictureHeight, c.pictureHeight) << c.size;
        preview->release();
        // The cache returns a reference of its own for the caller, released below, or null when
        // nothing was stored for this address.
        Canvas* highRes = cache()->findHighResThumbail(media->url);
        EXPECT_EQ(highRes != nullptr, c.highRes) << c.size;
        if (highRes) {
            EXPECT_EQ(std::max(highRes->width(), highRes->height()), 256) << c.size;
            highRes->release();
        }
    }
}

// A preview-only load decodes a large photograph only at its thumbnail's size: the records and
// pictures must be those of a full load, for every orientation of the frame.
TEST_F(ImageToolkitMediaTest, PreviewOnlyLoadsOfLargePhotographsMakeTheFullLoadsPreviews)
{
    // Four flat colours put every difference of scaling at the two seams, and a picture that is
    // turned or mirrored would miss by whole quadrants.
    const char* quadrants = "\\( xc:red xc:lime +append \\) \\( xc:blue xc:white +append \\) -append";
    // The quadrants' size: the pictures are twice as large, the last one below the thumbnail's threshold.
    for (const char* size : { "600x450", "451x700", "1000x250" }) {
        SCOPED_TRACE(size);
        std::string options = std::string("-size ") + size + " " + quadrants + " -quality 92";
        std::string path = image(std::string("full-") + size + ".jpg", options);
        std::string copy = folder / (std::string("preview-") + size + ".jpg");
        // Cached thumbnails are found by address. A copy under another name keeps the preview-only
        // load from being compared with the thumbnail that the full load stored.
        std::filesystem::copy_file(path, copy);
        ImageToolkitMedia* full = mediaFor(path);
        ImageToolkitMedia* previewOnly = mediaFor(copy);
        ASSERT_EQ(full->load(false, false), 0);
        ASSERT_EQ(previewOnly->load(true, false), 0);
        EXPECT_EQ(previewOnly->grabCanvas(), nullptr);

        MediaPreview* expected = full->grabPreview();
        MediaPreview* got = previewOnly->grabPreview();
        ASSERT_TRUE(expected && got);
        EXPECT_EQ(got->width, expected->width);
        EXPECT_EQ(got->height, expected->height);
        EXPECT_EQ(got->pictureWidth, expected->pictureWidth);
        EXPECT_EQ(got->pictureHeight, expected->pictureHeight);
        // Compares two canvases by the mean difference over all four channels. Sizes are checked
        // first, because the loop uses the left canvas's pixel count for both.
        auto expectSamePicture = [](Canvas* a, Canvas* b) {
            ASSERT_EQ(a->width(), b->width());
            ASSERT_EQ(a->height(), b->height());
            const uint32_t* left = a->lockPixels(true);
            const uint32_t* right = b->lockPixels(true);
            int64_t difference = 0, count = int64_t(a->width()) * a->height();
            for (int64_t i = 0; i < count; ++i)
                for (int shift : { 0, 8, 16, 24 })
                    difference += std::abs(int(left[i] >> shift & 0xFF) - int(right[i] >> shift & 0xFF));
            a->unlockPixels();
            b->unlockPixels();
            // Resampled along another path: only the edges between quadrants may differ.
            EXPECT_LT(double(difference) / double(count * 4), 3.0);
        };
        expectSamePicture(expected->canvas, got->canvas);
        Canvas* expectedHighRes = cache()->findHighResThumbail(full->url);
        Canvas* gotHighRes = cache()->findHighResThumbail(previewOnly->url);
        // Both loads must also agree on whether there is a thumbnail. The last size makes a 2000 x
        // 500 picture, a million pixels, for which neither stores one.
        EXPECT_EQ(gotHighRes != nullptr, expectedHighRes != nullptr);
        if (expectedHighRes && gotHighRes)
            expectSamePicture(expectedHighRes, gotHighRes);
        for (Canvas* canvas : { expectedHighRes, gotHighRes })
            if (canvas)
                canvas->release();
        expected->release();
        got->release();
    }
}

TEST_F(ImageToolkitMediaTest, StoredHighResolutionThumbnailStandsInUntilTheLoad)
{
    std::string path = image("large.png", "-size 1200x1000 xc:orange");
    // 1.2 million pixels are enough for a stored thumbnail, which this first media leaves in the
    // cache for the second one on the same path.
    ASSERT_EQ(mediaFor(path)->load(true, false), 0);

    ImageToolkitMedia* media = mediaFor(path);
    // True when the cache had a thumbnail to offer; the media then keeps it until a full load
    // makes it needless.
    ASSERT_TRUE(media->loadThumbnail());
    Canvas* stored = media->highResThumbnail();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->width(), 256);
    stored->release();
    EXPECT_FALSE(media->loadThumbnail()) << "it is looked up once";

    ASSERT_EQ(media->load(false, false), 0);
    // After the load the media no longer offers the thumbnail, so a reader that gets null here
    // must turn to the image.
    EXPECT_EQ(media->highResThumbnail(), nullptr) << "the loaded image replaces it";
    EXPECT_FALSE(media->loadThumbnail()) << "a loaded media needs none";
}

TEST_F(ImageToolkitMediaTest, HugeImagesAreDrawnSmaller)
{
    // The expected sizes are the sides times 0.9, as often as it takes to bring the area to 100
    // million pixels. 20000 x 10000 needs four steps: 20000 * 0.6561 is 13122 and the height 6561.
    // Exactly 100 million is kept, and one more column costs a whole step: 10001 becomes 9001. A
    // side of 1 stays 1 while the other takes seven steps, to 95659380.
    struct Case {
        int64_t width, height;
        int cappedWidth, cappedHeight;
    } cases[] = {
        { 20000, 10000, 13122, 6561 },
        { 10000, 10000, 10000, 10000 },
        { 10001, 10000, 9001, 9000 },
        { 1, 200000000, 1, 95659380 },
        { 640, 480, 640, 480 },
    };
    for (const Case& c : cases) {
        int width, height;
        ImageToolkitMedia::cappedSize(c.width, c.height, width, height);
        EXPECT_EQ(width, c.cappedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.cappedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(ImageToolkitMediaTest, DamagedFilesFailWithAReasonAndNeverACrash)
{
    // The plasma pattern compresses badly, which makes the file long enough for the cut at 20000
    // bytes further down to remove part of the picture. A flat colour would fit in less.
    std::string good = image("good.jpg", "-size 640x480 plasma:fractal -seed 7");
    std::string goodPNG = image("good.png", "-size 64x64 xc:red");
    // Writes the first bytes of a file under a new name. The streams are binary, and substr stops
    // at the end if the source is shorter than asked.
    auto truncated = [&](const std::string& source, const std::string& name, size_t bytes) {
        std::string path = folder / name;
        std::ifstream in(source, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        writeText(path, content.substr(0, bytes));
        return path;
    };
    // Each entry fails at another point: in the pixel data, in the header, on content that is no
    // picture, on an empty file, in Ghostscript, and on a path where no file was ever written.
    const std::string files[] = {
        truncated(goodPNG, "truncated.png", 100),
        truncated(good, "header-only.jpeg", 200),
        [&] { writeText(folder / "text.jpg", "not a picture at all"); return folder / "text.jpg"; }(),
        [&] { writeText(folder / "empty.png", ""); return folder / "empty.png"; }(),
        [&] { writeText(folder / "logo.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnot postscript\n"); return folder / "logo.eps"; }(),
        folder / "vanished.tif",
    };
    for (const std::string& path : files) {
        ImageToolkitMedia* media = mediaFor(path);
        // A background worker hands the media to the main-thread worker, which gives up.
        EXPECT_EQ(media->load(false, false), 1) << path;
        EXPECT_EQ(media->loadState, MediaNotLoaded) << path;
        // The result 0 says that no other worker has to try, not that the load worked; loadState
        // tells the two apart.
        EXPECT_EQ(media->load(false, true), 0) << path;
        EXPECT_EQ(media->loadState, MediaLoadFailed) << path;
        EXPECT_FALSE(media->loadError().isEmpty()) << path;
        EXPECT_EQ(media->grabCanvas(), nullptr) << path;
        MediaPreview* preview = media->grabPreview();
        // A failed media still has a preview, one of unknown type, so a caller can show something
        // in the picture's place.
        ASSERT_NE(preview, nullptr) << path;
        EXPECT_EQ(preview->mediaType, MediaTypeUnknown) << "the error preview for " << path;
        preview->release();
        String info;
        EXPECT_TRUE(AppIntrospect::actionDidFinish(ImageToolkitService::journalActionName(0), info)) << path;
    }
    EXPECT_NE(mediaFor(good)->load(false, false), 1) << "the intact original loads";
    ImageToolkitMedia* vanished = mediaFor(folder / "vanished.tif");
    vanished->load(false, true);
    // For a file that cannot be opened, the reason carries the system's own error text.
    EXPECT_EQ(vanished->loadError().asCString(), std::string("the file cannot be opened: No such file or directory"));
    // A JPEG cut short shows the part that decodes, as other viewers do.
    ImageToolkitMedia* cut = mediaFor(truncated(good, "truncated.jpg", 20000));
    EXPECT_EQ(cut->load(false, false), 0);
    EXPECT_EQ(cut->loadState, MediaLoaded);
    Canvas* part = cut->grabCanvas();
    ASSERT_NE(part, nullptr);
    // The size comes from the JPEG header, which the cut left whole, so the canvas has its full
    // dimensions although the data ends early.
    EXPECT_EQ(part->width(), 640);
    EXPECT_EQ(part->height(), 480);
    part->release();
}

TEST_F(ImageToolkitMediaTest, WorkersLoadTheNewestRequestFirstAndRetryFailuresOnTheMainThread)
{
    // A static shared by all tests in the process; the old value is put back at the end.
    int level = ThreadedMediaService::maxMulticoreLev;
    ThreadedMediaService::maxMulticoreLev = 0; // every media goes to the first worker
    FreshPreviews fresh;
    cache()->registerListener(&fresh);
    std::vector<std::string> paths;
    for (const char* name : { "first.png", "second.png", "third.png" })
        paths.push_back(image(name, "-size 16x16 xc:red"));
    std::string gatePath = folder / "gate.png";
    // The worker that opens the pipe is stuck until somebody writes to it. Meanwhile the other
    // requests pile up, and their order can be observed.
    auto gate = std::make_unique<PipeGate>(gatePath);
    ASSERT_TRUE(gate->made());

    Media* blocking = MediaServer::server()->getMedia(String(gatePath.c_str()), 0);
    ASSERT_NE(blocking, nullptr);
    String info;
    String action = ImageToolkitService::journalActionName(0);
    // Waits until the worker's journal entry is open, which means it is busy with the pipe.
    // Requests made earlier might be loaded one by one as they arrive.
    ASSERT_TRUE(eventually([&] { return !AppIntrospect::actionDidFinish(action, info); }));
    // The open entry carries the path of the file being loaded.
    EXPECT_EQ(info, gatePath.c_str());
    std::vector<Media*> queued;
    for (const std::string& path : paths) {
        queued.push_back(MediaServer::server()->getMedia(String(path.c_str()), 0));
        // Spaces the requests apart, so that which one is newest is beyond doubt.
        Thread::sleep(0.01);
    }
    // Each open of the pipe waits for a writer; the load gives no pixels once let through.
    EXPECT_TRUE(eventually([&] {
        gate->open();
        for (Media* media : queued)
            if (media->loadState != MediaLoaded)
                return false;
        return true;
    }));
    std::vector<std::string> order;
    ASSERT_TRUE(eventually([&] {
        // The list is rebuilt from what was heard so far at each poll; without the clear, earlier
        // rounds would be counted again.
        order.clear();
        for (auto& heard : fresh.heard())
            if (heard.hasMetadata)
                order.push_back(heard.url);
        return order.size() == 3;
    }));
    // Last asked, first loaded. The announcements with metadata are taken as the sign of a
    // finished load.
    EXPECT_EQ(order, (std::vector<std::string> { paths[2], paths[1], paths[0] }));

    // No pixels on a pooled worker: the main-thread worker tries once more, and records the failure.
    EXPECT_NE(blocking->loadState, MediaLoadFailed);
    gate.reset();
    // The name must stop being a pipe before the write: opening a pipe for writing waits until
    // there is a reader, and the test would hang. The plain file then gives the last attempt
    // something to read at once, and to reject.
    std::remove(gatePath.c_str());
    writeText(gatePath, "not an image");
    EXPECT_TRUE(eventually([&] {
        // The retry runs inside this call, on the test's thread, so the loop has to keep calling
        // it; merely waiting would change nothing.
        service->mainThreadSpendTime();
        return blocking->loadState == MediaLoadFailed;
    }));
    MediaPreview* error = blocking->grabPreview();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->mediaType, MediaTypeImage);
    error->release();
    // The pooled worker's journal entry closes once its last attempt returns, which may come
    // after the main-thread worker recorded the failure.
    EXPECT_TRUE(eventually([&] { return AppIntrospect::actionDidFinish(action, info); }));

    for (Media* media : queued)
        media->release();
    blocking->release();
    // The listener is a local of this test and must leave the cache's list before it goes out of
    // scope.
    fresh.removeFromAllBroadcasters();
    ThreadedMediaService::maxMulticoreLev = level;
}

// Ghostscript draws the page in its safe mode; a page that never ends is given up.
TEST_F(ImageToolkitMediaTest, PostScriptPagesAreDrawnByGhostscript)
{
    std::string eps = folder / "badge.eps";
    // A red page with its lower left quarter blue, so that a page drawn upside down or shifted
    // shows in the colours.
    writeText(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n1 0 0 setrgbcolor 0 0 100 50 rectfill\n"
                   "0 0 1 setrgbcolor 0 0 50 25 rectfill showpage\n");
    ImageToolkitMedia* media = mediaFor(eps);
    ASSERT_EQ(media->load(false, true), 0);
    ASSERT_EQ(media->loadState, MediaLoaded) << media->loadError().asCString();
    Canvas* page = media->grabCanvas();
    ASSERT_NE(page, nullptr);
    // One pixel per PostScript point: the bounding box 0 0 100 50 becomes 100 x 50.
    EXPECT_EQ(page->width(), 100);
    EXPECT_EQ(page->height(), 50);
    // readColor counts rows from the top. Row 5 lies in the red upper half, and row 45 is five
    // points above the bottom edge, inside the blue rectangle.
    Color top = page->readColor(80, 5);
    Color bottomLeft = page->readColor(10, 45);
    EXPECT_GT(top.red, 0.9f) << "PostScript's origin is the bottom left";
    EXPECT_GT(bottomLeft.blue, 0.9f);
    page->release();

    // The batch converter decodes it the same way.
    Canvas* converted = MediaServer::server()->createCanvasFromURL(String(eps.c_str()));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->width(), 100);
    converted->release();

    // A file that asks for more than its page (reading other files) is refused by the safe mode.
    std::string prying = folder / "prying.eps";
    writeText(prying, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n(/etc/passwd) (r) file pop showpage\n");
    std::string error;
    EXPECT_FALSE(PostScriptRenderer::renderToPNG(prying, folder / "prying.png", 72, error));
    std::string endless = folder / "endless.eps";
    writeText(endless, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{ } loop\n");
    // The program loops without end, so the call can return only because the renderer stops
    // waiting for it.
    EXPECT_FALSE(PostScriptRenderer::renderToPNG(endless, folder / "endless.png", 72, error, 1.0));
    EXPECT_FALSE(error.empty());
    // A page that was given up must leave no output file which a later step could take for a
    // picture.
    EXPECT_FALSE(std::filesystem::exists(folder / "endless.png"));
}

// A PDF's first page takes the same road, cropped to its page: a two-page document shows its
// first page only.
TEST_F(ImageToolkitMediaTest, PDFPagesAreDrawnByGhostscript)
{
    std::string pdf = folder / "report.pdf";
    // Ghostscript mends the missing cross-reference table, as viewers do.
    writeText(pdf, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                   "2 0 obj << /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >> endobj\n"
                   "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 4 0 R >> endobj\n"
                   "4 0 obj << /Length 48 >> stream\n1 0 0 rg 0 0 100 50 re f 0 0 1 rg 0 0 50 25 re f\nendstream endobj\n"
                   "5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >> endobj\n"
                   "trailer << /Root 1 0 R >>\n%%EOF\n");
    ImageToolkitMedia* media = mediaFor(pdf);
    ASSERT_EQ(media->load(false, true), 0);
    ASSERT_EQ(media->loadState, MediaLoaded) << media->loadError().asCString();
    Canvas* page = media->grabCanvas();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 100);
    EXPECT_EQ(page->height(), 50);
    EXPECT_GT(page->readColor(80, 5).red, 0.9f);
    EXPECT_GT(page->readColor(10, 45).blue, 0.9f);
    page->release();

    // A file named .pdf that holds no document fails with a reason.
    std::string fake = folder / "fake.pdf";
    writeText(fake, "not a document\n");
    ImageToolkitMedia* failing = mediaFor(fake);
    failing->load(false, true);
    // The extension chose the road through Ghostscript, and the content decides whether it
    // succeeds; the load ends in the failed state with an error text.
    EXPECT_EQ(failing->loadState, MediaLoadFailed);
    EXPECT_FALSE(failing->loadError().isEmpty());
}

// Black text on a page that paints no background, as Ghostscript and most writers make
// documents: the page is white where nothing is drawn, in the image and in its preview.
TEST_F(ImageToolkitMediaTest, DocumentPagesAreDrawnOnWhite)
{
    // One drawing serves both formats: black text starting 10 points from the left and 20 from the
    // bottom, with no fill beneath it.
    const char* text = "/Helvetica findfont 12 scalefont setfont 0 setgray 10 20 moveto (Page) show showpage";
    std::string pdf = folder / "letter.pdf";
    // The program is in single quotes because its angle brackets would be redirections to the
    // shell. The page size is set to 100 x 50 to match the bounding box of the EPS.
    ASSERT_TRUE(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=" + pdf
        + " -c '<</PageSize [100 50]>> setpagedevice " + text + "'"));
    std::string eps = folder / "letter.eps";
    writeText(eps, std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n") + text + "\n");
    for (const std::string& path : { pdf, eps }) {
        ImageToolkitMedia* media = mediaFor(path);
        // Called as a background worker, which shows that document pages do not have to wait for
        // the main thread.
        ASSERT_EQ(media->load(false, false), 0) << path;
        ASSERT_EQ(media->loadState, MediaLoaded) << path << ": " << media->loadError().asCString();
        Canvas* page = media->grabCanvas();
        ASSERT_NE(page, nullptr) << path;
        ASSERT_EQ(page->width(), 100) << path;
        uint32_t* pixels = page->lockPixels(true);
        // Row 2, column 90 is near the top right corner, clear of the text. Opaque white is asked
        // for: a transparent pixel would be 0 in its alpha and fail.
        EXPECT_EQ(pixels[2 * 100 + 90], 0xFFFFFFFFu) << path << ": the paper";
        bool inked = false;
        // Looks at the lowest byte, the blue channel. White paper has 0xFF there and black ink
        // nearly 0, so one dark pixel proves that the text was drawn and the page is not just
        // blank.
        for (int i = 0; i < 100 * 50; ++i)
            inked = inked || (pixels[i] & 0xFF) < 0x40;
        EXPECT_TRUE(inked) << path << ": the text";
        page->unlockPixels();
        page->release();

        MediaPreview* preview = media->grabPreview();
        ASSERT_TRUE(preview && preview->canvas) << path;
        uint32_t* previewPixels = preview->canvas->lockPixels(true);
        // The page fits the 128 x 128 preview unscaled, so the same point is found at the same row
        // and column, with a stride of 128.
        EXPECT_EQ(previewPixels[2 * 128 + 90], 0xFFFFFFFFu) << path << ": the preview's paper";
        preview->canvas->unlockPixels();
        preview->release();
    }
}

TEST_F(ImageToolkitMediaTest, QuickPreviewFromTheEmbeddedThumbnail)
{
    REQUIRE_PREREQUISITE(haveExiftool(), "exiftool");
    // Green thumbnail, blue photograph: the colour alone tells whether the canvas came from the
    // embedded picture or from decoding the whole file.
    std::string thumbnail = image("thumb.jpg", "-size 160x120 xc:'#00ff00'");
    std::string withThumbnail = image("photo.jpeg", "-size 800x600 xc:'#0000ff'");
    // The quotes keep the shell from reading <= as a redirection; exiftool takes it to mean that
    // the value is the content of the named file.
    ASSERT_TRUE(run("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumbnail + "' " + withThumbnail));
    std::string jpg = folder / "photo.jpg";
    ASSERT_TRUE(run("cp " + withThumbnail + " " + jpg));
    std::string plain = image("plain.png", "-size 50x50 xc:red");
    std::string eps = folder / "logo.eps";
    writeText(eps, "%!PS-Adobe-3.0 EPSF-3.0\n");
    // Only the thumbnail Photoshop keeps in the image resources.
    std::string photoshopJPG = image("resources.jpg", "-size 800x600 xc:'#0000ff'");
    std::string photoshopTIFF = image("resources.tif", "-size 800x600 xc:'#0000ff'");
    for (const std::string& path : { photoshopJPG, photoshopTIFF })
        ASSERT_TRUE(run("exiftool -q -overwrite_original '-PhotoshopThumbnail<=" + thumbnail + "' " + path));

    // Two flags because there are three answers. The PNG was examined and has no thumbnail, so
    // absent is true; for the EPS there is neither a canvas nor that verdict, and absent stays
    // false.
    struct Case {
        std::string path;
        bool found;
        bool absent;
    } cases[] = { { withThumbnail, true, false }, { jpg, true, false }, { plain, false, true }, { eps, false, false },
        { photoshopJPG, true, false }, { photoshopTIFF, true, false } };
    for (const Case& c : cases) {
        ImageToolkitMedia* media = mediaFor(c.path);
        media->tryExtractFileThumbnail();
        bool absent = false;
        Canvas* canvas = media->grabFileThumbnail(absent);
        ASSERT_EQ(canvas != nullptr, c.found) << c.path;
        if (canvas) {
            EXPECT_LE(std::max(canvas->width(), canvas->height()), 128) << c.path;
            // The 160 x 120 thumbnail must keep its proportion of 4 to 3 when it is made to fit
            // 128. At 128 x 96, both products are 384.
            EXPECT_EQ(canvas->width() * 3, canvas->height() * 4) << c.path;
            uint32_t centre = canvas->lockPixels(true)[canvas->height() / 2 * canvas->width() + canvas->width() / 2];
            canvas->unlockPixels();
            EXPECT_GT((centre >> 8) & 0xFF, 200u) << "the green thumbnail, not the blue image: " << c.path;
            canvas->release();
        } else {
            EXPECT_EQ(absent, c.absent) << c.path;
        }
        // Only one attempt is ever made.
        media->freeFileThumbnail();
        // Freeing the thumbnail does not reopen the search: the second attempt must leave the
        // media without a canvas even where the file has a thumbnail.
        media->tryExtractFileThumbnail();
        EXPECT_EQ(media->grabFileThumbnail(absent), nullptr) << c.path;
    }
}

TEST_F(ImageToolkitMediaTest, PropertiesOfATaggedPhotograph)
{
    REQUIRE_PREREQUISITE(haveExiftool(), "exiftool");
    std::string photo = image("tagged.jpg", "-size 300x200 gradient:red-blue");
    // A # after a tag name makes exiftool store the raw number instead of looking the value up as
    // text. The two keywords become two datasets in the file, and the values are chosen so that
    // most need a conversion to be readable.
    ASSERT_TRUE(run("exiftool -q -overwrite_original -Orientation#=6 -Make=Canon -Model='EOS 5D' -ExposureTime=0.004"
                    " -FNumber=2.8 -ISO=100 -EXIF:Flash#=24 -ExifVersion=0221 -DateTimeOriginal='2024:05:06 07:08:09'"
                    " -GPSVersionID=2.2.0.0 -GPSLatitude=48.8566 -GPSLatitudeRef=N -GPSLongitude=2.3522"
                    " -GPSLongitudeRef=E -IPTC:Headline='Big news' -IPTC:Keywords=one -IPTC:Keywords=two"
                    " -XMP-dc:Title='From XMP' "
        + photo));

    ImageToolkitMedia* media = mediaFor(photo);
    auto* canvas = new Canvas;
    canvas->retain();
    std::vector<PreviewMetadata> entries;
    // Passing a list collects the metadata along with the pixels. The canvas is the test's own, so
    // it is released below whatever the load did.
    ImageToolkitMedia::loadImage(media, media->url, canvas, false, -1, &entries);
    // Stored as taken: the orientation is the display's to apply.
    EXPECT_EQ(canvas->width(), 300);
    EXPECT_EQ(canvas->height(), 200);
    canvas->release();

    auto exif = entriesOf(entries, PreviewMetadata_EXIF);
    struct Expected {
        int id;
        const char* name;
        const char* value;
    } expected[] = {
        { 274, "Orientation of image", "right side, top" },
        { 271, "Image input equipment manufacturer", "Canon" },
        { 272, "Image input equipment model", "EOS 5D" },
        { 33434, "Exposure time", "1/250 sec" },
        { 33437, "F number", "F2.8" },
        { 34855, "ISO speed rating", "100" },
        { 37385, "Flash", "Flash did not fire, auto mode" },
        { 36864, "Exif version", "2.2.1" },
        { 36867, "Date and time of original data generation", "2024:05:06 07:08:09" },
    };
    for (const Expected& e : expected) {
        ASSERT_TRUE(exif.count(e.id)) << e.id;
        EXPECT_EQ(exif[e.id]->name.asCString(), e.name);
        EXPECT_EQ(exif[e.id]->value.asCString(), e.value);
    }
    // Orientation is offered both in the TIFF block and at the top level of the properties, yet it
    // must become a single entry. The map above could not show a duplicate.
    EXPECT_EQ(countOf(entries, PreviewMetadata_EXIF, 274), 1);

    auto gps = entriesOf(entries, PreviewMetadata_GPS);
    ASSERT_TRUE(gps.count(2) && gps.count(0) && gps.count(1));
    EXPECT_EQ(gps[2]->name.asCString(), "Latitude");
    // Reals that have no text of their own are shown with three decimals: 48.8566 becomes 48.857.
    EXPECT_EQ(gps[2]->value.asCString(), "48.857");
    EXPECT_EQ(gps[1]->value.asCString(), "N");
    EXPECT_EQ(gps[0]->value.asCString(), "2.2.0.0");

    auto iptc = entriesOf(entries, PreviewMetadata_IPTC);
    // IPTC ids combine record and dataset as record * 256 + dataset. Headline is 2:105, so 2 * 256
    // + 105 = 617, and Keywords is 2:25, so 537.
    ASSERT_TRUE(iptc.count(617) && iptc.count(537));
    EXPECT_EQ(iptc[617]->value.asCString(), "Big news");
    EXPECT_TRUE(iptc[617]->name.isEmpty());
    // Repeated datasets are joined with semicolons into one entry, in the order of the file.
    EXPECT_EQ(iptc[537]->value.asCString(), "one;two");

    // Searched for by its value, so the test does not depend on the kind or id that the XMP part
    // gives its entries.
    bool xmpTitle = false;
    for (const PreviewMetadata& entry : entries)
        xmpTitle |= entry.value == "From XMP";
    EXPECT_TRUE(xmpTitle) << "the file's XMP comes after the image properties";

    // A TIFF file's orientation reaches the entries too, as what is left to apply to the decoded
    // pixels (the TIFF reader has already mirrored the picture of a file tagged 6), in the text
    // the display's orientation is read from.
    ImageToolkitMedia* turned = mediaFor(image("turned.tif", "-size 30x20 xc:red -orient RightTop"));
    std::vector<PreviewMetadata> tiffEntries;
    canvas = new Canvas;
    canvas->retain();
    ImageToolkitMedia::loadImage(turned, turned->url, canvas, false, -1, &tiffEntries);
    canvas->release();
    auto tiffExif = entriesOf(tiffEntries, PreviewMetadata_EXIF);
    ASSERT_TRUE(tiffExif.count(274));
    EXPECT_EQ(tiffExif[274]->name.asCString(), "Orientation of image");
    EXPECT_EQ(tiffExif[274]->value.asCString(), std::string("right side, bottom"));
    EXPECT_EQ(countOf(tiffEntries, PreviewMetadata_EXIF, 274), 1);

    // A file without properties gives none of these.
    std::vector<PreviewMetadata> none;
    canvas = new Canvas;
    canvas->retain();
    ImageToolkitMedia* bare = mediaFor(image("bare.gif", "-size 8x8 xc:white"));
    ImageToolkitMedia::loadImage(bare, bare->url, canvas, false, -1, &none);
    canvas->release();
    EXPECT_TRUE(entriesOf(none, PreviewMetadata_EXIF).empty());
    EXPECT_TRUE(entriesOf(none, PreviewMetadata_GPS).empty());
}

// Other programs write IPTC text as UTF-8 with its declaration or as Latin-1 without one.
TEST_F(ImageToolkitMediaTest, IPTCTextReadsRightInEitherEncoding)
{
    REQUIRE_PREREQUISITE(haveExiftool(), "exiftool");
    // The first writer declares UTF-8 in the coded character set dataset; the second leaves the
    // declaration out, so the reader has to tell the encoding from the bytes.
    const char* writers[] = { "-charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8", "-charset iptc=Latin" };
    int index = 0;
    for (const char* writer : writers) {
        SCOPED_TRACE(writer);
        std::string photo = image("encoded" + std::to_string(index++) + ".jpg", "-size 40x30 xc:green");
        ASSERT_TRUE(run("exiftool -q -overwrite_original " + std::string(writer)
            + " -IPTC:Keywords=G\xC3\xA4rten -IPTC:Keywords=Alt '-IPTC:City=K\xC3\xB6ln \xE2\x82\xAC' " + photo));
        ImageToolkitMedia* media = mediaFor(photo);
        auto* canvas = new Canvas;
        canvas->retain();
        std::vector<PreviewMetadata> entries;
        ImageToolkitMedia::loadImage(media, media->url, canvas, false, -1, &entries);
        canvas->release();
        auto iptc = entriesOf(entries, PreviewMetadata_IPTC);
        ASSERT_TRUE(iptc.count(537) && iptc.count(602));
        // Both files must give the same UTF-8 text, whichever way the words were stored.
        EXPECT_EQ(iptc[537]->value.asCString(), "G\xC3\xA4rten;Alt");
        EXPECT_EQ(iptc[602]->value.asCString(), "K\xC3\xB6ln \xE2\x82\xAC");
    }
}

// Short names for the property constructors, so that the dictionaries below read like the values
// they hold.
ImagePropertyValue number(int64_t value) { return ImagePropertyValue::ofInteger(value); }
ImagePropertyValue real(double value) { return ImagePropertyValue::ofReal(value); }
ImagePropertyValue text(const char* value) { return ImagePropertyValue::ofText(value); }
ImagePropertyValue list(std::vector<ImagePropertyValue> elements) { return ImagePropertyValue::ofArray(elements); }

TEST_F(ImageToolkitMediaTest, PropertyDictionariesBecomeEntries)
{
    ImageProperties properties;
    // Ten keys, of which six become entries. The raw data, the number beyond 32 bits, the unknown
    // key and the empty value are left out without stopping the rest. A one-element list counts as
    // its element, and the text "50" is read as a number to give "50.0 mm".
    properties.exif = ImagePropertyDictionary {
        { "ExposureTime", real(0.004) },
        { "fnumber", real(2.8) }, // keys compare without case
        { "Version", list({ number(2), number(2), number(1) }) },
        { "ISOSpeedRatings", list({ number(100) }) },
        { "Gamma", real(2.2) },
        { "MakerNote", ImagePropertyValue::ofData() },
        { "PixelXDimension", number(int64_t(1) << 40) }, // beyond 32 bits: no text
        { "NotAnExifKey", number(3) },
        { "ColorSpace", ImagePropertyValue() },
        { "FocalLength", text("50") },
    };
    properties.tiff = ImagePropertyDictionary { { "Orientation", number(6) } };
    properties.orientation = number(6);
    // Version stands in the EXIF block as well, but the block decides the id: 0 here and 36864
    // there. Both lists are joined with dots.
    properties.gps = ImagePropertyDictionary {
        { "Latitude", real(48.8566) },
        { "Version", list({ number(2), number(2), number(0), number(0) }) },
        { "Altitude", real(35) },
    };
    properties.iptc = ImagePropertyDictionary {
        { "Headline", text("Big news") },
        { "Keywords", list({ text("one"), text("two") }) },
        { "ReferenceDate", text("20240506") },
    };

    // No file is written under this name, so the file can add no XMP entries to those made from
    // the dictionaries.
    ImageToolkitMedia* media = mediaFor(folder / "no-xmp.jpg");
    std::vector<PreviewMetadata> entries;
    media->processMetaData(properties, entries);

    // The order is part of the check: IPTC first, then EXIF in the order of its dictionary, the
    // orientation, and GPS last. Gamma gets its name here although exifTagToString does not know
    // tag 42240.
    struct Expected {
        int type, id;
        const char* name;
        const char* value;
    } expected[] = {
        { 1, 617, "", "Big news" },
        { 1, 537, "", "one;two" }, // repeated datasets stay separate words
        { 1, 559, "", "20240506" },
        { 0, 33434, "Exposure time", "1/250 sec" },
        { 0, 33437, "F number", "F2.8" },
        { 0, 36864, "Exif version", "2.2.1" },
        { 0, 34855, "ISO speed rating", "100" },
        { 0, 42240, "Gamma", "2.200" },
        { 0, 37386, "Lens focal length", "50.0 mm" },
        { 0, 274, "Orientation of image", "right side, top" },
        { 8, 2, "Latitude", "48.857" },
        { 8, 0, "Version", "2.2.0.0" },
        { 8, 6, "Altitude", "35" },
    };
    // Three IPTC, six EXIF, one orientation and three GPS entries make thirteen. The assertion
    // ends the test on a mismatch, since the loop would otherwise read past the expected rows.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, expected[i].type) << i;
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
        EXPECT_EQ(entries[i].name.asCString(), expected[i].name) << i;
        EXPECT_EQ(entries[i].value.asCString(), expected[i].value) << i;
    }

    // The top-level orientation stands in when the TIFF block has none, unconverted.
    ImageProperties topLevelOnly;
    topLevelOnly.orientation = number(6);
    entries.clear();
    media->processMetaData(topLevelOnly, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, 274);
    EXPECT_EQ(entries[0].name.asCString(), "Orientation of image");
    // The plain number, where the TIFF block's 6 became "right side, top" above; code that reads
    // the orientation from entries has to expect both forms.
    EXPECT_EQ(entries[0].value.asCString(), "6");
}

} // namespace
