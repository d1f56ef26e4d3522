/*
 * Checks the FreeImage media service against real image files, from the request through the
 * worker's load to the preview, the full canvas and the player. Most tests write a file, request
 * it with preview-only or full flags and wait for the media to settle in a load state, since
 * loading happens on worker threads. Announced previews are collected by the fixture and counted
 * or read per file, and the journal action of each worker tells whether a load is still running. A
 * few tests allocate a media from the service directly, which leaves the server out, and then
 * delete it themselves.
 */
#include "FreeImageTestSupport.h"
#include "MediaLoadTestSupport.h"

#include "core/Thread.h"
#include "media/AppIntrospect.h"
#include "media/FreeImageMedia.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaServiceThread.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

#include <filesystem>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvel;

namespace {

class FreeImageMediaTest : public testing::Test {
protected:
    void SetUp() override { f.start(); }

    // The caller owes one release() for the media returned, and a second request for the same file
    // owes another. A missing file still gives a media; the failure shows later in its load state.
    Media* request(const std::string& path, int flags)
    {
        Media* media = f.server()->getMedia(String(path.c_str()), flags);
        EXPECT_NE(media, nullptr) << path;
        return media;
    }
    // No worker is inside a load any more.
    bool noLoadUnderWay()
    {
        String info;
        // Each worker has a journal action of its own, so a single unfinished one settles the
        // answer. The text put into info is not used here.
        for (int index = 0; index < f.service->workerCount(); ++index)
            if (!AppIntrospect::actionDidFinish(FreeImageService::journalAction(index), info))
                return false;
        return true;
    }
    // Keeps the order in which the announcements were heard. The number of entries tells how many
    // previews were made for the file.
    std::vector<FreshPreviews::Heard> freshFor(const std::string& path)
    {
        std::vector<FreshPreviews::Heard> found;
        for (auto& heard : f.fresh.heard())
            if (heard.url == path)
                found.push_back(heard);
        return found;
    }

