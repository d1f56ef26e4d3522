#include "support/TestPrerequisite.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ScaledJPEGDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

using namespace orvel;

namespace {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct RGB {
    int red, green, blue;
};

RGB colourOf(uint32_t word) { return { int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF) }; }

// 400 x 300: red, green / blue, white quadrants.
const char* quadrants = "-size 200x150 xc:red xc:lime +append \\( -size 200x150 xc:blue xc:white +append \\) -append";

class ScaledJPEGDecoderTest : public ::testing::Test {
protected:
    std::string image(const std::string& name, const std::string& options)
    {
        std::string path = folder / name;
        EXPECT_TRUE(run(std::string("convert ") + quadrants + " " + options + " -quality 95 " + path)) << options;
        return path;
    }

    TemporaryFolder folder;
};

TEST(ScaledJPEGDecoderScale, TheSmallestEighthThatCoversBothSides)
{
    struct Case {
        int width, height, targetWidth, targetHeight, eighths;
    } cases[] = {
        { 4000, 3000, 256, 192, 1 }, // 500 x 375 covers it
        { 4000, 3000, 501, 100, 2 },
        { 4000, 3000, 100, 376, 2 },
        { 4000, 3000, 4000, 3000, 8 },
        { 4000, 3000, 3999, 2999, 8 },
        { 4000, 3000, 3500, 10, 7 },
        { 9, 9, 3, 3, 2 }, // an eighth of 9 rounds up to 2, a quarter to 3
        { 100, 100, 300, 300, 8 }, // never above the full size
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledJPEGDecoder::coveringEighths(c.width, c.height, c.targetWidth, c.targetHeight), c.eighths)
            << c.width << "x" << c.height << " to " << c.targetWidth << "x" << c.targetHeight;
}

// Every kind of file and every size keeps the picture: each quadrant's colour at its centre and
// in the far corners, so that no row or column is left unwritten.
TEST_F(ScaledJPEGDecoderTest, KindsAndSizesKeepThePicture)
{
    struct Kind {
        const char* name;
        const char* options;
    } kinds[] = {
        { "baseline.jpg", "" },
        { "progressive.jpg", "-interlace JPEG" },
        { "cmyk.jpg", "-colorspace CMYK" },
        { "unsubsampled.jpg", "-sampling-factor 1x1" },
    };
    struct Size {
        int width, height;
    } sizes[] = { { 400, 300 }, { 100, 75 }, { 50, 38 }, { 37, 29 }, { 1, 1 }, { 399, 300 } };
    const RGB red { 255, 0, 0 }, green { 0, 255, 0 }, blue { 0, 0, 255 }, white { 255, 255, 255 };
    for (const Kind& kind : kinds) {
        std::string path = image(kind.name, kind.options);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(size.width) + "x"
                + std::to_string(size.height));
            int w = size.width, h = size.height;
            std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0u);
            ScaledJPEGDecoder decoder(path);
            ASSERT_TRUE(decoder.decodeInto(pixels.data(), w, h)) << decoder.error();
            EXPECT_EQ(decoder.orientation(), 0);
            auto expectNear = [&](int x, int y, RGB wanted) {
                uint32_t word = pixels[size_t(y) * size_t(w) + size_t(x)];
                RGB got = colourOf(word);
                EXPECT_EQ(word >> 24, 0xFFu) << x << "," << y;
                EXPECT_NEAR(got.red, wanted.red, 40) << x << "," << y;
                EXPECT_NEAR(got.green, wanted.green, 40) << x << "," << y;
                EXPECT_NEAR(got.blue, wanted.blue, 40) << x << "," << y;
            };
            if (w < 4) {
                // One pixel: the mean of all four.
                expectNear(0, 0, { 128, 128, 128 });
                continue;
            }
            expectNear(w / 4, h / 4, red);
            expectNear(3 * w / 4, h / 4, green);
            expectNear(w / 4, 3 * h / 4, blue);
            expectNear(3 * w / 4, 3 * h / 4, white);
            expectNear(0, 0, red);
            expectNear(w - 1, 0, green);
            expectNear(0, h - 1, blue);
            expectNear(w - 1, h - 1, white);
        }
    }
}

