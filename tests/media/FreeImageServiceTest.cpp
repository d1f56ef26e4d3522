/*
 * Runs the FreeImage media service in a media server of the test's own and checks what it
 * recognises, loads, saves and refuses. The fixture sets up the folders, f.start() launches the
 * service, and the tests then call the service directly or go through the server. Files are
 * written into the fixture's media folder, and saved ones are read back with FreeImage or as
 * media. The list of failed media belongs to the server class, so the test that counts its entries
 * empties it first.
 */
#include "FreeImageTestSupport.h"

#include "media/AppIntrospect.h"
#include "media/FreeImageMedia.h"
#include "platform/linux/File.h"
#include "platform/linux/FreeImageIO.h"
#include "render/Canvas.h"
#include "support/DeclaringFiles.h"
#include "support/TestPrerequisite.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

using namespace orvel;

namespace {

// GoogleTest builds a new object for each test, so each one gets its own folders and a server
// cleaned up before and after.
class FreeImageServiceTest : public testing::Test {
protected:
    // Holds no service until a test calls start(). The journal test relies on this, and the
    // quality test needs no service at all because jpegSaveFlags is static.
    FreeImageServerFixture f;
};

// A canvas whose every pixel differs, with alpha running through its whole range.
Canvas* patternCanvas(int width, int height)
{
    // The canvas goes out with the one reference taken here, and the caller has to release it.
    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(width, height);
    uint32_t* pixels = canvas->lockPixels(false);
    // Only the top and the lowest byte are masked. The other two stay within their bytes up to x =
    // 51 (255) and y = 36 (252); beyond that the extra bit runs into the next channel. The 40 x 30
    // canvas that is compared pixel by pixel keeps within this, with 195 and 203 at most. Pixel
    // (1, 0) becomes 0x25050003.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = uint32_t((x * 37 + y) & 0xFF) << 24 | uint32_t(x * 5) << 16
                | uint32_t(y * 7) << 8 | uint32_t((x + y) * 3 & 0xFF);
    canvas->unlockPixels();
    return canvas;
}

// Copies the pixels while they are locked, so two canvases can be compared after both are
// unlocked. It counts on rows following each other without padding, as patternCanvas does when it
// writes to y * width + x.
std::vector<uint32_t> pixelsOf(Canvas* canvas)
{
    const uint32_t* pixels = canvas->lockPixels(true);
    std::vector<uint32_t> copy(pixels, pixels + size_t(canvas->width()) * size_t(canvas->height()));
    canvas->unlockPixels();
    return copy;
}

} // namespace

TEST_F(FreeImageServiceTest, ExtensionsAreFoldedBeforeTheLookup)
{
    FreeImageService* service = f.start();
    struct Case {
        const char* path;
        MediaType type;
        FREE_IMAGE_FORMAT format;
    };
    // The test creates none of these files, so the answers have to come from the text of the path.
    // The small accented letter in "jpé" is expected to lead to JPEG just as "jpe" does.
    const Case cases[] = {
        { "/p/a.JPG", MediaTypeImage, FIF_JPEG },
        { "/p/a.jpg", MediaTypeImage, FIF_JPEG },
        { "/p/a.Jpe", MediaTypeImage, FIF_JPEG },
        { "/p/a.jpeg", MediaTypeImage, FIF_JPEG },
        { "/p/a.jpé", MediaTypeImage, FIF_JPEG },
        { "/p/a.tiff", MediaTypeImage, FIF_TIFF },
        { "/p/a.targa", MediaTypeImage, FIF_TARGA },
        { "/p/a.g3", MediaTypeImage, FIF_FAXG3 },
        // The extension is that of the whole path: "GZ", "D/PHOTO", nothing.
        { "/p/a.tar.gz", MediaTypeUnknown, FIF_UNKNOWN },
        { "/p/folder.d/photo", MediaTypeUnknown, FIF_UNKNOWN },
        { "/p/photo", MediaTypeUnknown, FIF_UNKNOWN },
        // A capital with an accent is not folded.
        { "/p/a.JPÉ", MediaTypeUnknown, FIF_UNKNOWN },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service->urlToType(c.path), c.type) << c.path;
        ThreadedMedia* media = service->allocMediaForURL(c.path);
        EXPECT_EQ(media != nullptr, c.type == MediaTypeImage) << c.path;
        // A medium that was only allocated is deleted directly, unlike one from getMedia, which is
        // released. The cast is unchecked and relies on this service handing out FreeImageMedia
        // objects.
        if (media) {
            EXPECT_EQ(static_cast<FreeImageMedia*>(media)->format, c.format) << c.path;
            delete media;
        }
    }
    // supportedExt is a free function, not a member, and another test disables an extension. The
    // count of 33 holds in any test order only if starting a service restores the full table.
    EXPECT_EQ(supportedExt().size(), 33u);
}