    FreeImageServerFixture f;
};

uint32_t pixelAt(Canvas* canvas, int x, int y)
{
    // Assumes rows without padding: in a canvas 128 wide, (0, 127) is element 127 x 128 = 16256.
    // The coordinates are not checked against the canvas.
    uint32_t pixel = canvas->lockPixels(true)[y * canvas->width() + x];
    canvas->unlockPixels();
    return pixel;
}

// Each channel of an opaque pixel within `tolerance` of the colour (JPEG is lossy).
bool isNear(uint32_t pixel, uint32_t color, int tolerance)
{
    // The four bytes are compared one by one, alpha included. With a tolerance of 8, 0xFFFA0302 is
    // near 0xFFFF0000, as its channels differ by 0, 5, 3 and 2. The casts to int let a difference
    // go below zero before abs().
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int((pixel >> shift) & 0xFF), b = int((color >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST_F(FreeImageMediaTest, PreviewsAndPropertiesOfSeveralFormatsAndShapes)
{
    // The picture size is the file's size fitted into 128 x 128 and not enlarged: 200x100 becomes
    // 128x64, 64x256 becomes 32x128, and 100x50 stays as it is. highRes tells whether a larger
    // thumbnail is expected too; the 2000x1000 files have one and the 1024x1024 file does not.
    struct Case {
        const char* name;
        const char* size;
        const char* source;
        std::vector<std::string> options;
        int pictureWidth;
        int pictureHeight;
        const char* codec;
        bool highRes;
        uint32_t color;
    };
    const std::vector<Case> cases = {
        { "small.png", "100x50", "xc:#ff0000", { "-depth", "8" }, 100, 50, "PNG", false, 0xFFFF0000 },
        { "wide.jpg", "200x100", "xc:#0000ff", {}, 128, 64, "JPEG", false, 0xFF0000FF },
        { "large.tif", "2000x1000", "xc:#00ff00", { "-compress", "lzw" }, 128, 64, "TIFF", true, 0xFF00FF00 },
        // Decoded at an eighth for its previews, which still record the file's size.
        { "large.jpg", "2000x1000", "xc:#00ff00", {}, 128, 64, "JPEG", true, 0xFF00FF00 },
        { "square.gif", "1024x1024", "xc:#ffff00", {}, 128, 128, "GIF", false, 0xFFFFFF00 },
        // A codec without a name of its own is shown as the extension.
        { "tall.tga", "64x256", "xc:#ff00ff", {}, 32, 128, "TGA", false, 0xFFFF00FF },
        // 16 bits of grey: FreeImage's 32-bit conversion alone refuses it.
        { "grey16.png", "64x32", "xc:#808080", { "-depth", "16", "-colorspace", "Gray" }, 64, 32, "PNG", false,
            0xFF808080 },
        { "layers.psd", "40x30", "xc:#ff0000", {}, 40, 30, "Photoshop", false, 0xFFFF0000 },
    };
    // All files are requested before the first wait, so loads of different formats can overlap.
    // The pointers into cases stay valid because that vector is const and does not grow.
    std::vector<std::pair<const Case*, Media*>> requested;
    for (const Case& c : cases) {
        std::string path = f.image(c.name, c.size, c.source, c.options);
        ASSERT_FALSE(path.empty()) << c.name;
        requested.push_back({ &c, request(path, MediaRequestPreviewOnly) });
    }
    for (auto [c, media] : requested) {
        SCOPED_TRACE(c->name);
        ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaPreviewOnlyLoaded));
        // A preview-only load leaves no full canvas behind, so the memory use must read zero as
        // well.
        EXPECT_EQ(media->grabCanvas(), nullptr);
        EXPECT_EQ(media->approximativeMemUsage(), 0);
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->mediaType, MediaTypeImage);
        EXPECT_EQ(std::to_string(preview->width) + "x" + std::to_string(preview->height), c->size);
        EXPECT_EQ(preview->pictureWidth, c->pictureWidth);
        EXPECT_EQ(preview->pictureHeight, c->pictureHeight);
        EXPECT_EQ(preview->videoCodec, c->codec);
        // The preview canvas is 128 x 128 whatever the shape, with the picture in its top left
        // corner. The colour is therefore sampled at the middle of the picture and not of the
        // canvas.
        ASSERT_EQ(preview->canvas->width(), 128);
        ASSERT_EQ(preview->canvas->height(), 128);
        EXPECT_TRUE(isNear(pixelAt(preview->canvas, c->pictureWidth / 2, c->pictureHeight / 2), c->color, 8));
        // Outside the picture the preview is transparent black.
        if (c->pictureWidth < 128) {
            EXPECT_EQ(pixelAt(preview->canvas, 127, 0), 0u);
        }
        if (c->pictureHeight < 128) {
            EXPECT_EQ(pixelAt(preview->canvas, 0, 127), 0u);
        }
        preview->release();

        // The larger thumbnail is looked up in the cache by URL and does not hang on the preview.
        // 2000x1000 fitted into 256 gives 256x128.
        Canvas* highRes = f.server()->previewCache()->findHighResThumbail(media->url);
        EXPECT_EQ(highRes != nullptr, c->highRes);
        if (highRes) {
            EXPECT_EQ(highRes->width(), 256);
            EXPECT_EQ(highRes->height(), 128);
            highRes->release();
        }
    }

    // A full request decodes again and keeps the image, without a second preview.
    for (auto [c, media] : requested) {
        SCOPED_TRACE(c->name);
        // The second request upgrades the media already held, which is why the wait is on media,
        // while again is just a further reference to release.
        Media* again = request(media->url.asCString(), 0);
        ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));
        Canvas* image = media->grabCanvas();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(std::to_string(image->width()) + "x" + std::to_string(image->height()), c->size);
        EXPECT_TRUE(isNear(pixelAt(image, image->width() - 1, image->height() - 1), c->color, 8));
        image->release();
        // The figure is 1 for the 40x30 file as well as for the 2000x1000 one, so it is no count
        // of bytes.
        EXPECT_EQ(media->approximativeMemUsage(), 1);
        again->release();
        media->release();
    }
    // A media reaches its loaded state while its load is still running. Waiting for the workers
    // makes sure that a second preview, if one were made, would be in the count below. The media
    // are released by then, so just the file names are used.
    ASSERT_TRUE(eventually([&] { return noLoadUnderWay(); }));
    for (auto [c, media] : requested)
        EXPECT_EQ(freshFor(f.file(c->name)).size(), 1u) << c->name;
}

