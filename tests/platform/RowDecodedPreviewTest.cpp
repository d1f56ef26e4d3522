#include "platform/TemporaryFolder.h"
#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/SystemImageSource.h"
#include "support/DeclaringFiles.h"
#include "support/PeakResident.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace orvel;

namespace {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint32_t> decoded(SystemImageSource& source, int width, int height, bool& ok)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0x12345678u);
    ok = source.decodeInto(pixels.data(), width, height);
    return pixels;
}

// The whole picture through the desktop's loader, shrunk by it on closing: how these previews
// were made before they were decoded in rows.
std::vector<uint32_t> wholePictureDecode(const std::string& path, int width, int height, int& orientation)
{
    std::vector<uint32_t> pixels;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_set_size(loader, width, height);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bool fed = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (fed && closed && pixbuf) {
        const gchar* option = gdk_pixbuf_get_option(pixbuf, "orientation");
        orientation = option ? std::atoi(option) : 0;
        int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
        bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const guint8* base = gdk_pixbuf_read_pixels(pixbuf);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const guint8* p = base + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
                pixels.push_back(uint32_t(alpha ? p[3] : 255) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
    }
    if (error)
        g_error_free(error);
    g_object_unref(loader);
    return pixels;
}

// The largest difference of a channel between two pictures; colours where both are fully
// transparent do not count.
int largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::string& where, int width)
{
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        bool invisible = (a[i] >> 24) == 0 && (b[i] >> 24) == 0;
        for (int shift = invisible ? 24 : 0; shift <= 24; shift += 8) {
            int difference = std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF));
            if (difference > largest) {
                largest = difference;
                std::ostringstream text;
                text << "at " << i % size_t(width) << "," << i / size_t(width) << ": " << std::hex << a[i] << " against " << b[i];
                where = text.str();
            }
        }
    }
    return largest;
}

// Gradients, noise and shapes, so that the files compress as real pictures do and the filter's
// every tap shows.
const char* picture = "-seed 7 -size 601x403 plasma: -attenuate 0.5 +noise Gaussian -fill none -stroke black "
                      "-strokewidth 3 -draw \"circle 300,200 300,60\" -draw \"line 0,0 600,402\" -alpha off -depth 8";
// Its alpha: a ramp from opaque to clear with a clear hole.
const char* withAlpha = "\\( -size 601x403 gradient:white-black -fill black -draw \"rectangle 40,40 90,90\" \\) "
                        "-alpha off -compose CopyOpacity -composite";

struct Kind {
    const char* name;
    std::string options;
    // The same picture in a form the desktop's loader decodes right, where it errs on this one.
    std::string reference {};
};

class RowDecodedPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run(std::string("convert ") + picture + " " + base)); }

    // The picture in a file of the kind; options that end in a format's name ("PNG24:") name
    // the file's.
    std::string make(const Kind& kind)
    {
        std::string path = folder / kind.name;
        std::string separator = !kind.options.empty() && kind.options.back() == ':' ? "" : " ";
        EXPECT_TRUE(run("convert " + base + " " + kind.options + separator + path)) << kind.name;
        return path;
    }

    // Every kind at sizes that shrink evenly, unevenly, one side only, to a pixel and not at
    // all: within one level of the whole picture shrunk by the desktop's loader.
    void expectAsTheWholePictureDecode(const std::vector<Kind>& kinds)
    {
        struct Size {
            int width, height;
        } sizes[] = { { 150, 100 }, { 97, 67 }, { 128, 86 }, { 601, 200 }, { 40, 403 }, { 1, 1 }, { 601, 403 } };
        for (const Kind& kind : kinds) {
            std::string path = make(kind);
            std::string reference = kind.reference.empty() ? path : make({ "reference.tif", kind.reference });
            for (const Size& size : sizes) {
                SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
                SystemImageSource source(path);
                ASSERT_EQ(source.width(), 601);
                ASSERT_EQ(source.height(), 403);
                bool ok = false;
                std::vector<uint32_t> ours = decoded(source, size.width, size.height, ok);
                ASSERT_TRUE(ok) << source.error();
                int orientation = -1;
                std::vector<uint32_t> whole = wholePictureDecode(reference, size.width, size.height, orientation);
                ASSERT_EQ(whole.size(), ours.size());
                std::string where;
                EXPECT_LE(largestDifference(ours, whole, where, size.width), 1) << where;
                EXPECT_EQ(source.orientation(), orientation);
                EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0);
            }
        }
    }

    TemporaryFolder folder;
    std::string base = folder / "picture.miff";
};

