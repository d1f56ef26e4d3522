// The report of a conversion as the user reads it: each file that failed, or whose metadata did
// not reach its output, is listed with the reason beside its name. With QUILLFRAME_SHOTS set to
// a folder, the report is also photographed there.

#include "e2e/support/ConvertDialog.h"
#include "e2e/support/JobReport.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class ConversionReport : public testing::Test, protected ProgramSession {
protected:
    std::vector<std::string> reportRows() { return JobReport(*program, *window, *panels).rows(); }
    void photograph(const std::string& name) { JobReport(*program, *window, *panels).photograph(name); }
    // The selection converted into JPEG pictures in `out`, with "Write Metadata".
    void convertToJpegWithMetadata(const fs::path& out)
    {
        ConvertDialog dialog(*program, *window);
        window->chooseMenuItem("Clip", "Convert/Transform File(s)...");
        dialog.choosePopupItem("outputDest", "Images");
        dialog.choosePopupItem("imageDestImageFormat", "jpg");
        dialog.toggle("metadata", true);
        dialog.convertInto(out);
    }

    static std::vector<std::string> entriesOf(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// A movie cut short after its import (a copy over it that stopped), which the program names as
// unreadable once it sees the change, converted to MPEG-4: the report names it and gives the movie
// reader's reason; nothing is left in the destination folder.
// Cut before the import, the import itself passes it over.
TEST_F(ConversionReport, ADamagedMovieIsListedWithTheReason)
{
    fs::path shots = home.path() / "Shots";
    fs::create_directories(shots);
    fs::path whole = home.path() / "whole.mp4";
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "2", "-c:v",
        "mpeg4", whole.string() });
    fs::path cut = shots / "cut.mp4";
    fs::copy_file(whole, cut);
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v",
        "mpeg4", (shots / "walk.avi").string() });

    start();
    panels->dropFolder(shots, 0);
    program->waitUntil([&] { return panels->gridNames().size() == 2; }, "the two movies in the grid");
    program->waitUntil(
        [&] {
            std::vector<std::string> texts = MainWindow::captionTexts(window->views());
            return std::find(texts.begin(), texts.end(), "2 Clips  (2 Movies)") != texts.end();
        },
        "both movies read");
    fs::resize_file(cut, 4000);
    // The program sees the change and reads the movie again, which fails: it says so first.
    BrowserPanels::FileReport unreadable = panels->closeFileReport("Unreadable Files");
    EXPECT_EQ(unreadable.reasons,
        (std::map<std::string, std::string> { { "cut.mp4", "damaged, or not a movie or sound of its kind" } }));
    panels->clickNamed("cut");
    panels->clickNamed("walk", { "ctrl" });
    ConvertDialog dialog(*program, *window);
    window->chooseMenuItem("Clip", "Convert/Transform File(s)...");
    dialog.choosePopupItem("outputDest", "Movies");
    dialog.choosePopupItem("movieCodec", "MPEG-4");
    fs::path out = home.path() / "Converted movies";
    dialog.convertInto(out);

    std::vector<std::string> rows = reportRows();
    photograph("damaged-movie-report.png");
    std::vector<std::string> texts = MainWindow::captionTexts(window->views());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "The conversion failed for these files"), texts.end());
    ASSERT_EQ(rows.size(), 1u) << rows.front();
    const std::string& row = rows.front();
    // The movie reader's own words, without the path the row gives once, at its end.
    EXPECT_TRUE(row.starts_with("cut.mp4: The movie could not be converted (not a movie or sound file that can be read)"))
        << row;
    EXPECT_TRUE(row.ends_with("      (" + cut.string() + " )")) << row;
    EXPECT_EQ(row.find(cut.string()), row.rfind(cut.string())) << row;
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the run's end", 60s);
    EXPECT_EQ(entriesOf(out), std::vector<std::string> { "walk.mp4" });
}

// A picture converted to JPEG with "Write Metadata" into a folder where the output's sidecar
// cannot be written: the picture is converted, and the report names the output and says why its
// metadata is not in it, where the program only printed it.
TEST_F(ConversionReport, AnOutputWhoseMetadataCouldNotBeWrittenIsListed)
{
    fs::path shots = home.path() / "Shots";
    fs::create_directories(shots);
    runFixtureTool({ "convert", "-size", "120x80", "gradient:red-blue", (shots / "beach.jpg").string() });
    fs::path out = home.path() / "Converted";
    // Something of the sidecar's name that is no file stands in the way.
    fs::create_directories(out / "beach.xmp");

    start();
    panels->dropFolder(shots, 0);
    program->waitUntil([&] { return panels->gridNames().size() == 1; }, "the picture in the grid");
    panels->clickNamed("beach");
    window->key("3");
    program->waitUntil(
        [&] { return fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (shots / "beach.jpg").string() }) == "3\n"; },
        "the rating in the picture");
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the write's end", 60s);

    convertToJpegWithMetadata(out);

    std::vector<std::string> rows = reportRows();
    photograph("metadata-report.png");
    ASSERT_EQ(rows.size(), 1u) << rows.front();
    fs::path output = out / "beach.jpg";
    EXPECT_TRUE(rows.front().starts_with("beach.jpg: Converted, but its metadata could not be written into it ("))
        << rows.front();
    EXPECT_TRUE(rows.front().ends_with("      (" + output.string() + " )")) << rows.front();
    EXPECT_EQ(fixtureToolOutput({ "identify", "-format", "%m %w %h", output.string() }), "JPEG 120 80");
}

// A photograph tagged by another program, converted with "Write Metadata": each datum it holds
// in XMP, in IPTC-IIM or in both reaches the output in both forms, and the report lists nothing.
TEST_F(ConversionReport, AConvertedPhotographTakesEveryDatumInBothForms)
{
    fs::path shots = home.path() / "Shots";
    fs::create_directories(shots);
    fs::path photo = shots / "harbour.jpg";
    runFixtureTool({ "convert", "-size", "120x80", "gradient:navy-white", photo.string() });
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-photoshop:City=Lisboa", "-IPTC:City=Lisboa",
        "-XMP-photoshop:Headline=Boats at dawn", "-IPTC:Headline=Boats at dawn", "-XMP-photoshop:State=Estremadura",
        "-IPTC:Credit=Anna", photo.string() });
    struct Datum {
        const char* xmpTag;
        const char* iimTag;
        const char* value;
    };
    const Datum data[] = {
        { "XMP-photoshop:City", "IPTC:City", "Lisboa" },
        { "XMP-photoshop:Headline", "IPTC:Headline", "Boats at dawn" },
        { "XMP-photoshop:State", "IPTC:Province-State", "Estremadura" },
        { "XMP-photoshop:Credit", "IPTC:Credit", "Anna" },
    };

    start();
    panels->dropFolder(shots, 0);
    program->waitUntil([&] { return panels->gridNames().size() == 1; }, "the photograph in the grid");
    panels->clickNamed("harbour");
    fs::path out = home.path() / "Converted";
    convertToJpegWithMetadata(out);
    fs::path output = out / "harbour.jpg";
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0 && fs::exists(output); },
        "the conversion's end", 60s);

    EXPECT_TRUE(JobReport(*program, *window, *panels).window().is_null()) << "a report of the run";
    for (const Datum& datum : data)
        for (const char* tag : { datum.xmpTag, datum.iimTag })
            EXPECT_EQ(fixtureToolOutput({ "exiftool", "-s3", std::string("-") + tag, output.string() }),
                std::string(datum.value) + "\n")
                << tag;
}