TEST_F(ScaledJPEGDecoderTest, TheOrientationTagIsReportedAndThePixelsLeftAsStored)
{
    REQUIRE_PREREQUISITE(run("exiftool -ver"), "exiftool");
    for (int orientation : { 1, 6, 8 }) {
        std::string path = image("tagged" + std::to_string(orientation) + ".jpg", "");
        ASSERT_TRUE(run("exiftool -overwrite_original -n -Orientation=" + std::to_string(orientation) + " " + path));
        std::vector<uint32_t> pixels(100 * 75);
        ScaledJPEGDecoder decoder(path);
        ASSERT_TRUE(decoder.decodeInto(pixels.data(), 100, 75)) << decoder.error();
        EXPECT_EQ(decoder.orientation(), orientation);
        EXPECT_GT(colourOf(pixels[10 * 100 + 10]).red, 200);
    }
}

// A file cut short shows the part that decodes, as other viewers do, at every scale and for
// progressive files too, and says it was truncated; the rows past the cut are the library's grey.
TEST_F(ScaledJPEGDecoderTest, FilesCutShortShowThePartThatDecodes)
{
    struct Case {
        const char* name;
        const char* options;
        // A negative fraction drops that many bytes from the end: the end-of-image marker.
        double keptFraction;
        int width, height;
        // Whether the bottom-right quadrant (white) was still in the file.
        bool bottomKept;
    } cases[] = {
        { "cut.jpg", "", 0.4, 400, 300, false },
        { "cut-scaled.jpg", "", 0.4, 50, 38, false },
        // The first scans of a progressive file cover the whole picture, coarsely.
        { "cut-progressive.jpg", "-interlace JPEG", 0.6, 50, 38, true },
        { "no-end.jpg", "", -2, 400, 300, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = image(c.name, c.options);
        std::string bytes = contentsOf(path);
        size_t kept = c.keptFraction < 0 ? bytes.size() - size_t(-c.keptFraction) : size_t(double(bytes.size()) * c.keptFraction);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, kept);
        std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height));
        ScaledJPEGDecoder decoder(path);
        ASSERT_TRUE(decoder.decodeInto(pixels.data(), c.width, c.height)) << decoder.error();
        EXPECT_TRUE(decoder.truncated());
        EXPECT_EQ(decoder.error(), "the JPEG data ends early: the file is truncated");
        RGB topLeft = colourOf(pixels[size_t(c.width) * 2 + 2]);
        EXPECT_GT(topLeft.red, 180);
        EXPECT_LT(topLeft.green, 90);
        RGB bottomRight = colourOf(pixels[size_t(c.width) * size_t(c.height - 3) + size_t(c.width - 3)]);
        if (c.bottomKept)
            EXPECT_GT(bottomRight.blue, 230);
        else
            EXPECT_LT(bottomRight.blue, 230) << "a cut file cannot show its last rows";
    }
    // A whole file after a cut one is not truncated.
    std::string whole = image("whole.jpg", "");
    std::vector<uint32_t> pixels(400 * 300);
    ScaledJPEGDecoder decoder(whole);
    ASSERT_TRUE(decoder.decodeInto(pixels.data(), 400, 300));
    EXPECT_FALSE(decoder.truncated());
}