TEST_F(RowDecodedPreviewTest, PNGKindsLookAsTheWholePictureShrunk)
{
    expectAsTheWholePictureDecode({
        { "rgb.png", "PNG24:" },
        { "rgba.png", std::string(withAlpha) + " PNG32:" },
        { "palette.png", "-colors 180 PNG8:" },
        { "palette-transparent.png", std::string(withAlpha) + " -channel A -threshold 50% +channel PNG8:" },
        { "grey.png", "-colorspace Gray -depth 8" },
        { "grey4.png", "-colorspace Gray -depth 4" },
        { "bilevel.png", "-monochrome" },
        { "grey-alpha.png", std::string("-colorspace Gray ") + withAlpha + " -define png:color-type=4" },
        { "rgb16.png", "-depth 16 PNG48:" },
        { "rgba16.png", std::string(withAlpha) + " -depth 16 PNG64:" },
        { "interlaced.png", "-interlace PNG PNG24:" },
        { "interlaced-rgba.png", std::string(withAlpha) + " -interlace PNG PNG32:" },
        { "interlaced-grey16.png", "-colorspace Gray -depth 16 -interlace PNG" },
    });
}

TEST_F(RowDecodedPreviewTest, WebPKindsLookAsTheWholePictureShrunk)
{
    expectAsTheWholePictureDecode({
        { "lossless.webp", "-define webp:lossless=true" },
        { "lossless-alpha.webp", std::string(withAlpha) + " -define webp:lossless=true" },
        { "lossy.webp", "-quality 80" },
        { "lossy-alpha.webp", std::string(withAlpha) + " -quality 80" },
    });
}

TEST_F(RowDecodedPreviewTest, TIFFKindsLookAsTheWholePictureShrunk)
{
    expectAsTheWholePictureDecode({
        { "plain.tif", "-compress None" },
        { "lzw.tif", "-compress LZW" },
        { "deflate.tif", "-compress Zip" },
        { "one-strip.tif", "-compress Zip -define tiff:rows-per-strip=403" },
        // One strip, read a row at a time where its samples are taken as they are.
        { "one-strip-grey.tif", "-colorspace Gray -compress LZW -define tiff:rows-per-strip=403" },
        { "one-strip-rgb16.tif", "-depth 16 -compress Zip -define tiff:rows-per-strip=403" },
        { "one-strip-palette.tif", "-colors 100 -type Palette -define tiff:rows-per-strip=403" },
        { "one-strip-jpeg.tif", "-compress JPEG -quality 90 -define tiff:rows-per-strip=403" },
        { "tiles.tif", "-compress LZW -define tiff:tile-geometry=128x128" },
        { "rgb16.tif", "-depth 16 -compress Zip" },
        { "grey.tif", "-colorspace Gray -compress LZW" },
        // libtiff's conversion, and so the desktop's loader, takes the samples of the tiles cut
        // by the right edge from the wrong places in 16-bit grey: its strips show the picture.
        { "grey16-tiles.tif", "-colorspace Gray -depth 16 -define tiff:tile-geometry=64x64", "-colorspace Gray -depth 16" },
        { "rgb16-tiles.tif", "-depth 16 -compress Zip -define tiff:tile-geometry=64x64" },
        { "palette.tif", "-colors 100 -type Palette" },
        { "planes.tif", "-interlace Plane -compress LZW" },
        { "jpeg.tif", "-compress JPEG -quality 90" },
    });
}

