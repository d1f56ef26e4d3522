/*
 * Checks the cell of the list mode by recording its draw calls instead of rendering them. The
 * height of a row decides how many text lines, what margin, and whether a picture and stars
 * appear; the width decides where texts are cut. The tests read the recorded texts, canvases and
 * positions back, so most expected values are pixel sums based on the cell's frame and font.
 */
#include "PreviewCellFixture.h"
#include "browser/MBPreviewByTextCell.h"
#include "platform/linux/Language.h"
#include "render/Font.h"
#include "render/Palette.h"

#include <cmath>
#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

class ListCellTest : public PreviewCellFixture {
protected:
    std::unique_ptr<DrawCallRecorder> draw(MediaBrowserFile* item, Rectangle cell, bool selected = false)
    {
        auto recorder = std::make_unique<DrawCallRecorder>();
        // The table is larger than any row drawn here, so no row is partly outside it.
        Rectangle table { 0, 0, 2000, 2000 };
        cellUnderTest.draw(recorder.get(), nullptr, item, cell, 0, 0, selected, table, table, false, true, 1, false);
        return recorder;
    }
    // The texts of the lines, without the rating number.
    static std::vector<String> lineTexts(const DrawCallRecorder& recorder)
    {
        std::vector<String> lines;
        for (const auto& call : recorder.ofKind("text"))
            if (call.alignement == 0)
                lines.push_back(call.text);
        return lines;
    }
    static String slot(int number) { return tableText(number); }
    static std::string text(const String& value) { return value.asCString(); }

    MBPreviewByTextCell cellUnderTest { &controller, &keepers };
};

// The cases stand on both sides of each limit: 30 and 31 for the second line, 34 and 35 for the
// picture, 40 and 41 for the wider margin, 48 and 49 for the third line and the single star, 60
// and 61 for the fourth line and all five stars.
TEST_F(ListCellTest, RowHeightChoosesLinesPictureMarginAndRating)
{
    Canvas* star = GetDefaultImage(StarImage);
    Canvas* wait = GetDefaultImage(WorkingIconImage);
    struct Case {
        float innerHeight;
        size_t lines;
        bool picture;
        float margin;
        size_t stars;
    };
    // Rated 2: five stars in four-line rows, one star with its number in three-line rows.
    for (Case c : { Case { 30, 1, false, 3, 0 }, Case { 31, 2, false, 3, 0 }, Case { 34, 2, false, 3, 0 },
             Case { 35, 2, true, 3, 0 }, Case { 40, 2, true, 3, 0 }, Case { 41, 2, true, 10, 0 },
             Case { 48, 2, true, 10, 0 }, Case { 49, 3, true, 10, 1 }, Case { 60, 3, true, 10, 1 },
             Case { 61, 4, true, 10, 5 } }) {
        SCOPED_TRACE(c.innerHeight);
        MediaBrowserFile* item = newItem("row" + std::to_string(items.size()) + ".jpg", MediaTypeImage, 2);
        item->width = 1024;
        item->height = 768;
        // The inner rectangle leaves out one pixel at the top and one at the bottom, so an inner
        // height of 30 needs a row of 32.
        auto recorder = draw(item, { 0, 0, 400, c.innerHeight + 2 });
        EXPECT_EQ(lineTexts(*recorder).size(), c.lines);
        // Without a preview, a shown picture is the wait icon.
        EXPECT_EQ(canvasesOf(*recorder, wait).size(), c.picture ? 1u : 0u);
        auto texts = recorder->ofKind("text");
        ASSERT_FALSE(texts.empty());
        // The last line shows both the margin and the line step. At an inner height of 49 there
        // are three lines and a margin of 10, so it stands at 11 plus two font heights.
        EXPECT_EQ(texts.back().y, 1 + c.margin + float(lineTexts(*recorder).size() - 1) * cellUnderTest.font->height());
        EXPECT_EQ(canvasesOf(*recorder, star).size(), c.stars);
        if (c.stars == 1) {
            // The rating's number comes before the lines.
            auto number = texts.front();
            EXPECT_EQ(number.text, String("2"));
            EXPECT_EQ(number.alignement, 2);
            EXPECT_EQ(number.x, canvasesOf(*recorder, star)[0].x - 1);
            // In a row 400 wide the single star stands at 379, and its number is placed at 378.
            EXPECT_EQ(canvasesOf(*recorder, star)[0].x, 400 - 21);
        }
        if (c.stars == 5) {
            // Five stars need more room and begin at 331.
            EXPECT_EQ(canvasesOf(*recorder, star)[0].x, 400 - 69);
        }
    }
}