// At an eighth, a progressive file skips the scans of AC coefficients that the 1x1 inverse DCT
// never reads. Its pixels are those of the same coefficients in one sequential scan (jpegtran
// moves them losslessly), which decodes every coefficient, for every scan order, subsampling
// and colour space; larger scales skip nothing.
TEST_F(ScaledJPEGDecoderTest, ProgressiveFilesAtAnEighthSkipUnreadScansAndKeepEveryPixel)
{
    REQUIRE_PREREQUISITE(run("cjpeg -version") && run("jpegtran -version"), "the libjpeg tools (cjpeg, jpegtran)");
    // DC in separate scans at two bits less, refined among the AC scans, with a restart interval.
    std::ofstream(folder / "scans.txt") << "0: 0-0, 0, 2;\n1: 0-0, 0, 2;\n2: 0-0, 0, 2;\n0: 1-9, 0, 0;\n"
                                           "0,1,2: 0-0, 2, 1;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n0: 10-63, 0, 0;\n"
                                           "0,1,2: 0-0, 1, 0;\n";
    // Noise, so that the scans are long and cross the reader's chunks.
    std::string noise = folder / "noise.ppm", small = folder / "small.ppm";
    ASSERT_TRUE(run("convert -seed 3 -size 1601x1203 plasma: -attenuate 0.4 +noise Gaussian " + noise));
    ASSERT_TRUE(run("convert " + noise + " -resize 61x45! " + small));
    std::string scans = folder / "scans.txt";
    struct Kind {
        const char* name;
        // Makes the file named after it.
        std::string command;
        // A cut that falls in a skipped scan still gives every pixel.
        bool cutInSkippedScan;
    } kinds[] = {
        { "420", "cjpeg -progressive -sample 2x2 -outfile", false },
        { "422", "cjpeg -progressive -sample 2x1 -outfile", false },
        { "444", "cjpeg -progressive -sample 1x1 -outfile", true },
        { "grey", "cjpeg -progressive -grayscale -outfile", true },
        { "script444", "cjpeg -scans " + scans + " -sample 1x1 -restart 1 -outfile", false },
        { "script420", "cjpeg -scans " + scans + " -sample 2x2 -restart 3 -outfile", false },
        // Every scan of a small file in the reader's first chunk.
        { "small", "cjpeg -progressive -sample 2x2 -outfile", false },
        { "magick420", "convert -interlace Plane -sampling-factor 2x2 -quality 88", false },
        { "cmyk", "convert -colorspace CMYK -interlace JPEG -quality 90", true },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string progressive = folder / (std::string(kind.name) + ".jpg");
        std::string sequential = folder / (std::string(kind.name) + "-sequential.jpg");
        bool isSmall = std::string(kind.name) == "small";
        std::string input = isSmall ? small : noise;
        bool magick = kind.command.rfind("convert", 0) == 0;
        ASSERT_TRUE(run(magick ? "convert " + input + kind.command.substr(7) + " " + progressive
                               : kind.command + " " + progressive + " " + input));
        ASSERT_TRUE(run("jpegtran -copy all -outfile " + sequential + " " + progressive));
        int width = isSmall ? 61 : 1601, height = isSmall ? 45 : 1203;
        for (int eighths : { 1, 2 }) {
            SCOPED_TRACE(std::to_string(eighths) + "/8");
            int w = (width * eighths + 7) / 8, h = (height * eighths + 7) / 8;
            auto decode = [&](const std::string& path, int64_t& skipped) {
                std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0u);
                ScaledJPEGDecoder decoder(path);
                EXPECT_TRUE(decoder.decodeInto(pixels.data(), w, h)) << decoder.error();
                EXPECT_FALSE(decoder.truncated());
                skipped = decoder.skippedScanBytes();
                return pixels;
            };
            int64_t skipped = 0, sequentialSkipped = 0;
            std::vector<uint32_t> pixels = decode(progressive, skipped);
            std::vector<uint32_t> wanted = decode(sequential, sequentialSkipped);
            EXPECT_EQ(sequentialSkipped, 0);
            if (eighths == 1)
                EXPECT_GT(skipped, 0) << "no scan was skipped";
            else
                EXPECT_EQ(skipped, 0) << "a larger DCT reads AC coefficients";
            size_t differing = 0;
            for (size_t i = 0; i < pixels.size(); ++i)
                differing += pixels[i] != wanted[i];
            EXPECT_EQ(differing, 0u) << "of " << pixels.size() << " pixels";
        }
        if (!kind.cutInSkippedScan)
            continue;
        // The last scan of libjpeg's progression refines only AC coefficients: cut in its middle.
        std::string bytes = contentsOf(progressive);
        size_t lastScan = bytes.rfind("\xFF\xDA");
        ASSERT_NE(lastScan, std::string::npos);
        std::string cut = folder / (std::string(kind.name) + "-cut.jpg");
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, (lastScan + bytes.size()) / 2);
        int w = (width + 7) / 8, h = (height + 7) / 8;
        std::vector<uint32_t> whole(size_t(w) * size_t(h)), part(whole.size());
        ScaledJPEGDecoder wholeDecoder(progressive), cutDecoder(cut);
        ASSERT_TRUE(wholeDecoder.decodeInto(whole.data(), w, h));
        ASSERT_TRUE(cutDecoder.decodeInto(part.data(), w, h)) << cutDecoder.error();
        EXPECT_TRUE(cutDecoder.truncated());
        EXPECT_TRUE(part == whole) << "the cut was in a scan that an eighth does not read";
    }
}