TEST_F(FreeImageMediaTest, AReloadOfAChangedFileKeepsTheUsersMetadataRecord)
{
    TemporaryFolder records;
    MBMetadataDatabase::initWithPath(String(records.path().c_str()));
    std::string path = f.image("edited.png", "40x30", "xc:red");
    Media* media = request(path, MediaRequestPreviewOnly);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaPreviewOnlyLoaded));
    // The first announcement has to be in before the record is stored and the file replaced; a
    // count of two then stands for the reload alone.
    ASSERT_TRUE(eventually([&] { return freshFor(path).size() == 1; }));
    auto* record = new MBMetadata;
    record->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String("Graz"));
    MBMetadataDatabase::mainDatabase()->setMetadataForURL(media->urlID, record);

    // Writes over the same path with another size and colour, so the reload meets content that
    // really changed.
    ASSERT_FALSE(f.image("edited.png", "60x30", "xc:blue").empty());
    f.server()->reloadMedia(media->urlID, true, false);
    ASSERT_TRUE(eventually([&] { return freshFor(path).size() == 2; }));
    MBMetadata* kept = nullptr;
    // Hands back a reference through the pointer, released below once the city has been compared.
    MBMetadataDatabase::mainDatabase()->requireMetadataNow(&kept, media->urlID);
    EXPECT_EQ(MBMetadata::keyToString(kept->fields[StaticMetadata_IPTCCity]), String("Graz"));
    kept->release();
    media->release();
}

TEST_F(FreeImageMediaTest, MetadataEntriesOfTheFileGoWithItsFirstPreview)
{
    std::string path = f.image("tagged.jpg", "120x80", "xc:green");
    // The keyword is given twice to make a list of two, expected further down as one entry,
    // "alpha;beta". The caption and the image description carry the same text on purpose, to show
    // which of the two is kept.
    ASSERT_TRUE(runTool({ "exiftool", "-q", "-overwrite_original", "-Make=Test\tMaker", "-Model=Café",
        "-Orientation#=6", "-ImageDescription=A description", "-Artist=Someone",
        "-DateTimeOriginal=2024:05:06 07:08:09", "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-IPTC:Keywords=alpha",
        "-IPTC:Keywords=beta", "-IPTC:Caption-Abstract=A description", "-XMP-dc:Title=Xmp title", path }));
    Media* media = request(path, MediaRequestPreviewOnly);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaPreviewOnlyLoaded));
    ASSERT_TRUE(eventually([&] { return freshFor(path).size() == 1; }));
    // A copy, since freshFor() returns a temporary vector. The pointers that find() returns point
    // into this copy.
    FreshPreviews::Heard heard = freshFor(path)[0];
    ASSERT_TRUE(heard.hasMetadata);

    // Matches on type and id together, as an id has a meaning just within its own type. Returns
    // the first match, or null when there is none.
    auto find = [&](int type, int id) -> const PreviewMetadata* {
        for (const PreviewMetadata& entry : heard.entries)
            if (entry.type == type && entry.id == id)
                return &entry;
        return nullptr;
    };
    struct Expected {
        int type;
        int id;
        const char* name;
        const char* value; // null: any value
    };
    const Expected listed[] = {
        // A tab becomes a space; "é" stays.
        { PreviewMetadata_EXIF, 0x010F, "Make", "Test Maker" },
        { PreviewMetadata_EXIF, 0x0110, "Model", "Caf\xC3\xA9" },
        { PreviewMetadata_EXIF, 0x0112, "Orientation", nullptr },
        { PreviewMetadata_EXIF, 0x9003, "DateTimeOriginal", "2024:05:06 07:08:09" },
        { PreviewMetadata_EXIF, 0x0002, "GPSLatitude", nullptr },
        { PreviewMetadata_IPTC, 0x0219, "Keywords", "alpha;beta" },
        // The IPTC caption is listed; the EXIF description with the same text is not.
        { PreviewMetadata_IPTC, 0x0278, "Caption-Abstract", "A description" },
    };
    for (const Expected& e : listed) {
        const PreviewMetadata* entry = find(e.type, e.id);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(entry->name, e.name);
        if (e.value) {
            EXPECT_EQ(entry->value, e.value) << e.name;
        }
    }
    // exiftool did write a description, an artist and a latitude reference, yet these ids must be
    // absent from the EXIF entries.
    for (int excluded : { 0x010E, 0x013B, 0x0001, 0x9000 })
        EXPECT_EQ(find(PreviewMetadata_EXIF, excluded), nullptr) << excluded;
    // Searched by type and text, which leaves the id of the title open.
    bool titleFromXMP = std::any_of(heard.entries.begin(), heard.entries.end(), [](const PreviewMetadata& entry) {
        return entry.type == PreviewMetadata_DublinCore && entry.value == "Xmp title";
    });
    EXPECT_TRUE(titleFromXMP);
    media->release();
}