TEST_F(FreeImageServiceTest, ADisabledExtensionIsLeftToTheServicesAfter)
{
    FreeImageService* service = f.start();
    // Given in lower case, yet it must also cover "PSD", since extensions are folded before they
    // are looked up.
    service->disableExt("psd");
    EXPECT_EQ(service->urlToType("/p/layers.PSD"), MediaTypeUnknown);
    EXPECT_FALSE(service->supportExt("PSD"));
    EXPECT_EQ(service->allocMediaForURL("/p/layers.psd"), nullptr);
    EXPECT_TRUE(service->supportExt("png"));
    // Disabling an unknown extension changes nothing: 33 less the one for psd leaves 32.
    service->disableExt("nothing");
    EXPECT_EQ(supportedExt().size(), 32u);
}

TEST_F(FreeImageServiceTest, SixOutputFormatsForImagesOnly)
{
    FreeImageService* service = f.start();
    // The set starts with an entry of its own to show that the call adds to it and does not
    // replace it. Movies add nothing, so 1 stays; images add six, which makes 7.
    std::set<String, StringLess> formats { String("mov") };
    service->mediaOutputListForType(MediaTypeMovie, formats);
    EXPECT_EQ(formats.size(), 1u);
    service->mediaOutputListForType(MediaTypeImage, formats);
    for (const char* name : { "bmp", "gif", "jpg", "png", "tga", "tif" })
        EXPECT_EQ(formats.count(String(name)), 1u) << name;
    EXPECT_EQ(formats.size(), 7u);
}

TEST_F(FreeImageServiceTest, JPEGQualityBecomesFreeImageFlags)
{
    struct Case {
        float quality;
        int flags;
    };
    // Each lower step keeps the bits of the steps above it and adds one: 0x80, then 0x180, 0x380,
    // 0x780 and 0xF80. Qualities outside 0 to 1, and a NaN, give the same flags as full quality.
    const Case cases[] = { { 1.0f, 0x80 }, { 0.75f, 0x180 }, { 0.5f, 0x380 }, { 0.3f, 0x780 }, { 0.0f, 0xF80 },
        { -0.5f, 0x80 }, { 1e30f, 0x80 }, { std::numeric_limits<float>::quiet_NaN(), 0x80 } };
    for (const Case& c : cases)
        EXPECT_EQ(FreeImageService::jpegSaveFlags(c.quality), c.flags) << c.quality;
}

TEST_F(FreeImageServiceTest, SavedPNGLoadsBackWithEveryChannel)
{
    f.start();
    Canvas* canvas = patternCanvas(40, 30);
    std::string path = f.file("saved.png");
    ASSERT_TRUE(f.server()->saveCanvas(canvas, path.c_str(), "png", 1.0f));

    Media* media = f.server()->getMedia(String(path.c_str()), 0);
    ASSERT_NE(media, nullptr);
    // getMedia may return before the picture is there, so the test waits for the loaded state
    // before it asks for the canvas.
    ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));
    Canvas* loaded = media->grabCanvas();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->width(), 40);
    ASSERT_EQ(loaded->height(), 30);
    // Colour has to survive even where nothing shows: at (20, 28) alpha is 768 & 0xFF = 0 while
    // the other channels are 100, 196 and 144. Multiplying colour by alpha on the way would lose
    // them.
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(canvas));
    // The canvas from grabCanvas and the medium from getMedia each carry a reference that the test
    // has to give back, besides the one from patternCanvas.
    loaded->release();
    media->release();
    canvas->release();
}

