/*
 * Checks folders of pictures played as movies at 25 frames a second, from recognising the path to
 * playing on a server's worker. Most tests fill a temporary folder and load it on the test's own
 * thread through the shared fixture, then look at the media, its preview and its frame cache. The
 * cache decodes frames when asked, so files can be damaged or replaced after the load to see what
 * later requests give. The last two tests go through the server: one launches a service over a
 * load left unfinished, the other lets the server load and play a sequence.
 */
#include "FolderSequenceTestSupport.h"

#include "media/AppIntrospect.h"
#include "media/MediaPreview.h"
#include "media/formats/FolderSequencePlayer.h"
#include "media/formats/ImageSequenceBuffer.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

class FolderSequenceMediaTest : public testing::Test {
protected:
    void SetUp() override { s.start(); }

    // Plain strings, so that a whole list can be compared at once, order included.
    static std::vector<std::string> names(FolderSequenceMedia* media)
    {
        std::vector<std::string> list;
        for (const String& name : media->frameNames())
            list.push_back(name.asCString());
        return list;
    }
    // Replaces the content of a file already there, which is how a good frame gets damaged after a
    // load.
    static void write(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

    FolderSequenceFixture s;
};

// The last component must match whole and in the same case, though a slash after it is allowed. A
// file below the marker is no sequence.
TEST_F(FolderSequenceMediaTest, SequencesAreKnownByTheirLastPathComponentAlone)
{
    struct Case {
        const char* path;
        bool sequence;
    } cases[] = {
        { "/clips/run/(* IMAGE SEQUENCE)", true },
        { "/clips/run/(* IMAGE SEQUENCE)/", true },
        { "(* IMAGE SEQUENCE)", true },
        { "/clips/run/(* image sequence)", false },
        { "/clips/run/x(* IMAGE SEQUENCE)", false },
        { "/clips/run/(* IMAGE SEQUENCE)/f01.png", false },
        { "/clips/run/f01.png", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.sequences->urlToType(String(c.path)), c.sequence ? MediaTypeMovie : MediaTypeUnknown) << c.path;
        // For other paths initMedia gives null, which delete accepts. This media never went
        // through the server, so the test deletes it itself.
        Media* media = s.sequences->initMedia(String(c.path), 0);
        EXPECT_EQ(media != nullptr, c.sequence) << c.path;
        delete media;
    }
    // Sequences are claimed by path, so even a picture extension they can contain is not theirs.
    EXPECT_FALSE(s.sequences->supportExt("png"));
}

TEST_F(FolderSequenceMediaTest, FramesShareTheFirstDecodedFilesExtensionInNaturalOrder)
{
    std::string folder = s.folder("clip");
    // Sorts before the pictures but can't be decoded, so it must not settle the extension; a.jpg
    // does. That leaves out c.png, while b.JPG counts as the same extension. The hidden file and
    // the folder named d.jpg are left out too.
    write(folder + "/0notes.txt", "not a picture");
    for (const char* name : { "a.jpg", "b.JPG", "c.png", ".hidden.jpg", "img10.jpg", "img2.jpg", "img1.jpg" })
        ASSERT_TRUE(FolderSequenceFixture::image(folder + "/" + name, "4x4")) << name;
    std::filesystem::create_directories(folder + "/d.jpg");

    FolderSequenceMedia* media = s.loadHere(folder);
    EXPECT_EQ(media->loadState, MediaLoaded);
    // Natural order compares the digits as numbers, so img2 comes before img10.
    EXPECT_EQ(names(media), (std::vector<std::string> { "a.jpg", "b.JPG", "img1.jpg", "img2.jpg", "img10.jpg" }));
    EXPECT_DOUBLE_EQ(media->duration(), 5 / 25.0);
    EXPECT_EQ(media->mediaType(), MediaTypeMovie);
    EXPECT_EQ(media->approximativeMemUsage(), 2);
    ImageSequenceBuffer* cache = media->frameCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->frameCount(), 5);
    // The first frame, decoded by the load, is not decoded again.
    EXPECT_TRUE(cache->holdsFrame(0));
    EXPECT_FALSE(cache->holdsFrame(1));
}

