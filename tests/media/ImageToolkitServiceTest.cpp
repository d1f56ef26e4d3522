#include "media/AppIntrospect.h"
#include "media/formats/ImageToolkitMedia.h"
#include "media/formats/ImageToolkitService.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvel;

namespace {

class ImageToolkitServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
    }

    // The table is the process's: every test starts from the system's list.
    ImageToolkitService service;
    TemporaryFolder home;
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

TEST_F(ImageToolkitServiceTest, LoadsLeftOpenByThePreviousRunAreCollectedAndClosed)
{
    AppIntrospect::beginAction(String("ImageToolkitImport_0"), String("/photos/a.jpg"));
    AppIntrospect::beginAction(String("ImageToolkitImport_1"), String("/photos/Été.png"));
    AppIntrospect::beginAction(String("ImageToolkitImport_2"), String("/photos/c.jpg"));

    std::vector<String> files = ImageToolkitService::collectUnfinishedLoads(2);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].asCString(), "/photos/a.jpg");
    EXPECT_EQ(files[1].asCString(), "/photos/Été.png");
    String info;
    EXPECT_TRUE(AppIntrospect::actionDidFinish(String("ImageToolkitImport_0"), info));
    EXPECT_TRUE(AppIntrospect::actionDidFinish(String("ImageToolkitImport_1"), info));
    // Beyond the workers examined: left for a run with more processors.
    EXPECT_FALSE(AppIntrospect::actionDidFinish(String("ImageToolkitImport_2"), info));
    EXPECT_TRUE(ImageToolkitService::collectUnfinishedLoads(2).empty());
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

} // namespace