// libtiff flips the rows of orientations 1 to 4, bands read from the bottom for those stored
// bottom up, and what is left is stated as before.
TEST_F(RowDecodedPreviewTest, TIFFOrientationsAsTheWholePictureDecode)
{
    const char* names[] = { "TopLeft", "TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom",
        "LeftBottom" };
    std::vector<Kind> kinds;
    std::vector<std::string> fileNames;
    for (int orientation = 1; orientation <= 8; ++orientation)
        fileNames.push_back("oriented" + std::to_string(orientation) + ".tif");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        std::string strips = orientation % 2 ? " -define tiff:rows-per-strip=50" : " -define tiff:tile-geometry=64x64";
        kinds.push_back({ fileNames[size_t(orientation - 1)].c_str(),
            std::string("-orient ") + names[orientation - 1] + strips + " -compress LZW" });
    }
    expectAsTheWholePictureDecode(kinds);
}

} // namespace

namespace {

void cut(const std::string& path, double keptFraction)
{
    std::filesystem::resize_file(path, uintmax_t(double(std::filesystem::file_size(path)) * keptFraction));
}

// Bytes from the middle of the file on overwritten with others: a PNG chunk's checksum no
// longer matches, a TIFF's LZW strips no longer decode (its directory, at the end, is kept).
void damage(const std::string& path, size_t count)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(std::streamoff(std::filesystem::file_size(path) / 2));
    for (size_t i = 0; i < count; ++i)
        file.put(char(i * 151 + 17));
}

// Cut after the chunks before the image data and the image data's chunk header.
void cutBeforeImageData(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t at = bytes.find("IDAT");
    ASSERT_NE(at, std::string::npos);
    std::filesystem::resize_file(path, at + 4);
}