TEST_F(FolderSequenceMediaTest, AHundredFramesLastFourSecondsAndDecodeOnRequest)
{
    std::string folder = s.folder("gray");
    ASSERT_TRUE(FolderSequenceFixture::grayFrames(folder, 100));
    FolderSequenceMedia* media = s.loadHere(folder);
    EXPECT_DOUBLE_EQ(media->duration(), 4.0);
    ImageSequenceBuffer* cache = media->frameCache();
    ASSERT_EQ(cache->frameCount(), 100);
    EXPECT_EQ(cache->framesInMemory(), 1);
    // Index 150 lies past the 100 frames and must still give a canvas. The mask drops the top
    // byte, the alpha, so that only the colour is compared.
    Canvas* last = cache->grabCanvas(150, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(firstPixel(last) & 0xFFFFFF, 0u);
    last->release();
    // The first frame from the load plus the one just asked for: the request decoded no others.
    EXPECT_EQ(cache->framesInMemory(), 2);
}

// Pictures are shrunk to fit 128x128 but not enlarged: 2000x1000 is scaled by 128/2000 to 128x64,
// while 100x50 keeps its size. The preview's width and height stay those of the full frame.
TEST_F(FolderSequenceMediaTest, ThePreviewIsTheFirstFrameScaledIntoTheTopLeftCorner)
{
    struct Case {
        const char* size;
        int width, height, pictureWidth, pictureHeight;
    } cases[] = {
        { "100x50", 100, 50, 100, 50 },
        { "2000x1000", 2000, 1000, 128, 64 },
        { "300x600", 300, 600, 64, 128 },
    };
    for (const Case& c : cases) {
        std::string folder = s.folder(std::string("preview") + c.size);
        ASSERT_TRUE(FolderSequenceFixture::image(folder + "/f1.png", c.size));
        ASSERT_TRUE(FolderSequenceFixture::image(folder + "/f2.png", c.size));
        FolderSequenceMedia* media = s.loadHere(folder);
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr) << c.size;
        EXPECT_EQ(preview->mediaType, MediaTypeMovie);
        EXPECT_EQ(preview->width, c.width) << c.size;
        EXPECT_EQ(preview->height, c.height) << c.size;
        EXPECT_EQ(preview->pictureWidth, c.pictureWidth) << c.size;
        EXPECT_EQ(preview->pictureHeight, c.pictureHeight) << c.size;
        EXPECT_EQ(preview->videoCodec, "Sequence");
        EXPECT_DOUBLE_EQ(preview->fps, 25.0);
        EXPECT_DOUBLE_EQ(preview->duration, 2 / 25.0);
        Canvas* picture = preview->canvas;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), 128);
        EXPECT_EQ(picture->height(), 128);
        uint32_t* pixels = picture->lockPixels(true);
        // The top left pixel is opaque and the bottom right one fully transparent. None of the
        // cases is square at full size, so the picture never reaches that far corner.
        EXPECT_EQ(pixels[0] >> 24, 0xFFu) << c.size;
        EXPECT_EQ(pixels[128 * 128 - 1], 0u) << c.size;
        picture->unlockPixels();
        preview->release();
        // The preview must also be in the server's cache under the media's url. It is a reference
        // of its own, released apart from the first.
        MediaPreview* stored = s.f.server()->previewCache()->findPreview(media->url);
        ASSERT_NE(stored, nullptr) << c.size;
        EXPECT_EQ(stored->pictureWidth, c.pictureWidth);
        stored->release();
    }
}

// A frame takes 4 bytes a pixel: a fifth of 2000000000 is 400000000, and 1920 * 1080 * 4 = 8294400
// goes into it 48 times. A fifth of 8000000 holds no such frame, yet one is allowed. A width of 0
// must not lead to a division by zero, and a count too large for an int stops at INT_MAX.
TEST_F(FolderSequenceMediaTest, TheCacheHoldsAFifthOfTheMemoryInFramesAndAtLeastOne)
{
    struct Case {
        int64_t memory;
        int width, height, frames;
    } cases[] = {
        { 2000000000, 1920, 1080, 48 },
        { 2000000000, 100, 100, 10000 },
        { 8000000, 1920, 1080, 1 },
        { 2000000000, 0, 10, 1 },
        { int64_t(1) << 50, 1, 1, INT_MAX },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderSequenceMedia::maximumFramesInMemory(c.memory, c.width, c.height), c.frames)
            << c.memory << " " << c.width << "x" << c.height;
}

TEST_F(FolderSequenceMediaTest, AFolderWithoutADecodableFileFailsToLoad)
{
    std::string empty = s.folder("empty");
    std::string folders = s.folder("folders");
    std::filesystem::create_directories(folders + "/one.png");
    std::string texts = s.folder("texts");
    write(texts + "/a.png", "damaged");
    write(texts + "/b.txt", "text");
    // Four ways to have no frame: nothing inside, only a folder with a picture's name, files that
    // don't decode, and no folder at all. Each still gives a preview, of unknown type, so callers
    // get an object and not null.
    for (const std::string& folder : { empty, folders, texts, s.f.media / "missing" }) {
        FolderSequenceMedia* media = s.loadHere(folder);
        EXPECT_EQ(media->loadState, MediaLoadFailed) << folder;
        EXPECT_EQ(media->frameCount(), 0) << folder;
        EXPECT_EQ(media->duration(), 0.0) << folder;
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr) << folder;
        EXPECT_EQ(preview->mediaType, MediaTypeUnknown);
        preview->release();
    }
}