TEST_F(FreeImageMediaTest, ADamagedOrMissingFileFailsWithAnErrorOfItsOwn)
{
    // Random noise compresses badly, so the pixel data makes up nearly the whole file and a cut at
    // 60 percent falls inside it. A plain colour would leave little to cut.
    std::string whole = f.image("whole.jpg", "200x150", "xc:", { "+noise", "Random" });
    std::string jpegBytes = contentsOf(whole);
    writeText(f.file("cut.jpg"), jpegBytes.substr(0, jpegBytes.size() * 6 / 10));
    std::string pngBytes = contentsOf(f.image("whole.png", "200x150", "xc:", { "+noise", "Random" }));
    writeText(f.file("cut.png"), pngBytes.substr(0, pngBytes.size() / 2));
    writeText(f.file("text.tif"), "not an image at all");
    // A header that declares 65500 x 65500 pixels in a file of a few kilobytes.
    std::string huge = jpegBytes;
    // FF C0 opens the JPEG frame header. After the two marker bytes come two of length and one of
    // precision, so height and width are the four bytes from offset 5. FF DC is 65500, and at four
    // bytes a pixel such a picture would need about 17 GB. Neither literal contains a zero byte,
    // which would have ended it early.
    size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge.replace(frame + 5, 4, "\xFF\xDC\xFF\xDC");
    writeText(f.file("huge.jpg"), huge);
    // Cut where a preview-only load decodes it at a reduced scale.
    std::string largeBytes = contentsOf(f.image("large.jpg", "2000x1500", "xc:", { "+noise", "Random" }));
    writeText(f.file("cut-large.jpg"), largeBytes.substr(0, largeBytes.size() * 6 / 10));

    // gone.png is not written anywhere in the test, so it stands for the missing file.
    // cut-large.jpg is requested as a preview, to reach the reduced-scale decode.
    struct Case {
        const char* name;
        int flags;
    } cases[] = { { "cut.jpg", 0 }, { "cut.png", 0 }, { "text.tif", 0 }, { "huge.jpg", 0 }, { "gone.png", 0 },
        { "cut-large.jpg", MediaRequestPreviewOnly } };
    for (auto [name, flags] : cases) {
        SCOPED_TRACE(name);
        std::string path = f.file(name);
        Media* media = request(path, flags);
        ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoadFailed));
        // A failed load still leaves a preview, and its unknown type is what marks the file as
        // unreadable.
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->mediaType, MediaTypeUnknown);
        preview->release();
        EXPECT_EQ(media->grabCanvas(), nullptr);
        String error = static_cast<FreeImageMedia*>(media)->loadError();
        EXPECT_TRUE(error.beginsWith(String(path.c_str()))) << error.asCString();
        // The reader's own words come along, which went to the standard output alone.
        if (std::string(name) == "text.tif")
            EXPECT_NE(error.asCString().find("(TIFF: "), std::string::npos) << error.asCString();
        media->release();
    }
    // A load that fails has to end its journal action too, or the worker would look busy from then
    // on.
    EXPECT_TRUE(eventually([&] { return noLoadUnderWay(); }));

    // The whole file loads.
    Media* media = request(whole, 0);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));
    EXPECT_TRUE(static_cast<FreeImageMedia*>(media)->loadError().isEmpty());
    media->release();
}

