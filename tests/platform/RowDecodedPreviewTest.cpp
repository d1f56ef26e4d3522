#include "platform/TemporaryFolder.h"
#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/SystemImageSource.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
            for (const Size& size : sizes) {
                SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
                SystemImageSource source(path);
                ASSERT_EQ(source.width(), 601);
                ASSERT_EQ(source.height(), 403);
                bool ok = false;
                std::vector<uint32_t> ours = decoded(source, size.width, size.height, ok);
                ASSERT_TRUE(ok) << source.error();
                int orientation = -1;
                std::vector<uint32_t> whole = wholePictureDecode(path, size.width, size.height, orientation);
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
        { "grey16-tiles.tif", "-colorspace Gray -depth 16 -define tiff:tile-geometry=64x64" },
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

// A little-endian TIFF of one LZW-compressed grey strip (libtiff cuts only uncompressed strips
// into smaller ones) that declares side x side pixels and holds a few bytes of them.
void writeDeclaringTIFF(const std::string& path, uint32_t side, uint16_t photometric)
{
    std::string bytes("II*\0\x08\0\0\0", 8);
    auto add16 = [&](uint32_t value) { bytes += char(value & 0xFF), bytes += char(value >> 8 & 0xFF); };
    auto add32 = [&](uint32_t value) { add16(value & 0xFFFF), add16(value >> 16); };
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = { { 256, 4, side }, { 257, 4, side }, { 258, 3, 8 }, { 259, 3, 5 }, { 262, 3, photometric }, { 273, 4, 0 },
        { 277, 3, 1 }, { 278, 4, side }, { 279, 4, side * side } };
    const uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
    add16(9);
    for (const Entry& entry : entries) {
        add16(entry.tag), add16(entry.type), add32(1);
        uint32_t value = entry.tag == 273 ? dataAt : entry.value;
        if (entry.type == 3)
            add16(value), add16(0);
        else
            add32(value);
    }
    add32(0);
    bytes += std::string(64, '\x80');
    std::ofstream(path, std::ios::binary) << bytes;
}

// The most memory the process has held, from /proc.
int64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) << 10;
    return -1;
}

// A file of a few bytes that declares a strip of more than a gigabyte (the desktop's loader
// takes up to two) fails rather than ask for it, and so does one of 60000 x 60000 pixels that
// the desktop's loader refuses and FreeImage would take whole; one that declares a small
// picture and holds less of it fails too. Read a row at a time (its grey needs no conversion),
// the large strip holds a row, and fails where its data ends.
TEST_F(RowDecodedPreviewTest, TIFFsThatDeclareMoreThanTheyHold)
{
    struct Case {
        uint32_t side;
        uint16_t photometric;
        const char* error;
    } cases[] = { { 20000, PHOTOMETRIC_MINISWHITE, "the TIFF is too large to decode: a strip needs" },
        { 20000, PHOTOMETRIC_MINISBLACK, "the TIFF data is damaged: " },
        { 60000, PHOTOMETRIC_MINISBLACK, "the image is too large to decode: its 60000 x 60000 pixels need" },
        { 200, PHOTOMETRIC_MINISWHITE, "the TIFF data is damaged: " }, { 200, PHOTOMETRIC_MINISBLACK, "the TIFF data is damaged: " } };
    int64_t peakBefore = peakResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " photometric " + std::to_string(c.photometric));
        std::string path = folder / ("declaring" + std::to_string(c.side) + ".tif");
        writeDeclaringTIFF(path, c.side, c.photometric);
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

// libtiff hands out colours multiplied by their alpha; a half-clear red is still red, as the
// same picture in a PNG shows it, also when its one strip is read a row at a time.
TEST_F(RowDecodedPreviewTest, TranslucentTIFFsKeepTheirColours)
{
    for (const char* options : { "-define tiff:alpha=unassociated", "-define tiff:alpha=associated",
             "-define tiff:alpha=unassociated -define tiff:rows-per-strip=48 -compress Zip",
             "-define tiff:alpha=associated -define tiff:rows-per-strip=48 -depth 16 -compress LZW" }) {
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