TEST_F(FreeImageServiceTest, EachOutputFormatWritesAFileFreeImageRecognises)
{
    FreeImageService* service = f.start();
    Canvas* canvas = patternCanvas(64, 48);
    struct Case {
        const char* format;
        FREE_IMAGE_FORMAT written;
        unsigned bitsPerPixel;
    };
    // GIF goes through the palette: many colours still give an 8-bit image.
    const Case cases[] = { { "jpg", FIF_JPEG, 24 }, { "png", FIF_PNG, 32 }, { "bmp", FIF_BMP, 32 },
        { "gif", FIF_GIF, 8 }, { "tif", FIF_TIFF, 32 }, { "tga", FIF_TARGA, 32 } };
    for (const Case& c : cases) {
        std::string path = f.file(std::string("out.") + c.format);
        ASSERT_TRUE(service->saveCanvas(canvas, path.c_str(), c.format, 0.8f)) << c.format;
        // FreeImage_GetFileType judges by the content of the file, so a file of the wrong format
        // under the right extension would be noticed.
        EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), c.written) << c.format;
        FIBITMAP* bitmap = FreeImage_Load(c.written, path.c_str(), 0);
        ASSERT_NE(bitmap, nullptr) << c.format;
        // JPEG has no alpha channel and comes back with 24 bits, whereas PNG, BMP, TIFF and Targa
        // keep all 32.
        EXPECT_EQ(FreeImage_GetBPP(bitmap), c.bitsPerPixel) << c.format;
        EXPECT_EQ(FreeImage_GetWidth(bitmap), 64u) << c.format;
        FreeImage_Unload(bitmap);
    }
    canvas->release();
}

TEST_F(FreeImageServiceTest, AFailedSaveLeavesTheExistingFileAlone)
{
    FreeImageService* service = f.start();
    std::string path = f.file("keep.png");
    writeText(path, "the old file");
    Canvas* canvas = patternCanvas(8, 8);
    // Never given a size, so it has no pixels to save.
    auto* empty = new Canvas;
    empty->retain();

    EXPECT_FALSE(service->saveCanvas(canvas, path.c_str(), "JPG", 1.0f)); // names are lower case
    EXPECT_FALSE(service->saveCanvas(canvas, path.c_str(), "webp", 1.0f));
    EXPECT_FALSE(service->saveCanvas(empty, path.c_str(), "png", 1.0f));
    EXPECT_FALSE(service->saveCanvas(nullptr, path.c_str(), "png", 1.0f));
    // Each refusal above was aimed at this same path, so the old text shows that a file isn't
    // opened for writing before the format and the canvas have been accepted.
    EXPECT_EQ(contentsOf(path), "the old file");

    // A missing folder makes the save fail; it isn't created on the way.
    EXPECT_FALSE(service->saveCanvas(canvas, f.file("missing/out.png").c_str(), "png", 1.0f));
    EXPECT_TRUE(service->saveCanvas(canvas, path.c_str(), "png", 1.0f));
    EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), FIF_PNG);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.media.path()), {}), 1);
    empty->release();
    canvas->release();
}

TEST_F(FreeImageServiceTest, StreamCallbacksSeekAsFseekDoes)
{
    std::string path = f.file("hundred.bin");
    writeText(path, std::string(100, 'x'));
    File file;
    ASSERT_TRUE(file.open(path.c_str(), FileReadOnly, false, false));
    // FreeImage passes its handle as a bare void pointer, which keeps no type. Converting to
    // Stream first fixes which address is passed, since that of a base class can differ from that
    // of the File.
    Stream* handle = &file;
    // 100 - 26 = 74, and the seek reports success with 0 as fseek does. The next one goes back 4
    // from there, to 70.
    EXPECT_EQ(FIfunc_StreamSeekProc(handle, -26, SEEK_END), 0);
    EXPECT_EQ(FIfunc_StreamTellProc(handle), 74);
    FIfunc_StreamSeekProc(handle, -4, SEEK_CUR);
    EXPECT_EQ(FIfunc_StreamTellProc(handle), 70);
    char buffer[64];
    EXPECT_EQ(FIfunc_StreamReadProc(buffer, 8, 8, handle), 3u); // 30 bytes left: three whole items
    // The read above asked for more than was left, so an absolute seek follows, whose result
    // doesn't depend on where that read stopped.
    FIfunc_StreamSeekProc(handle, 10, SEEK_SET);
    EXPECT_EQ(FIfunc_StreamTellProc(handle), 10);
    file.close();
}