TEST_F(FreeImageMediaTest, TheNewestRequestIsLoadedFirstEachInsideItsJournalAction)
{
    // The level is a static setting shared with the other tests, so the old value is put back at
    // the end.
    int level = ThreadedMediaService::maxMulticoreLev;
    ThreadedMediaService::maxMulticoreLev = 0; // every media goes to the first worker
    std::vector<std::string> paths;
    for (const char* name : { "first.png", "second.png", "third.png" })
        paths.push_back(f.image(name, "16x16", "xc:red", { "-depth", "8" }));
    PipeGate gate(f.file("gate.png"));
    ASSERT_TRUE(gate.made());

    Media* blocking = request(f.file("gate.png"), 0);
    String info;
    // The worker must be inside the gate's load before anything else is requested. Otherwise one
    // of the three files could be taken first and the order below would mean nothing.
    ASSERT_TRUE(eventually([&] { return !AppIntrospect::actionDidFinish(FreeImageService::journalAction(0), info); }));
    EXPECT_EQ(info, f.file("gate.png").c_str());
    std::vector<Media*> queued;
    for (const std::string& path : paths) {
        queued.push_back(request(path, 0));
        // Sets the requests apart in time, so that it is clear which one is the newest.
        Thread::sleep(0.01);
    }
    gate.open();

    for (Media* media : queued)
        ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));
    // The gate delivers no image, so the load that held the worker ends as a failure.
    ASSERT_TRUE(FreeImageServerFixture::settles(blocking, MediaLoadFailed));
    // The state is set inside the load, the action ends after it.
    EXPECT_TRUE(eventually([&] { return AppIntrospect::actionDidFinish(FreeImageService::journalAction(0), info); }));
    std::vector<std::string> order;
    ASSERT_TRUE(eventually([&] {
        // eventually() calls this again until it holds, so the list starts afresh on each try;
        // otherwise names from earlier tries would pile up. Announcements without metadata are
        // left out, and three remain for the three good files.
        order.clear();
        for (auto& heard : f.fresh.heard())
            if (heard.hasMetadata)
                order.push_back(heard.url);
        return order.size() == 3;
    }));
    EXPECT_EQ(order, (std::vector<std::string> { paths[2], paths[1], paths[0] }));
    for (Media* media : queued)
        media->release();
    blocking->release();
    ThreadedMediaService::maxMulticoreLev = level;
}

