// The page sizes a PDF declares in its MediaBox entries, and an EPS file in its header.

#include "media/formats/DeclaredPageSize.h"

#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace orvel;

TEST(DeclaredPageSizeTest, TheLargestBoxOfTheBytes)
{
    struct Case {
        const char* bytes;
        double width;
        double height;
    };
    // A size is the difference between corners: -10.5 to 100 gives 110.5 and -20 to 80 gives 100.
    // Spaces, tabs and line ends may stand around the bracket and between numbers, or be absent
    // before it.
    const Case cases[] = {
        { "/MediaBox [0 0 612 792]", 612, 792 },
        { "/MediaBox[ -10.5 -20 100 80 ]", 110.5, 100 },
        { "/MediaBox\r\n[0\n0\t595.28 841.89]", 595.28, 841.89 },
        // Each page its own; the largest by area wins.
        { "/MediaBox [0 0 100 100] /MediaBox [0 0 1000000 1000000] /MediaBox [0 0 50 50]", 1000000, 1000000 },
        // A malformed entry is passed over.
        { "/MediaBox 5 0 R /MediaBox [0 0 x 3] /MediaBox [0 0 30 40]", 30, 40 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.bytes);
        auto box = DeclaredPageSize::largestInPDFBytes(each.bytes);
        ASSERT_TRUE(box.has_value());
        EXPECT_DOUBLE_EQ(box->width, each.width);
        EXPECT_DOUBLE_EQ(box->height, each.height);
    }
    // No entry, one cut before its bracket closes and a box of another name give no value, not a
    // box of size zero.
    for (const char* none : { "", "/MediaBox", "/MediaBox [0 0 12", "/MediaBox [", "/CropBox [0 0 1 1]" })
        EXPECT_FALSE(DeclaredPageSize::largestInPDFBytes(none).has_value()) << none;
}

TEST(DeclaredPageSizeTest, AFileReadWholeOrAtItsEnds)
{
    TemporaryFolder folder;
    std::string small = folder / "small.pdf";
    std::ofstream(small) << "%PDF-1.4\n3 0 obj << /Type /Page /MediaBox [0 0 200 100] >> endobj\n";
    auto box = DeclaredPageSize::ofPDF(small);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->width, 200);

    // A large file: a box at its head and one at its tail are found, none in its middle.
    std::string large = folder / "large.pdf";
    {
        std::ofstream out(large, std::ios::binary);
        out << "%PDF-1.4 /MediaBox [0 0 10 10]";
        // A filler on both sides puts the 5000 box more than endBytes away from either end of the
        // file.
        std::string filler(DeclaredPageSize::endBytes, ' ');
        out << filler << "/MediaBox [0 0 5000 5000]" << filler << "/MediaBox [0 0 300 300]";
    }
    box = DeclaredPageSize::ofPDF(large);
    ASSERT_TRUE(box.has_value());
    // 300 is the larger of the two end boxes, 10 and 300; 5000 here would mean that the middle was
    // read too.
    EXPECT_EQ(box->width, 300);
    EXPECT_FALSE(DeclaredPageSize::ofPDF(folder / "missing.pdf").has_value());
}

TEST(DeclaredPageSizeTest, TheBoundingBoxOfAnEPSHeader)
{
    auto box = DeclaredPageSize::ofEPSBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 2000000 2000000\n");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->width, 2000000);
    EXPECT_EQ(box->height, 2000000);
    // A corner away from the origin is subtracted: 110 - 10 = 100 and 70 - 20 = 50.
    box = DeclaredPageSize::ofEPSBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->width, 100);
    EXPECT_EQ(box->height, 50);
    // In turn: no entry at all, a size put off to the end of the file, and three numbers where
    // four are needed.
    for (const char* none : { "%!PS-Adobe-3.0\n", "%%BoundingBox: (atend)\n", "%%BoundingBox: 1 2 3\n" })
        EXPECT_FALSE(DeclaredPageSize::ofEPSBytes(none).has_value()) << none;
}