// A file cut short in its rows shows those it has, the rest left clear, and says it was cut;
// an interlaced one shows its first passes over the whole picture. Cut before its rows, or
// damaged, it fails with the reason; none keeps any of the shared budget.
TEST_F(RowDecodedPreviewTest, CutAndDamagedPNGs)
{
    std::string plain = make({ "cut.png", "PNG24:" }), interlaced = make({ "cut-interlaced.png", "-interlace PNG PNG24:" });
    std::string header = make({ "header.png", "PNG24:" }), damaged = make({ "damaged.png", "PNG24:" });
    int orientation;
    std::vector<uint32_t> whole = wholePictureDecode(plain, 150, 100, orientation);
    cut(plain, 0.5);
    cut(interlaced, 0.7);
    cutBeforeImageData(header);
    damage(damaged, 1);

    bool ok = false;
    SystemImageSource cutSource(plain);
    std::vector<uint32_t> pixels = decoded(cutSource, 150, 100, ok);
    ASSERT_TRUE(ok) << cutSource.error();
    EXPECT_EQ(cutSource.error(), "the PNG data ends early: the file is truncated");
    std::string where;
    std::vector<uint32_t> top(pixels.begin(), pixels.begin() + 150 * 30), wholeTop(whole.begin(), whole.begin() + 150 * 30);
    EXPECT_LE(largestDifference(top, wholeTop, where, 150), 1) << where;
    EXPECT_EQ(pixels.back(), 0u) << "the rows past the cut are clear";

    SystemImageSource interlacedSource(interlaced);
    pixels = decoded(interlacedSource, 150, 100, ok);
    ASSERT_TRUE(ok) << interlacedSource.error();
    EXPECT_EQ(interlacedSource.error(), "the PNG data ends early: the file is truncated");
    int opaque = int(std::count_if(pixels.begin(), pixels.end(), [](uint32_t word) { return word >> 24 == 0xFF; }));
    EXPECT_EQ(opaque, 150 * 100) << "the first passes cover the picture";
    int64_t difference = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        difference += std::abs(int(pixels[i] >> 8 & 0xFF) - int(whole[i] >> 8 & 0xFF));
    EXPECT_LT(difference / int64_t(pixels.size()), 16) << "the first passes' picture is the picture";

    // Near its own size, an interlaced file's passes are put together before they shrink: cut,
    // it shows what they hold.
    SystemImageSource nearFullSize(interlaced);
    pixels = decoded(nearFullSize, 601, 200, ok);
    ASSERT_TRUE(ok) << nearFullSize.error();
    EXPECT_EQ(nearFullSize.error(), "the PNG data ends early: the file is truncated");
    EXPECT_EQ(pixels[0] >> 24, 0xFFu);

    SystemImageSource headerSource(header);
    ASSERT_TRUE(headerSource.hasImage());
    decoded(headerSource, 150, 100, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(headerSource.error(), "the PNG data ends before the image data");

    SystemImageSource damagedSource(damaged);
    decoded(damagedSource, 150, 100, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(damagedSource.error().rfind("the PNG data is damaged: ", 0), 0u) << damagedSource.error();
    EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0);
}

// A lossy WebP cut short shows the rows it holds; one cut in its header, or a lossless one of
// many megapixels asked at any size, fails with why before anything is decoded. An animated one
// is left to the desktop's loader, which shows its first frame.
TEST_F(RowDecodedPreviewTest, CutLargeAndAnimatedWebPs)
{
    std::string lossy = make({ "cut.webp", "-quality 80" });
    int orientation;
    std::vector<uint32_t> whole = wholePictureDecode(lossy, 150, 100, orientation);
    std::string header = make({ "header.webp", "-quality 80" });
    cut(lossy, 0.6);
    std::filesystem::resize_file(header, 40);

    bool ok = false;
    SystemImageSource cutSource(lossy);
    std::vector<uint32_t> pixels = decoded(cutSource, 150, 100, ok);
    ASSERT_TRUE(ok) << cutSource.error();
    EXPECT_EQ(cutSource.error().rfind("the WebP file is cut short: ", 0), 0u) << cutSource.error();
    std::vector<uint32_t> top(pixels.begin(), pixels.begin() + 150 * 20), wholeTop(whole.begin(), whole.begin() + 150 * 20);
    std::string where;
    EXPECT_LE(largestDifference(top, wholeTop, where, 150), 1) << where;
    EXPECT_EQ(pixels.back(), 0u) << "the rows past the cut are clear";

    SystemImageSource headerSource(header);
    decoded(headerSource, 150, 100, ok);
    EXPECT_FALSE(ok);

    std::string large = folder / "large.webp";
    std::ofstream(large, std::ios::binary) << declaring::webpFile(16383, 16383);
    ASSERT_TRUE(run("identify " + large)) << "other programs read it";
    SystemImageSource largeSource(large);
    ASSERT_EQ(largeSource.width(), 16383);
    EXPECT_FALSE(largeSource.fitsDecodeAt(256, 256));
    EXPECT_EQ(largeSource.refusal(), SystemImageSource::Refusal::tooLarge);
    EXPECT_EQ(largeSource.error().rfind("the WebP picture is too large to decode", 0), 0u) << largeSource.error();

    std::string animated = folder / "animated.webp";
    ASSERT_TRUE(run("convert -size 60x40 xc:red xc:blue -loop 0 " + animated));
    SystemImageSource animatedSource(animated);
    ASSERT_EQ(animatedSource.width(), 60);
    pixels = decoded(animatedSource, 30, 20, ok);
    ASSERT_TRUE(ok) << animatedSource.error();
    EXPECT_TRUE((pixels[0] >> 16 & 0xFF) > 0xF0 && (pixels[0] >> 8 & 0xFF) < 0x10 && (pixels[0] & 0xFF) < 0x10)
        << "the first frame's red: " << std::hex << pixels[0];
    EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0);
}

TEST_F(RowDecodedPreviewTest, DamagedTIFFsFail)
{
    for (const char* options : { "-compress LZW", "-compress LZW -define tiff:tile-geometry=64x64" }) {
        SCOPED_TRACE(options);
        std::string path = make({ "damaged.tif", options });
        damage(path, 4096);
        SystemImageSource source(path);
        ASSERT_TRUE(source.hasImage());
        bool ok = true;
        decoded(source, 150, 100, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(source.error().rfind("the TIFF data is damaged: ", 0), 0u) << source.error();
    }
    // Cut off, the directory at its end goes too: no image.
    std::string path = make({ "cut.tif", "-compress LZW" });
    cut(path, 0.6);
    EXPECT_FALSE(SystemImageSource(path).hasImage());
    EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0);
}