TEST_F(FreeImageMediaTest, TheEmbeddedThumbnailOfAJPGFileIsReadOnce)
{
    std::string camera = f.image("camera.JPG", "640x480", "gradient:red-blue");
    std::string thumbnail = f.image("thumb.jpg", "160x120", "xc:orange");
    // The <= form makes exiftool take the value from the file named. The copy is made after this
    // step, so camera.jpeg carries the same thumbnail and differs just in its extension.
    ASSERT_TRUE(runTool({ "exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumbnail, camera }));
    std::filesystem::copy_file(camera, f.file("camera.jpeg"));
    std::string plain = f.image("plain.jpg", "64x48", "xc:white");

    // Without a thumbnail, done tells two cases apart: plain.jpg was looked into and has none
    // (true), while camera.jpeg was not looked into at all (false). When a thumbnail is found,
    // done is not compared.
    struct Case {
        std::string path;
        bool thumbnail;
        bool done;
    };
    // Only "jpg" in any case is looked into; "jpeg" is left to the full load.
    const Case cases[] = { { camera, true, false }, { f.file("camera.jpeg"), false, false }, { plain, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Allocated from the service directly, so no worker loads it and the test has to delete
        // it.
        ThreadedMedia* media = f.service->allocMediaForURL(c.path.c_str());
        media->url = c.path.c_str();
        media->tryExtractFileThumbnail();
        bool done = false;
        Canvas* found = media->grabFileThumbnail(done);
        EXPECT_EQ(found != nullptr, c.thumbnail);
        if (found) {
            // The embedded 160x120 picture is fitted into 128, a factor of 0.8, which gives 96
            // rows.
            EXPECT_EQ(found->width(), 128);
            EXPECT_EQ(found->height(), 96);
            found->release();
            media->freeFileThumbnail();
            media->tryExtractFileThumbnail(); // tried already
            EXPECT_EQ(media->grabFileThumbnail(done), nullptr);
        } else {
            EXPECT_EQ(done, c.done);
        }
        delete media;
    }

    // Through the server: the thumbnail serves until the preview exists, then goes.
    Media* media = request(camera, MediaRequestPreviewOnly | MediaRequestFileThumbnail);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaPreviewOnlyLoaded));
    bool done = false;
    EXPECT_EQ(media->grabFileThumbnail(done), nullptr);
    media->release();
}

TEST_F(FreeImageMediaTest, TheLaneAttachesTheStoredHighResolutionThumbnail)
{
    std::string large = f.image("large.png", "1600x800", "xc:blue", { "-depth", "8" });
    // This load puts the 256x128 thumbnail into the preview cache, where the separate media below
    // finds it by its URL.
    Media* loaded = request(large, MediaRequestPreviewOnly);
    ASSERT_TRUE(FreeImageServerFixture::settles(loaded, MediaPreviewOnlyLoaded));

    ThreadedMedia* media = f.service->allocMediaForURL(large.c_str());
    media->url = large.c_str();
    EXPECT_TRUE(media->loadThumbnail());
    Canvas* highRes = media->highResThumbnail();
    ASSERT_NE(highRes, nullptr);
    EXPECT_EQ(highRes->width(), 256);
    EXPECT_EQ(highRes->height(), 128);
    highRes->release();
    EXPECT_FALSE(media->loadThumbnail()); // it has one
    delete media;

    media = f.service->allocMediaForURL(large.c_str());
    media->url = large.c_str();
    // The state is set by hand: a media that counts as loaded must refuse the thumbnail even
    // though the cache has one.
    media->loadState = MediaLoaded;
    EXPECT_FALSE(media->loadThumbnail());
    delete media;
    loaded->release();
}

TEST_F(FreeImageMediaTest, ThePlayerDrawsTheFullImageOnceLoaded)
{
    std::string path = f.image("shown.png", "30x20", "xc:red", { "-depth", "8" });
    Media* media = request(path, MediaRequestPreviewOnly);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaPreviewOnlyLoaded));
    // Generated while the media has just its preview. The same player must become ready after the
    // full load, without being made anew.
    MediaPlayer* player = media->generatePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->isReady());
    DrawnCanvases context;
    player->render(&context, Color {}, Color {});
    EXPECT_TRUE(context.drawn.empty());

    Media* full = request(path, 0);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));
    EXPECT_TRUE(player->isReady());
    player->render(&context, Color {}, Color {});
    ASSERT_EQ(context.drawn.size(), 1u);
    EXPECT_EQ(context.drawn[0].width, 30.0f);
    EXPECT_EQ(context.drawn[0].height, 20.0f);
    Canvas* image = media->grabCanvas();
    // Compares the pointers: the player draws the media's own canvas and not a copy.
    EXPECT_EQ(context.drawn[0].canvas, image);
    image->release();

    // The change messages for the views hold the player until a render tick delivers them.
    MediaServiceThread* worker = static_cast<ThreadedMedia*>(media)->worker.load();
    // Waits for the worker first, because a load still finishing could queue another message that
    // holds the player.
    ASSERT_TRUE(eventually([&] { return !worker->busy; }));
    ASSERT_TRUE(eventually([&] {
        player->broadcaster.renderThreadSpendTime();
        return player->retainCount() == 1;
    }));
    player->release();
    full->release();
    media->release();
}

// What the reader said of a file it could not decode is kept for the thread that decoded, for
// the conversion's report; a decode on another thread, or of another file, does not see it.
TEST_F(FreeImageMediaTest, TheReadersWordsOfAFailedDecodeStayWithItsThread)
{
    std::string junk = f.file("junk.pcx");
    writeText(junk, "not a picture of any kind at all");
    String path(junk.c_str());
    EXPECT_EQ(FreeImageMedia::canvasOfFile(path, FIF_PCX), nullptr);
    std::string words = FreeImageMedia::decoderWordsOf(path).asCString();
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(words.rfind("PCX: ", 0), 0u) << words;
    EXPECT_TRUE(FreeImageMedia::decoderWordsOf(String("/elsewhere/junk.pcx")).isEmpty());

    // Starts out non-empty, so that an empty result proves the thread really assigned it. The join
    // makes the value safe to read here.
    String seenElsewhere("unset");
    std::thread other([&] { seenElsewhere = FreeImageMedia::decoderWordsOf(path); });
    other.join();
    EXPECT_TRUE(seenElsewhere.isEmpty());

    std::string good = f.image("good.png", "8x8", "xc:red");
    Canvas* canvas = FreeImageMedia::canvasOfFile(String(good.c_str()), FIF_PNG);
    ASSERT_NE(canvas, nullptr);
    canvas->release();
    // A decode that succeeds on this thread clears the words kept from the failed one, even though
    // it was of another file.
    EXPECT_TRUE(FreeImageMedia::decoderWordsOf(path).isEmpty());
}
