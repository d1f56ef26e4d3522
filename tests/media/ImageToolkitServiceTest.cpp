/*
 * Exercises one image service from the outside: which extensions it accepts, what it makes of a
 * file's header, which canvases it decodes, and what it does with loads a previous run left open.
 * Each fixture test gets its own home folder and a newly built service, in that order, because the
 * service's constructor reads the crash journal under that home. Extension tests use paths alone,
 * while the others write files, either with ImageMagick and ffmpeg through the shell or byte by
 * byte with small header builders. contentProblem answers with an empty string for a file that can
 * be taken and with a readable reason otherwise, so expectations compare that text.
 */
#include "media/AppIntrospect.h"
#include "media/MediaServer.h"
#include "media/formats/ImageToolkitMedia.h"
#include "media/formats/ImageToolkitService.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"
#include "support/DeclaringFiles.h"
#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace orvel;

namespace {

// The data folder is the test's own before the service reads its crash journal there.
bool useHome(const TemporaryFolder& home)
{
    // The last argument replaces a value already in the environment; with 0 the user's real home
    // would stay in force.
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setApplicationNames("Quillframe", "Tessaly");
    return true;
}

// The order of the members matters: C++ initialises them as declared, so the folder exists first,
// the environment then points to it, and only then is the service built. They are destroyed in
// reverse, so the folder outlives the service.
class ImageToolkitServiceTest : public testing::Test {
protected:
    TemporaryFolder home;
    // Nothing reads this value. It is a member so that its initialiser runs between those of its
    // neighbours, which a constructor body or SetUp would do too late.
    bool homeSet = useHome(home);
    // The table is the process's: every test starts from the system's list.
    ImageToolkitService service;
};

TEST_F(ImageToolkitServiceTest, TakesTheSystemFormatsAndTheFixedOnesWithoutRegardToCase)
{
    // Beyond mixed case, the list covers a name with no dot, a name ending in its dot, a film, and
    // sr2, a raw photo extension that is expected to stay unknown.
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

    // The codec name follows the extension asked for: jpg and jpeg are the same kind of picture
    // yet answer JPG and JPEG.
    EXPECT_EQ(ImageToolkitService::codecForExtension(String("jpg")).asCString(), "JPG");
    EXPECT_EQ(ImageToolkitService::codecForExtension(String("jpeg")).asCString(), "JPEG");
    EXPECT_EQ(ImageToolkitService::codecForExtension(String("png")).asCString(), "PNG");

    // Nothing here creates /p/a.tif: the item is made from the extension alone, and stays
    // MediaNotLoaded with the caller's flags kept as given.
    Media* media = service.initMedia(String("/p/a.tif"), MediaRequestPreviewOnly);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->url.asCString(), "/p/a.tif");
    EXPECT_EQ(media->loadState, MediaNotLoaded);
    EXPECT_EQ(media->requestFlags, MediaRequestPreviewOnly);
    EXPECT_EQ(media->mediaType(), MediaTypeImage);
    service.releaseMedia(media);
    // An extension that is not supported gives null, so there is no item to release.
    EXPECT_EQ(service.initMedia(String("/p/notes.txt"), 0), nullptr);
}

TEST_F(ImageToolkitServiceTest, TypeIdentifiersBecomeExtensionsAndCodecNames)
{
    // The codec name is the identifier without its first dotted part, with dots turned into spaces
    // and in capitals: com.compuserve.gif gives COMPUSERVE GIF. An identifier without dots is kept
    // whole, so single gives SINGLE. Where the extension is empty, a three-letter piece of the
    // identifier serves instead, as crw does from crw-raw-image.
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
    // When two identifiers claim one extension the later wins, so dup answers EXAMPLE SECOND. EPX
    // finds the entry added as épx, so accents are dropped as well as case. The last three expect
    // an empty name: emp had an empty identifier, sr2 is not taken even when listed, and lon shows
    // that longname is not cut to three letters.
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
    // Removal goes by extension and not by format: jpeg stays although it names the same kind of
    // picture, while jpg is refused in either case and by initMedia too.
    service.disableExt(String("jpg"));
    EXPECT_FALSE(service.supportExt(String("JPG")));
    EXPECT_TRUE(service.supportExt(String("jpeg")));
    EXPECT_EQ(service.urlToType(String("/p/a.jpg")), MediaTypeUnknown);
    EXPECT_EQ(service.initMedia(String("/p/a.jpg"), 0), nullptr);
    // Disabling an extension that is not in the table must do no harm.
    service.disableExt(String("never-listed"));
    // Even an empty list brings jpg back, so a disabled extension lasts only until the next
    // addFormats.
    service.addFormats({});
    EXPECT_TRUE(service.supportExt(String("jpg")));
}

