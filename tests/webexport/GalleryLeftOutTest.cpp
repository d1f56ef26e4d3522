// What a gallery cannot show is named in the run's report: a selected sound or document, and
// a picture or movie whose file is gone, once however often it is met, in the order the
// gallery meets it, the first ten by name; and the end notice holds no more lines than a
// window shows.

#include "WebExportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;

namespace {

std::vector<std::string> reportOf(HTMLExportThread* run)
{
    std::vector<std::string> lines;
    for (const String& line : run->report)
        lines.push_back(line.asCString());
    return lines;
}

class GalleryLeftOutTest : public testing::Test {
protected:
    WebExportFixture f;
};

} // namespace

TEST_F(GalleryLeftOutTest, TheSoundsAndDocumentsOfTheSelectionAreNamedOnce)
{
    MediaBrowserFile* song = f.item(3, 1, "/p/song.mp3");
    MediaBrowserGroup* trip = f.group("Trip", { f.item(1, 2, "/p/a.jpg"), f.item(2, 0, "/p/b.mov"), song,
        f.item(4, 5, "/p/notes.pages") });
    // The same sound in a subgroup is named once.
    f.group("More", { song, f.item(5, 2, "/p/c.jpg") }, trip);
    HTMLExportThread* run = f.run({ trip });
    ASSERT_FALSE(run->buildHTMLNodes());
    run->reportLeftOut();
    EXPECT_EQ(reportOf(run),
        (std::vector<std::string> { "Not published, as a gallery shows only pictures and movies: notes.pages, song.mp3." }));
    run->release();

    // A selection of items, as the export of the grid's clips gives it.
    run = f.run({ f.item(6, 2, "/q/x.png"), f.item(7, 1, "/q/voice.wav") });
    ASSERT_FALSE(run->buildHTMLNodes());
    run->reportLeftOut();
    EXPECT_EQ(reportOf(run),
        (std::vector<std::string> { "Not published, as a gallery shows only pictures and movies: voice.wav." }));
    run->release();
}

TEST_F(GalleryLeftOutTest, PicturesAndMoviesOnlyLeaveTheReportEmpty)
{
    HTMLExportThread* run = f.run({ f.group("Trip", { f.item(1, 2, "/p/a.jpg"), f.item(2, 0, "/p/b.mov") }) });
    ASSERT_FALSE(run->buildHTMLNodes());
    run->reportLeftOut();
    EXPECT_TRUE(run->report.empty());
    run->release();
}

TEST_F(GalleryLeftOutTest, FilesNoLongerWhereTheyWereAreNamedOnceAndGetNoTile)
{
    MediaBrowserFile* gone = f.item(2, 2, "/p/gone.jpg", false);
    MediaBrowserFile* renamed = f.item(3, 0, "/p/renamed.mov", false);
    MediaBrowserGroup* trip = f.group("Trip", { f.item(1, 2, "/p/a.jpg"), gone, renamed });
    f.group("More", { gone }, trip);
    HTMLExportThread* run = f.run({ trip });
    ASSERT_FALSE(run->buildHTMLNodes());
    run->reportLeftOut();
    EXPECT_EQ(reportOf(run),
        (std::vector<std::string> { "Not published, as their files are no longer where they were: gone.jpg, renamed.mov." }));
    // Only the picture that is there has a node; the subgroup holds none.
    ASSERT_EQ(run->rootNode.children.size(), 1u);
    const HTMLNode& group = run->rootNode.children.front();
    std::vector<std::string> names;
    for (const HTMLNode& child : group.children)
        names.push_back(child.isGroup ? "group " + std::to_string(child.children.size()) : child.exportName.asCString());
    EXPECT_EQ(names, (std::vector<std::string> { "a.jpg", "group 0" }));
    run->release();
}

TEST_F(GalleryLeftOutTest, BeyondTenNamesTheRestIsCounted)
{
    auto take = [&](int n) { return f.item(n, 1, "/s/take" + std::to_string(n) + ".wav"); };
    HTMLExportThread* run = f.run({ f.group("Takes",
        { take(10), take(11), take(12), take(13), take(14), take(15), take(16), take(17), take(18), take(19), take(20),
            take(21), take(22) }) });
    ASSERT_FALSE(run->buildHTMLNodes());
    run->reportLeftOut();
    EXPECT_EQ(reportOf(run),
        (std::vector<std::string> { "Not published, as a gallery shows only pictures and movies: take10.wav, take11.wav, "
                                    "take12.wav, take13.wav, take14.wav, take15.wav, take16.wav, take17.wav, take18.wav, "
                                    "take19.wav and 3 more." }));
    run->release();
}

TEST(GalleryReportTextTest, TheEndNoticeShowsTwentyLinesAndCountsTheRest)
{
    std::vector<String> lines;
    for (int i = 1; i <= 23; ++i)
        lines.emplace_back(("line " + std::to_string(i)).c_str());
    std::string text = HTMLExportThread::reportText(lines).asCString();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
    EXPECT_NE(text.find("line 20\nand 3 more"), std::string::npos) << text;
    EXPECT_EQ(text.find("line 21"), std::string::npos);

    lines.resize(2);
    EXPECT_EQ(std::string(HTMLExportThread::reportText(lines).asCString()), "line 1\nline 2");
}