TEST_F(FolderSequenceMediaTest, ADamagedOrVanishedFrameGivesNoCanvasAndTheOthersStillDecode)
{
    std::string folder = s.folder("broken");
    ASSERT_TRUE(FolderSequenceFixture::grayFrames(folder, 5));
    FolderSequenceMedia* media = s.loadHere(folder);
    // Done after the load, so both names are still in the frame list and the failure shows only
    // when the frame is asked for. The names count from f00, so f02.png is frame 2.
    write(folder + "/f02.png", "\x89PNG\r\n\x1a\n truncated");
    std::filesystem::remove(folder + "/f03.png");
    ImageSequenceBuffer* cache = media->frameCache();
    EXPECT_EQ(cache->grabCanvas(2, 0), nullptr);
    EXPECT_EQ(cache->grabCanvas(3, 0), nullptr);
    Canvas* after = cache->grabCanvas(4, 0);
    EXPECT_NE(after, nullptr);
    if (after)
        after->release();
}

TEST_F(FolderSequenceMediaTest, AReloadClosesThePlayersAndReopensThemOnTheNewFrames)
{
    std::string folder = s.folder("reload");
    ASSERT_TRUE(FolderSequenceFixture::grayFrames(folder, 3));
    FolderSequenceMedia* media = s.loadHere(folder);
    auto* player = static_cast<FolderSequencePlayer*>(media->generatePlayer());
    // At 25 frames a second, 0.1 s falls within the third and last frame. A frame is grabbed here
    // to show that the player held one before the reload.
    player->setTimePosition(0.1);
    player->process();
    Canvas* shown = player->grabFrame();
    ASSERT_NE(shown, nullptr);
    shown->release();

    ASSERT_TRUE(FolderSequenceFixture::grayFrames(folder, 10));
    // The load is called directly, on this thread, so its effects can be checked as soon as it
    // returns; it must also clear the request.
    media->reloadRequested = true;
    media->load(false, false);
    EXPECT_FALSE(media->reloadRequested);
    EXPECT_EQ(media->frameCount(), 10);
    EXPECT_DOUBLE_EQ(media->duration(), 0.4);
    // The players take the duration from the preview: it follows the new frames.
    MediaPreview* preview = media->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_DOUBLE_EQ(preview->duration, 0.4);
    preview->release();
    EXPECT_FALSE(player->isClosed());
    EXPECT_TRUE(player->isReady());
    // The reopened player starts over at 0 and has no frame to give yet, so none of the old list
    // is shown.
    EXPECT_EQ(player->timePosition(), 0.0);
    EXPECT_EQ(player->grabFrame(), nullptr);

    // A sequence that lost every frame stays failed, its players closed.
    for (int index = 0; index < 10; ++index)
        std::filesystem::remove(folder + "/f0" + std::to_string(index) + ".png");
    media->reloadRequested = true;
    media->load(false, false);
    EXPECT_EQ(media->loadState, MediaLoadFailed);
    EXPECT_TRUE(player->isClosed());
    EXPECT_EQ(media->frameCache()->frameCount(), 0);
    // Its changes reached no view: nothing else holds it, and released it sleeps.
    player->release();
    EXPECT_EQ(media->activePlayerCount(), 0);
    EXPECT_EQ(media->sleepingPlayerCount(), 1);
}

TEST_F(FolderSequenceMediaTest, ALoadThePreviousRunDidNotFinishIsReportedAtTheNextStart)
{
    // The list is static and shared by the whole process, so entries left by earlier tests would
    // spoil the count below.
    MediaServer::introspectFailledMediaLock.lock();
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaLock.unlock();
    // An action begun and not ended stands for the load that a killed run left behind.
    AppIntrospect::beginAction(FolderSequenceService::journalAction(0), "/clips/run/(* IMAGE SEQUENCE)");

    s.f.server()->launchService(new FolderSequenceService);
    MediaServer::introspectFailledMediaLock.lock();
    // Copied under the lock, so the checks can run without holding it.
    std::vector<String> listed = MediaServer::introspectFailledMedia;
    MediaServer::introspectFailledMediaLock.unlock();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "/clips/run/(* IMAGE SEQUENCE)");
    String ignored;
    // The name is spelled out here, which pins what journalAction(0) gives. The action must count
    // as finished by now, so that the same load isn't reported again.
    EXPECT_TRUE(AppIntrospect::actionDidFinish("FolderSequenceImport_0", ignored));
}

TEST_F(FolderSequenceMediaTest, ASequenceAskedOfTheServerLoadsOnAWorkerAndPlaysThere)
{
    std::string folder = s.folder("served");
    ASSERT_TRUE(FolderSequenceFixture::grayFrames(folder, 50));
    Media* media = s.f.server()->getMedia(String(FolderSequenceFixture::sequencePath(folder).c_str()), 0);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));
    MediaPlayer* player = media->generatePlayer();
    player->setTimeRate(4.0);
    // The test itself never calls process, so the position has to advance by the server's own
    // work. The 50 frames last 2 s, and at rate 4 the 0.2 s mark is reached after about 0.05 s of
    // playing.
    EXPECT_TRUE(eventually([&] { return player->timePosition() > 0.2 && player->isReady(); }));
    player->release();
    media->release();
}

} // namespace