TEST_F(ImageToolkitServiceTest, LoadsLeftOpenByThePreviousRunAreListedAndClosed)
{
    // The list is static and shared by the whole process, so entries from earlier services are
    // cleared first, under its lock.
    MediaServer::introspectFailledMediaLock.lock();
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaLock.unlock();
    // The main-thread worker takes the index after the pooled ones, at most the processor count.
    String mainWorker = ImageToolkitService::journalActionName(sysNProcessors());
    String beyond = ImageToolkitService::journalActionName(sysNProcessors() + 1);
    // Actions begun and not finished are what a run that died during a load leaves behind.
    AppIntrospect::beginAction(String("ImageToolkitImport_0"), String("/photos/a.jpg"));
    AppIntrospect::beginAction(String("ImageToolkitImport_1"), String("/photos/Été.png"));
    AppIntrospect::beginAction(mainWorker, String("/photos/b.jpg"));
    AppIntrospect::beginAction(beyond, String("/photos/c.jpg"));

    // The constructor is what examines the journal, and the fixture's service was built before
    // these entries existed, so a second one is needed. It can go at once, since its findings are
    // in the static list.
    delete new ImageToolkitService;
    MediaServer::introspectFailledMediaLock.lock();
    // Copied while locked, so that the comparison below runs without holding the lock.
    std::vector<String> files = MediaServer::introspectFailledMedia;
    MediaServer::introspectFailledMediaLock.unlock();
    std::vector<std::string> listed;
    for (const String& file : files)
        listed.push_back(file.asCString());
    // Sorted because the order in which workers are examined is not part of what is tested.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected { "/photos/a.jpg", "/photos/b.jpg" };
    // With one processor, index 1 is the main-thread worker's own, so b.jpg takes the place of
    // Été.png. Appending it last keeps the expected list sorted: É starts with byte 0xC3, which
    // sorts after the letters a and b.
    if (sysNProcessors() > 1)
        expected.push_back("/photos/Été.png");
    EXPECT_EQ(listed, expected);
    String info;
    // True means the action was no longer open, so the service closed what it listed.
    EXPECT_TRUE(AppIntrospect::actionDidFinish(String("ImageToolkitImport_0"), info));
    EXPECT_TRUE(AppIntrospect::actionDidFinish(mainWorker, info));
    // Beyond the workers examined: left for a run with more processors.
    EXPECT_FALSE(AppIntrospect::actionDidFinish(beyond, info));
    // The service left this entry open, so the test closes it itself.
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
    // A pixel is 32 bits with alpha on top, then red, green and blue: an opaque #3366cc reads as
    // 0xFF3366CC.
    EXPECT_EQ(canvas->lockPixels(true)[0], 0xFF3366CCu);
    canvas->unlockPixels();
    canvas->release();

    // Text under a picture's name and a path with no file both give null, with no canvas to
    // release.
    EXPECT_EQ(service.createCanvasFromURL(String(notImage.c_str())), nullptr);
    EXPECT_EQ(service.createCanvasFromURL(String((home / "missing.png").c_str())), nullptr);
}

// A file whose name says it is a picture or a page but whose header says otherwise is refused
// with a reason before it becomes an item; a Photoshop document that no reader takes is still
// taken for the thumbnail it stores.
TEST_F(ImageToolkitServiceTest, TheHeaderMustReadAsTheKindTheNameSays)
{
    TemporaryFolder folder;
    std::string picture = folder / "shot.png";
    ASSERT_EQ(std::system(("convert -size 8x6 xc:red " + picture).c_str()), 0);
    // PDF and EPS are judged by their opening bytes, so a bare %PDF-1.4 line passes with no
    // document behind it. EPS has two valid openings: the %!PS text and the four-byte signature of
    // the DOS binary form. damaged.jpg does begin with JPEG's start marker, so matching those two
    // bytes alone would wrongly accept it.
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
        { "layers.psd", "not what Photoshop writes", false },
    };
    EXPECT_TRUE(service.contentProblem(String(picture.c_str())).isEmpty());
    for (const Case& c : cases) {
        std::string path = folder / c.name;
        writeText(path, c.content);
        EXPECT_EQ(service.contentProblem(String(path.c_str())).isEmpty(), c.readable) << c.name;
    }
    // A missing file also yields a reason, so an empty answer implies that the file could be read.
    EXPECT_FALSE(service.contentProblem(String((folder / "gone.png").c_str())).isEmpty());

    // No channels, so no reader decodes its image; its resources hold the thumbnail (1036):
    // Photoshop's 28-byte header, then a JPEG.
    std::string thumbnail = folder / "thumbnail.jpg";
    ASSERT_EQ(std::system(("convert -size 16x12 xc:navy " + thumbnail).c_str()), 0);
    std::ifstream jpegFile(thumbnail, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(jpegFile)), std::istreambuf_iterator<char>());
    // Photoshop pads resource data to an even length: 301 bytes become 302, while 300 stay 300.
    jpeg.resize((jpeg.size() + 1) / 2 * 2, '\0');
    std::string data = std::string(28, '\0') + jpeg;
    // The bytes 04 0C are 1036 in big-endian order, and the two zeros after them are an empty,
    // padded name. The explicit length keeps those zeros, where a plain literal would end at the
    // first one.
    std::string resource = std::string("8BIM\x04\x0C\0\0", 8) + declaring::big32(uint32_t(data.size())) + data;
    // In order: signature and version 1, six reserved bytes, the channel count, height 12 before
    // width 16, depth 8 and colour mode 3 (RGB), then the length-prefixed colour, resource and
    // layer sections, and the compression field. A wrong length would shift everything after it.
    std::string document = std::string("8BPS\0\x01", 6) + std::string(6, '\0') + std::string("\0\0", 2)
        + declaring::big32(12) + declaring::big32(16) + std::string("\0\x08\0\x03", 4) + declaring::big32(0)
        + declaring::big32(uint32_t(resource.size())) + resource + declaring::big32(0) + std::string("\0\0", 2);
    writeText(folder / "thumbnail.psd", document);
    EXPECT_EQ(service.contentProblem(String((folder / "thumbnail.psd").c_str())).asCString(), std::string());
}