TEST_F(ListCellTest, TheTextsNameKindSizeAndDuration)
{
    struct Case {
        const char* what;
        int type;
        const char* codec;
        int width, height;
        double duration;
        int64_t size;
        std::string typeLine, formatLine, sizeLine;
    };
    // The words come from the same text table as the cell's, so the expected lines don't depend on
    // the wording of the table.
    const std::string movie = text(slot(184)), image = text(slot(92)), sound = text(slot(349));
    // Sizes go in steps of 1000: 999 keeps the first unit and 1000 becomes 1.00 of the next.
    // 999999 still uses that second unit and rounds to 1000.00, while 1000000 moves on to 1.00 of
    // the third. Durations drop the fraction, so 3725.9 seconds are 1 hour, 2 minutes and 5
    // seconds. A sound's type line leaves its codec out.
    const Case cases[] = {
        { "movie", MediaTypeMovie, "h264", 1920, 1080, 3725.9, 999, movie + " (h264)", "1920 x 1080 / 01:02:05",
            "999 " + text(slot(299)) },
        { "image without codec", MediaTypeImage, "", 640, 480, 0, 1000, image, "640 x 480", "1.00 " + text(slot(86)) },
        { "image with codec", MediaTypeImage, "jpeg", 640, 480, 0, 999999, image + " (jpeg)", "640 x 480",
            "1000.00 " + text(slot(86)) },
        { "sound", MediaTypeSound, "aac", 0, 0, 61, 1000000, sound, "00:01:01", "1.00 " + text(slot(432)) },
        { "large file", MediaTypeImage, "", 1, 1, 0, 4294967296LL, image, "1 x 1", "4.29 " + text(slot(352)) },
        // A damaged file's duration shows as none.
        { "sound without a duration", MediaTypeSound, "", 0, 0, std::nan(""), 1, sound, "00:00:00", "1 " + text(slot(299)) },
        { "movie with a huge duration", MediaTypeMovie, "", 2, 2, 1e300, 1, movie, "2 x 2 / 00:00:00", "1 " + text(slot(299)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number is taken before the new item joins the list, so the check below subtracts one
        // from the list's size. A colon in a file name is shown as a slash, and the extension is
        // left off.
        MediaBrowserFile* item = newItem("x:y" + std::to_string(items.size()) + ".jpg", c.type);
        item->setVideoCodec(String(c.codec));
        item->width = c.width;
        item->height = c.height;
        item->setDuration(c.duration);
        item->fileSize = c.size;
        // Wide enough that nothing is cut.
        auto lines = lineTexts(*draw(item, { 0, 0, 1400, 70 }));
        // A row of 70 has an inner height of 68, above the 61 needed for all four lines.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(text(lines[0]), "x/y" + std::to_string(items.size() - 1));
        EXPECT_EQ(text(lines[1]), c.typeLine);
        EXPECT_EQ(text(lines[2]), c.formatLine);
        EXPECT_EQ(text(lines[3]), c.sizeLine);
    }
}

TEST_F(ListCellTest, TextsAreCutToTheWidthAndMadeAgainWhenItChanges)
{
    MediaBrowserFile* item = newItem("a rather long name for a narrow row.jpg", MediaTypeImage);
    auto narrow = lineTexts(*draw(item, { 0, 0, 160, 70 }));
    // The item remembers the width its texts were cut for. A draw at another width has to replace
    // both, or the wide row would still show the short name.
    int narrowWidth = item->captionCutWidth();
    EXPECT_EQ(narrow[0], cellUnderTest.font->stringForWidth(item->displayName(), narrowWidth));
    EXPECT_LE(cellUnderTest.font->stringWidth(narrow[0]), narrowWidth);

    auto wide = lineTexts(*draw(item, { 0, 0, 1400, 70 }));
    EXPECT_NE(item->captionCutWidth(), narrowWidth);
    EXPECT_EQ(wide[0], item->displayName());
}

TEST_F(ListCellTest, APictureSitsAtTheTopLeftAndIsNeverEnlarged)
{
    struct Case {
        int orientation;
        float width, height;
    };
    MediaBrowserFile* item = newItem("pic.jpg", MediaTypeImage, -1);
    // A 40 x 30 picture in the corner of a 128 x 128 canvas. The draw call covers the whole
    // canvas, so a width of 128 means a scale of 1.
    giveMedia(item, newRecord(MediaTypeImage, 40, 30, 128, 128));
    for (Case c : { Case { TransformNone, 128, 128 }, Case { TransformRotate90CC, 128, 128 } }) {
        item->orientation = c.orientation;
        auto recorder = draw(item, { 0, 0, 400, 70 });
        auto pictures = picturesOf(*recorder);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_FLOAT_EQ(pictures[0].width, c.width);
        // The inner rectangle starts at (6, 1) and the picture stands 3 pixels further in, at (9,
        // 4).
        EXPECT_FLOAT_EQ(pictures[0].x, 9);
        // Turned this way, the picture is 40 high and lies at the bottom of the turned canvas. The
        // canvas moves up by the 88 empty pixels above it, to -84, so that the picture itself
        // still begins at 4.
        EXPECT_FLOAT_EQ(pictures[0].y, c.orientation == TransformRotate90CC ? 4 + (40 - 128) : 4);
        // Rejected: the cross follows the picture, and no stars.
        auto crosses = canvasesOf(*recorder, GetDefaultImage(RejectedBigCrossImage));
        // The cross is drawn twice; the second one stands one pixel in from the picture's corner
        // at (9, 4).
        ASSERT_EQ(crosses.size(), 2u);
        EXPECT_EQ(crosses[1].x, 10);
        EXPECT_EQ(crosses[1].y, 5);
        EXPECT_TRUE(canvasesOf(*recorder, GetDefaultImage(StarImage)).empty());
    }
    // Drawing the picture marks its keeper as used.
    EXPECT_TRUE(keepers[item->urlID()].inUse);
}

// The inner rectangle leaves out 6 pixels at the left but just one at the bottom. In a row of 40
// the pixel from 38 to 39 still hits, and the one from 39 to 40 does not.
TEST_F(ListCellTest, HitTestUsesTheInnerRectangle)
{
    Rectangle cell { 0, 0, 300, 40 };
    EXPECT_FALSE(cellUnderTest.hitTest({ 5, 10, 6, 11 }, nullptr, nullptr, cell, 0, 0));
    EXPECT_TRUE(cellUnderTest.hitTest({ 6, 10, 7, 11 }, nullptr, nullptr, cell, 0, 0));
    EXPECT_FALSE(cellUnderTest.hitTest({ 50, 39, 51, 40 }, nullptr, nullptr, cell, 0, 0));
    EXPECT_TRUE(cellUnderTest.hitTest({ 50, 38, 51, 39 }, nullptr, nullptr, cell, 0, 0));
}

} // namespace