TEST_F(FreeImageServiceTest, ALoadThePreviousRunDidNotFinishIsListedOnce)
{
    // The list is static and outlives a single server, so entries from earlier tests are removed
    // under its lock. Otherwise the size of 1 below could not be relied on.
    MediaServer::introspectFailledMediaLock.lock();
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaLock.unlock();
    // An action that begins and never ends stands for a crash during loading. It must come before
    // f.start(), because the service looks for unfinished actions as it starts. The fixture has
    // already pointed the data folder at the test's own.
    AppIntrospect::beginAction(FreeImageService::journalAction(0), "/photos/crashed.jpg");
    String ignored;
    ASSERT_FALSE(AppIntrospect::actionDidFinish("FreeImageImport_0", ignored));

    f.start();
    MediaServer::introspectFailledMediaLock.lock();
    std::vector<String> listed = MediaServer::introspectFailledMedia;
    MediaServer::introspectFailledMediaLock.unlock();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "/photos/crashed.jpg");
    // Starting the service also settles the journal entry, so the next start has nothing left to
    // list.
    EXPECT_TRUE(AppIntrospect::actionDidFinish("FreeImageImport_0", ignored));
}

// An import asks the service of every file it takes: a header whose picture could never be
// loaded, a Photoshop document whose image data cannot hold its pixels or a picture beyond
// what a canvas holds, is refused with why; whole files of the formats it reads are taken.
TEST_F(FreeImageServiceTest, AHeaderDeclaringAPictureThatCannotBeLoadedIsRefusedWithWhy)
{
    REQUIRE_PREREQUISITE(haveProgram("convert"), "ImageMagick (convert)");
    FreeImageService* service = f.start();
    // An uncompressed true-colour Targa header of 60000 x 60000, and a few pixels.
    std::string targa = std::string("\0\0\x02", 3) + std::string(9, '\0') + declaring::little16(60000)
        + declaring::little16(60000) + std::string("\x18\x20", 2) + std::string(12, '\x40');
    // The sizes decide the cases: raw.psd needs 2000 x 1000 x 3 = 6,000,000 bytes and has one
    // fewer, and header.psd declares 900 million pixels with no image data behind them. The
    // Targa's 3.6 billion pixels would take 14.4 billion bytes at four each. text.psd has no
    // header to read a size from, so its reason names none.
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        { "header.psd", declaring::photoshopHeader(30000, 30000) + declaring::big32(0),
            "damaged: its header declares 30000 x 30000 pixels, more than the file holds" },
        { "raw.psd", declaring::photoshopFile(2000, 1000, 0, std::string(2000 * 1000 * 3 - 1, '\x7F')),
            "damaged: its header declares 2000 x 1000 pixels, more than the file holds" },
        { "packed.psd", declaring::photoshopFile(10000, 10000, 1, std::string(4096, '\0')),
            "damaged: its header declares 10000 x 10000 pixels, more than the file holds" },
        { "text.psd", "not what Photoshop writes", "damaged, or not a picture of its kind" },
        { "huge.tga", targa, "too large to show: its 60000 x 60000 pixels need more memory than a picture may take" },
    };
    for (const Case& c : cases) {
        std::string path = f.file(c.name);
        writeText(path, c.bytes);
        EXPECT_EQ(service->contentProblem(String(path.c_str())).asCString(), c.reason) << c.name;
    }
    // Exactly the raw image data the header declares.
    std::string exact = f.file("exact.psd");
    // One byte more than raw.psd above, which puts the limit exactly at the declared size.
    writeText(exact, declaring::photoshopFile(2000, 1000, 0, std::string(2000 * 1000 * 3, '\x7F')));
    EXPECT_EQ(service->contentProblem(String(exact.c_str())).asCString(), std::string());

    // flat.psd is made large on purpose: a whole document declaring 9,000,000 pixels must not be
    // taken for a damaged one.
    for (const char* name : { "layers.psd", "flat.psd", "scan.tga", "scan.pcx", "scan.sgi" }) {
        std::string path = f.image(name, std::string(name) == "flat.psd" ? "3000x3000" : "64x48", "gradient:red-blue");
        // image() returns an empty string when convert fails, so a failing tool isn't mistaken for
        // a refused picture.
        ASSERT_FALSE(path.empty()) << name;
        EXPECT_EQ(service->contentProblem(String(path.c_str())).asCString(), std::string()) << name;
    }
}