// Names copied from other systems are often decomposed on disk while the program holds them
// composed: the file is still read, through the composed path, and not refused as damaged.
TEST_F(ImageToolkitServiceTest, AFileNamedDecomposedOnDiskReadsThroughItsComposedPath)
{
    TemporaryFolder folder;
    // The decomposed form writes A and o followed by combining marks, the composed one uses single
    // letters Å and ö. They look alike but differ in bytes, so opening the composed path as it
    // stands would not find the file where names are compared byte by byte.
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
    // PDF is checked apart from the pictures, as it is judged by its header and not decoded to a
    // canvas here.
    writeText(folder / (decomposed + ".pdf"), "%PDF-1.4\n");
    EXPECT_TRUE(service.contentProblem(String((folder / (composed + ".pdf")).c_str())).isEmpty());
}

} // namespace

namespace {

using declaring::big16;
using declaring::big32;
using declaring::photoshopFile;
using declaring::little16;
using declaring::little32;

// A JPEG whose frame declares width x height and whose file ends right after it.
std::string jpegFrameOnly(uint16_t width, uint16_t height)
{
    return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + big16(height) + big16(width)
        + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

// The codes are 3 bits wide and read from the low end, so the bytes 44 01 give 4 (clear), 0 (a
// single pixel) and 5 (end), whatever size the screen declares.
std::string gifScreen(uint16_t width, uint16_t height)
{
    // The logical screen, then one image of that size whose data is a clear code and the end.
    return std::string("GIF89a") + little16(width) + little16(height) + std::string("\x00\x00\x00", 3) + "\x2C"
        + little16(0) + little16(0) + little16(width) + little16(height) + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

// The file header takes 14 bytes and the info header 40, so pixels start at 54. Four bytes of them
// follow, making 58 in all, however large the declared picture.
std::string bmpHeader(int32_t width, int32_t height)
{
    std::string info = little32(40) + little32(uint32_t(width)) + little32(uint32_t(height)) + little16(1)
        + little16(24) + little32(0) + little32(0) + little32(2835) + little32(2835) + little32(0) + little32(0);
    return std::string("BM") + little32(14 + 40 + 4) + little32(0) + little32(14 + 40) + info + std::string(4, '\0');
}

// The empty line ends the header, and the size line after it gives height first.
std::string radianceHeader(int width, int height)
{
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width)
        + "\n" + std::string(16, '\x02');
}

// A file that cannot be opened gives an empty string, not an error, so callers must check what
// they got.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

// What an import asks of every file: a header that declares a picture its file cannot hold, or
// one beyond what a decode may take, is refused with why, before the picture ever becomes an
// item that shows nothing; every whole file of each kind the system reads, large ones that
// compress to little among them, is taken.
TEST_F(ImageToolkitServiceTest, AHeaderDeclaringAPictureThatCannotBeShownIsRefusedWithWhy)
{
    REQUIRE_PREREQUISITE(haveProgram("convert"), "ImageMagick (convert)");
    TemporaryFolder folder;
    const std::string damaged60000 = "damaged: its header declares 60000 x 60000 pixels, more than the file holds";
    // 50000 x 50000 at one byte a pixel is 2,500,000,000, beyond a signed 32-bit number but within
    // an unsigned one, while only 8 bytes are held.
    declaring::TIFFPicture pastTheEnd;
    pastTheEnd.width = pastTheEnd.height = 50000;
    pastTheEnd.storedBytes = 2500000000u;
    pastTheEnd.heldBytes = 8;
    // The reasons fall into three groups: a size the file cannot hold, a header that cannot be
    // read, and a size beyond the memory limit. The format decides between the first and last: at
    // 60000 x 60000 the PNG is called damaged, while the equally short GIF, BMP and HDR are called
    // too large. chunk.png declares only 1 x 1, so its refusal does not come from its dimensions.
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        { "huge.png", declaring::pngFile(60000, 60000, false), damaged60000 },
        { "interlaced.png", declaring::pngFile(20000, 20000, true),
            "damaged: its header declares 20000 x 20000 pixels, more than the file holds" },
        { "huge.tif", declaring::tiffFile(pastTheEnd),
            "damaged: its header declares 50000 x 50000 pixels, more than the file holds" },
        { "chunk.png", declaring::pngFile(1, 1, false, 0x7FFFFFF0u), "damaged, or not a picture of its kind" },
        { "frame.jpg", jpegFrameOnly(65000, 65000), "damaged, or not a picture of its kind" },
        { "huge.psd", photoshopFile(30000, 30000, 0, ""),
            "damaged: its header declares 30000 x 30000 pixels, more than the file holds" },
        { "short.psd", photoshopFile(10000, 10000, 1, std::string(4096, '\0')),
            "damaged: its header declares 10000 x 10000 pixels, more than the file holds" },
        { "nothing.psd", "8BPS", "damaged, or not a picture of its kind" },
        { "screen.gif", gifScreen(60000, 60000),
            "too large to show: its 60000 x 60000 pixels need more memory than a picture may take" },
        { "huge.bmp", bmpHeader(60000, 60000),
            "too large to show: its 60000 x 60000 pixels need more memory than a picture may take" },
        { "huge.hdr", radianceHeader(60000, 60000),
            "too large to show: its 60000 x 60000 pixels need more memory than a picture may take" },
    };
    for (const Case& c : cases) {
        std::string path = folder / c.name;
        writeText(path, c.bytes);
        EXPECT_EQ(service.contentProblem(String(path.c_str())).asCString(), c.reason) << c.name;
    }

    // A real photograph whose frame claims 100 million pixels in a few hundred bytes.
    std::string photograph = folder / "photo.jpg";
    ASSERT_EQ(std::system(("convert -size 16x16 xc:gray '" + photograph + "'").c_str()), 0);
    std::string jpeg = fileBytes(photograph);
    size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // From the marker, two bytes of marker, two of length and one of precision come before the
    // size, hence the offset 5; the four bytes replaced are height and width. The scan stays in
    // place, so unlike frame.jpg this file is refused for its size.
    jpeg.replace(frame + 5, 4, big16(10000) + big16(10000));
    writeText(photograph, jpeg);
    EXPECT_EQ(service.contentProblem(String(photograph.c_str())).asCString(),
        std::string("damaged: its header declares 10000 x 10000 pixels, more than the file holds"));

    // ImageMagick's resource limits stop short of the large pictures: ffmpeg makes those.
    REQUIRE_PREREQUISITE(haveProgram("ffmpeg"), "ffmpeg");
    // These guard against refusing too much. A flat 8000 x 8000 picture is 64 million pixels in a
    // small file, so a size check that expects too many bytes per pixel would call it damaged.
    const char* whole[][3] = {
        { "flat.png", "ffmpeg", "" },
        { "flat.jpg", "ffmpeg", "" },
        { "flat.tif", "ffmpeg", "-compression_algo lzw" },
        { "noise.png", "convert", "-size 300x200 plasma:fractal" },
        { "deep.tif", "convert", "-size 640x480 gradient: -depth 16" },
        { "flat.gif", "convert", "-size 4000x4000 xc:'#336699'" },
        { "small.bmp", "convert", "-size 40x30 xc:orange" },
        { "leaf.webp", "convert", "-size 50x50 xc:orange" },
        { "layers.psd", "convert", "-size 64x48 gradient:red-blue" },
        { "flat.psd", "convert", "-size 3000x3000 xc:'#336699'" },
        { "sky.hdr", "convert", "-size 32x24 gradient:" },
    };
    for (const auto& [name, tool, arguments] : whole) {
        std::string path = folder / name;
        // tool is a character pointer, so it is wrapped in a string to compare text and not
        // addresses. The arguments stay unquoted for the shell to split, while the path is quoted.
        // For ffmpeg the picture is fixed and the arguments only add encoder options.
        std::string command = std::string(tool) == "ffmpeg"
            ? "ffmpeg -v error -y -f lavfi -i color=c=0x336699:s=8000x8000 -frames:v 1 " + std::string(arguments) + " '" + path + "'"
            : "convert " + std::string(arguments) + " '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
        // Comparing the text, not just whether it is empty, makes a failure print the reason
        // given.
        EXPECT_EQ(service.contentProblem(String(path.c_str())).asCString(), std::string()) << name;
    }
}