// A TIFF of one grey strip that declares width x height pixels in `stored` bytes (libtiff cuts
// only uncompressed strips into smaller ones) and holds 64 bytes.
void writeDeclaringTIFF(const std::string& path, uint32_t width, uint32_t height, uint16_t photometric,
    uint16_t compression = COMPRESSION_LZW, uint32_t stored = 0)
{
    declaring::TIFFPicture picture;
    picture.width = width, picture.height = height, picture.photometric = photometric;
    picture.compression = compression, picture.storedBytes = stored;
    std::ofstream(path, std::ios::binary) << declaring::tiffFile(picture);
}

// A file of a few bytes that declares a strip of more than a gigabyte (the desktop's loader
// takes up to two) fails as the file it is, one whose strip lies past its end, rather than ask
// for it, and so does one of 60000 x 60000 pixels; one that declares a small picture and holds
// less of it fails too. Read a row at a time (its grey needs no conversion),
// the large strip holds a row, and fails where its data ends.
TEST_F(RowDecodedPreviewTest, TIFFsThatDeclareMoreThanTheyHold)
{
    struct Case {
        uint32_t side;
        uint16_t photometric;
        const char* error;
    } cases[] = { { 20000, PHOTOMETRIC_MINISWHITE, "the TIFF data is damaged: its strips lie past the end of the file" },
        { 20000, PHOTOMETRIC_MINISBLACK, "the TIFF data is damaged: " },
        { 60000, PHOTOMETRIC_MINISBLACK, "the TIFF data is damaged: its strips lie past the end of the file" },
        { 200, PHOTOMETRIC_MINISWHITE, "the TIFF data is damaged: " }, { 200, PHOTOMETRIC_MINISBLACK, "the TIFF data is damaged: " } };
    int64_t peakBefore = peakResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " photometric " + std::to_string(c.photometric));
        std::string path = folder / ("declaring" + std::to_string(c.side) + ".tif");
        writeDeclaringTIFF(path, c.side, c.side, c.photometric);
        SystemImageSource source(path);
        ASSERT_TRUE(source.hasImage());
        bool ok = true;
        decoded(source, 100, 100, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(source.error().rfind(c.error, 0), 0u) << source.error();
    }
    EXPECT_LT(peakResidentBytes() - peakBefore, int64_t(64) << 20) << "refused before any pixel was allocated";
    EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0);
}

// Files of a few hundred bytes that declare pictures whose decode could never have its memory,
// at the sizes the program asks for them: their whole size capped to 100 million pixels (the
// Player's) and a preview's. Each is refused before a target is allocated for it, and a decode
// asked all the same takes none of it.
TEST_F(RowDecodedPreviewTest, PicturesThatCannotDecodeAreRefusedBeforeTheirTarget)
{
    std::string tall = folder / "tall.tif", honest = folder / "honest.tif", interlaced = folder / "interlaced.png",
                flat = folder / "flat.png";
    // One column of 536,870,911 rows: the shrinker's tables alone would take gigabytes.
    writeDeclaringTIFF(tall, 1, 536870911, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE);
    // 100 million pixels in 64 bytes of LZW, which no LZW data gives.
    writeDeclaringTIFF(honest, 10000, 10000, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 64);
    // Interlaced passes summed into a target near the picture's size take 20 bytes a pixel.
    std::ofstream(interlaced, std::ios::binary) << declaring::pngFile(20000, 20000, true);
    // 100 million pixels in 26 bytes of image data, which no deflate stream gives.
    std::ofstream(flat, std::ios::binary) << declaring::pngFile(10000, 10000, false);
    // A photograph of 16 x 16 pixels whose frame header says 10000 x 10000.
    std::string photo = folder / "photo.jpg";
    ASSERT_TRUE(run("convert -size 16x16 xc:gray " + photo));
    std::string jpeg = contentsOf(photo);
    size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    jpeg.replace(frame + 5, 4, "\x27\x10\x27\x10");
    writeText(photo, jpeg);
    struct Case {
        std::string path;
        int width, height;
        const char* error;
    } cases[] = {
        { photo, 1000, 1000, "the JPEG data is damaged: the file is far too short" },
        { tall, 1, 96000000, "the TIFF is too large to decode at this size" },
        { tall, 1, 128, "the TIFF is too large to decode at this size" },
        { honest, 1000, 1000, "the TIFF data is damaged: its strips hold too few bytes" },
        { interlaced, 8000, 7000, "the PNG is too large to decode at this size" },
        { flat, 1000, 1000, "the PNG data is damaged: its image data is far too short" },
    };
    int64_t peakBefore = peakResidentBytes();
    // Nor is any reader asked for the 2 GB that a text chunk of a 79-byte PNG declares.
    std::string chunk = folder / "chunk.png";
    std::ofstream(chunk, std::ios::binary) << declaring::pngFile(1, 1, false, 0x7FFFFFF0u);
    EXPECT_FALSE(SystemImageSource(chunk).hasImage());
    EXPECT_EQ(SystemImageSource::loadMetadataWithoutPixels(chunk), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        SystemImageSource source(c.path);
        ASSERT_TRUE(source.hasImage());
        EXPECT_FALSE(source.fitsDecodeAt(c.width, c.height));
        EXPECT_EQ(source.error().rfind(c.error, 0), 0u) << source.error();
        // Left uninitialised, the target takes no memory until it is written.
        std::unique_ptr<uint32_t[]> target(new uint32_t[size_t(c.width) * size_t(c.height)]);
        EXPECT_FALSE(source.decodeInto(target.get(), c.width, c.height));
    }
    EXPECT_LT(peakResidentBytes() - peakBefore, int64_t(64) << 20) << "refused before their memory was taken";
    EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0);
}

