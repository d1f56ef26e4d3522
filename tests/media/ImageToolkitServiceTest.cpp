#include "media/AppIntrospect.h"
#include "media/MediaServer.h"
#include "media/formats/ImageToolkitMedia.h"
#include "media/formats/ImageToolkitService.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace orvel;

namespace {

// The data folder is the test's own before the service reads its crash journal there.
bool useHome(const TemporaryFolder& home)
{
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setApplicationNames("Quillframe", "Tessaly");
    return true;
}

class ImageToolkitServiceTest : public testing::Test {
protected:
    TemporaryFolder home;
    bool homeSet = useHome(home);
    // The table is the process's: every test starts from the system's list.
    ImageToolkitService service;
};

TEST_F(ImageToolkitServiceTest, TakesTheSystemFormatsAndTheFixedOnesWithoutRegardToCase)
{
    struct Case {
        const char* path;
        MediaType type;
    } cases[] = {
        { "/p/IMG_0001.jpg", MediaTypeImage },
        { "/p/scan.TIFF", MediaTypeImage },
        { "/p/a.tif", MediaTypeImage },
        { "/p/pano.hdr", MediaTypeImage },
        { "/p/logo.eps", MediaTypeImage },
        { "/p/report.PDF", MediaTypeImage },
        { "/p/leaf.webp", MediaTypeImage },
        { "/p/x.Jpg", MediaTypeImage },
        { "/p/x.JPG", MediaTypeImage },
        { "/p/shot.png", MediaTypeImage },
        { "/p/photo.sr2", MediaTypeUnknown },
        { "/p/README", MediaTypeUnknown },
        { "/p/file.", MediaTypeUnknown },
        { "/p/movie.mov", MediaTypeUnknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(service.urlToType(String(c.path)), c.type) << c.path;

    EXPECT_EQ(ImageToolkitService::codecForExtension(String("jpg")).asCString(), "JPG");
    EXPECT_EQ(ImageToolkitService::codecForExtension(String("jpeg")).asCString(), "JPEG");
    EXPECT_EQ(ImageToolkitService::codecForExtension(String("png")).asCString(), "PNG");

    Media* media = service.initMedia(String("/p/a.tif"), MediaRequestPreviewOnly);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->url.asCString(), "/p/a.tif");
    EXPECT_EQ(media->loadState, MediaNotLoaded);
    EXPECT_EQ(media->requestFlags, MediaRequestPreviewOnly);
    EXPECT_EQ(media->mediaType(), MediaTypeImage);
    service.releaseMedia(media);
    EXPECT_EQ(service.initMedia(String("/p/notes.txt"), 0), nullptr);
}

TEST_F(ImageToolkitServiceTest, TypeIdentifiersBecomeExtensionsAndCodecNames)
{
    service.addFormats({
        { "public.jpeg", "jpeg" },
        { "com.compuserve.gif", "gif" },
        { "com.canon.crw-raw-image", "" },
        { "org.example.longname-image", "" }, // no 3-letter piece: nothing
        { "single", "sgl" },
        { "", "emp" },
        { "com.sony.sr2-raw-image", "sr2" },
        { "com.example.first", "dup" },
        { "com.example.second", "dup" },
        { "com.example.accent", "\xC3\xA9px" }, // "épx"
    });
    struct Case {
        const char* extension;
        const char* codec;
    } cases[] = {
        { "jpeg", "JPEG" },
        { "GIF", "COMPUSERVE GIF" },
        { "crw", "CANON CRW-RAW-IMAGE" },
        { "sgl", "SINGLE" },
        { "dup", "EXAMPLE SECOND" },
        { "EPX", "EXAMPLE ACCENT" },
        { "emp", "" },
        { "sr2", "" },
        { "lon", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageToolkitService::codecForExtension(String(c.extension)).asCString(), c.codec) << c.extension;
}

TEST_F(ImageToolkitServiceTest, DisablingAnExtensionRemovesThatOneOnly)
{
    service.disableExt(String("jpg"));
    EXPECT_FALSE(service.supportExt(String("JPG")));
    EXPECT_TRUE(service.supportExt(String("jpeg")));
    EXPECT_EQ(service.urlToType(String("/p/a.jpg")), MediaTypeUnknown);
    EXPECT_EQ(service.initMedia(String("/p/a.jpg"), 0), nullptr);
    service.disableExt(String("never-listed"));
    service.addFormats({});
    EXPECT_TRUE(service.supportExt(String("jpg")));
}

TEST_F(ImageToolkitServiceTest, LoadsLeftOpenByThePreviousRunAreListedAndClosed)
{
    MediaServer::introspectFailledMediaLock.lock();
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaLock.unlock();
    // The main-thread worker takes the index after the pooled ones, at most the processor count.
    String mainWorker = ImageToolkitService::journalActionName(sysNProcessors());
    String beyond = ImageToolkitService::journalActionName(sysNProcessors() + 1);
    AppIntrospect::beginAction(String("ImageToolkitImport_0"), String("/photos/a.jpg"));
    AppIntrospect::beginAction(String("ImageToolkitImport_1"), String("/photos/Été.png"));
    AppIntrospect::beginAction(mainWorker, String("/photos/b.jpg"));
    AppIntrospect::beginAction(beyond, String("/photos/c.jpg"));

    delete new ImageToolkitService;
    MediaServer::introspectFailledMediaLock.lock();
    std::vector<String> files = MediaServer::introspectFailledMedia;
    MediaServer::introspectFailledMediaLock.unlock();
    std::vector<std::string> listed;
    for (const String& file : files)
        listed.push_back(file.asCString());
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected { "/photos/a.jpg", "/photos/b.jpg" };
    if (sysNProcessors() > 1)
        expected.push_back("/photos/Été.png");
    EXPECT_EQ(listed, expected);
    String info;
    EXPECT_TRUE(AppIntrospect::actionDidFinish(String("ImageToolkitImport_0"), info));
    EXPECT_TRUE(AppIntrospect::actionDidFinish(mainWorker, info));
    // Beyond the workers examined: left for a run with more processors.
    EXPECT_FALSE(AppIntrospect::actionDidFinish(beyond, info));
    AppIntrospect::finishAction(beyond);
}

TEST_F(ImageToolkitServiceTest, CanvasFromFileForCallersWithoutMedia)
{
    std::string image = home / "solid.png";
    std::string notImage = home / "notes.png";
    ASSERT_EQ(std::system(("convert -size 30x20 xc:'#3366cc' " + image).c_str()), 0);
    writeText(notImage, "plain text, not an image");

    Canvas* canvas = service.createCanvasFromURL(String(image.c_str()));
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->width(), 30);
    EXPECT_EQ(canvas->height(), 20);
    EXPECT_EQ(canvas->lockPixels(true)[0], 0xFF3366CCu);
    canvas->unlockPixels();
    canvas->release();

    EXPECT_EQ(service.createCanvasFromURL(String(notImage.c_str())), nullptr);
    EXPECT_EQ(service.createCanvasFromURL(String((home / "missing.png").c_str())), nullptr);
}

// A file whose name says it is a picture or a page but whose header says otherwise is refused
// with a reason before it becomes an item; a Photoshop file always has its stored thumbnail.
TEST_F(ImageToolkitServiceTest, TheHeaderMustReadAsTheKindTheNameSays)
{
    TemporaryFolder folder;
    std::string picture = folder / "shot.png";
    ASSERT_EQ(std::system(("convert -size 8x6 xc:red " + picture).c_str()), 0);
    struct Case {
        const char* name;
        const char* content;
        bool readable;
    } cases[] = {
        { "text.png", "only some text", false },
        { "damaged.jpg", "\xFF\xD8xxxxxxxxxxxxxxxxxxxxxxxxxxxx", false },
        { "report.pdf", "%PDF-1.4\n", true },
        { "letter.pdf", "Dear reader", false },
        { "logo.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", true },
        { "dos.eps", "\xC5\xD0\xD3\xC6 binary header", true },
        { "notes.eps", "no PostScript", false },
        { "layers.psd", "not what Photoshop writes", true },
    };
    EXPECT_TRUE(service.contentProblem(String(picture.c_str())).isEmpty());
    for (const Case& c : cases) {
        std::string path = folder / c.name;
        writeText(path, c.content);
        EXPECT_EQ(service.contentProblem(String(path.c_str())).isEmpty(), c.readable) << c.name;
    }
    EXPECT_FALSE(service.contentProblem(String((folder / "gone.png").c_str())).isEmpty());
}

// Names copied from other systems are often decomposed on disk while the program holds them
// composed: the file is still read, through the composed path, and not refused as damaged.
TEST_F(ImageToolkitServiceTest, AFileNamedDecomposedOnDiskReadsThroughItsComposedPath)
{
    TemporaryFolder folder;
    const std::string decomposed = "A\xCC\x8Angstro\xCC\x88m";
    const std::string composed = "\xC3\x85ngstr\xC3\xB6m";
    for (const char* extension : { ".jpg", ".png" }) {
        std::string onDisk = folder / (decomposed + extension);
        ASSERT_EQ(std::system(("convert -size 12x9 xc:teal '" + onDisk + "'").c_str()), 0);
        String held((folder / (composed + extension)).c_str());
        EXPECT_TRUE(service.contentProblem(held).isEmpty()) << extension;
        Canvas* canvas = service.createCanvasFromURL(held);
        ASSERT_NE(canvas, nullptr) << extension;
        EXPECT_EQ(canvas->width(), 12);
        canvas->release();
    }
    writeText(folder / (decomposed + ".pdf"), "%PDF-1.4\n");
    EXPECT_TRUE(service.contentProblem(String((folder / (composed + ".pdf")).c_str())).isEmpty());
}

} // namespace