// A sequential file whose data runs over many of the reader's chunks, whole and cut short in
// the middle of a chunk, decodes at an exact eighth to djpeg's own pixels, grey padding
// included.
TEST_F(ScaledJPEGDecoderTest, SequentialFilesOverManyChunksGiveDjpegsPixels)
{
    REQUIRE_PREREQUISITE(run("djpeg -version"), "the libjpeg tools (djpeg)");
    std::string whole = folder / "noise.jpg", cut = folder / "noise-cut.jpg";
    ASSERT_TRUE(run("convert -seed 5 -size 1600x1200 plasma: -attenuate 0.4 +noise Gaussian -quality 92 " + whole));
    std::string bytes = contentsOf(whole);
    ASSERT_GT(bytes.size(), 4u * 64 * 1024);
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() * 7 / 10 + 1234);
    const int w = 200, h = 150;
    for (const std::string& path : { whole, cut }) {
        SCOPED_TRACE(path);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        ScaledJPEGDecoder decoder(path);
        ASSERT_TRUE(decoder.decodeInto(pixels.data(), w, h)) << decoder.error();
        EXPECT_EQ(decoder.truncated(), path == cut);
        std::string ppm = path + ".ppm";
        // djpeg ends with status 2 after the warning of a file cut short.
        ASSERT_TRUE(run("djpeg -scale 1/8 -pnm -outfile " + ppm + " " + path + "; test -s " + ppm));
        std::string anchor = contentsOf(ppm);
        std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        ASSERT_EQ(anchor.substr(0, header.size()), header);
        ASSERT_EQ(anchor.size(), header.size() + pixels.size() * 3);
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            auto* rgb = reinterpret_cast<const uint8_t*>(anchor.data() + header.size() + i * 3);
            differing += pixels[i] != (0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
        }
        EXPECT_EQ(differing, 0u) << "of " << pixels.size() << " pixels";
    }
}

// Damage that leaves no image data fails with a reason.
TEST_F(ScaledJPEGDecoderTest, DamagedFilesFailWithAReason)
{
    struct Case {
        const char* name;
        const char* damaged;
    } cases[] = {
        { "header-only.jpg", nullptr },
        { "not-a-jpeg.jpg", "GIF89a not a picture" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = image(c.name, "");
        std::string bytes = contentsOf(path);
        // The header-only file keeps its markers up to the first scan's start, without it.
        std::string damaged = c.damaged ? std::string(c.damaged) : bytes.substr(0, bytes.find("\xFF\xDA"));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        std::vector<uint32_t> pixels(100 * 75);
        ScaledJPEGDecoder decoder(path);
        EXPECT_FALSE(decoder.decodeInto(pixels.data(), 100, 75));
        EXPECT_FALSE(decoder.error().empty());
    }
    ScaledJPEGDecoder missing(folder / "absent.jpg");
    std::vector<uint32_t> pixels(4);
    EXPECT_FALSE(missing.decodeInto(pixels.data(), 2, 2));
    EXPECT_NE(missing.error().find("cannot be opened"), std::string::npos);
}

TEST_F(ScaledJPEGDecoderTest, AFileDeclaringFarMorePixelsThanItHoldsFailsBeforeItsMemoryIsAskedFor)
{
    // A few kilobytes of a progressive file whose frame claims 30,000 x 30,000 pixels: its
    // subsampled chroma alone would need 900 MB of coefficients.
    std::string path = image("huge.jpg", "-interlace JPEG -sampling-factor 2x2");
    std::string bytes = contentsOf(path);
    size_t frame = bytes.find("\xFF\xC2");
    ASSERT_NE(frame, std::string::npos);
    const char side[] = { char(30000 >> 8), char(30000 & 0xFF) };
    bytes.replace(frame + 5, 2, side, 2);
    bytes.replace(frame + 7, 2, side, 2);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    ScaledJPEGDecoder::setLargestWorkingMemory(int64_t(256) << 20);
    std::vector<uint32_t> pixels(64 * 64);
    ScaledJPEGDecoder decoder(path);
    EXPECT_FALSE(decoder.decodeInto(pixels.data(), 64, 64));
    EXPECT_NE(decoder.error().find("too large to decode"), std::string::npos) << decoder.error();
    // The picture as it was made still decodes under the same limit.
    std::string whole = image("whole.jpg", "-interlace JPEG -sampling-factor 2x2");
    EXPECT_TRUE(ScaledJPEGDecoder(whole).decodeInto(pixels.data(), 64, 64));
    ScaledJPEGDecoder::setLargestWorkingMemory(int64_t(1) << 30);
}

} // namespace