// Sizing a TIFF reads its directory, never the whole file: one made 300 MB long by a sparse
// tail is sized, twice as an import does, without its bytes in memory.
TEST_F(RowDecodedPreviewTest, SizingATIFFReadsOnlyItsDirectory)
{
    std::string path = make({ "long.tif", "-compress LZW" });
    std::filesystem::resize_file(path, uintmax_t(300) << 20);
    int64_t peakBefore = peakResidentBytes();
    for (int time = 0; time < 2; ++time) {
        SystemImageSource source(path);
        EXPECT_EQ(source.width(), 601);
        EXPECT_EQ(source.height(), 403);
    }
    EXPECT_LT(peakResidentBytes() - peakBefore, int64_t(64) << 20);
}

// libtiff hands out colours multiplied by their alpha; a half-clear red is still red, as the
// same picture in a PNG shows it, also when its one strip is read a row at a time.
TEST_F(RowDecodedPreviewTest, TranslucentTIFFsKeepTheirColours)
{
    for (const char* options : { "-define tiff:alpha=unassociated", "-define tiff:alpha=associated",
             "-define tiff:alpha=unassociated -define tiff:rows-per-strip=48 -compress Zip",
             "-define tiff:alpha=associated -define tiff:rows-per-strip=48 -depth 16 -compress LZW",
             "-define tiff:alpha=unassociated -define tiff:rows-per-strip=8 -compress Zip",
             "-define tiff:alpha=associated -define tiff:tile-geometry=16x16 -depth 16 -compress Zip" }) {
        SCOPED_TRACE(options);
        std::string path = folder / "translucent.tif", png = folder / "translucent.png";
        ASSERT_TRUE(run(std::string("convert -size 64x48 xc:red -alpha set -channel A -evaluate set 50% +channel ") + options
            + " " + path));
        ASSERT_TRUE(run("convert " + path + " PNG32:" + png));
        for (int size : { 64, 16 }) {
            bool ok = false;
            SystemImageSource tiff(path), same(png);
            std::vector<uint32_t> fromTIFF = decoded(tiff, size, size * 3 / 4, ok);
            ASSERT_TRUE(ok) << tiff.error();
            std::vector<uint32_t> fromPNG = decoded(same, size, size * 3 / 4, ok);
            ASSERT_TRUE(ok) << same.error();
            EXPECT_NEAR(int(fromTIFF[0] >> 16 & 0xFF), 255, 1);
            EXPECT_NEAR(int(fromTIFF[0] >> 24), 128, 1);
            std::string where;
            EXPECT_LE(largestDifference(fromTIFF, fromPNG, where, size), 1) << where;
        }
    }
}

} // namespace
