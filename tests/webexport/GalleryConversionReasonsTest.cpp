// A movie of the gallery that cannot be converted is in the export's report with the reason.

#include "WebExportTestSupport.h"
#include "batch/ConversionProblems.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "media/FreeImageTestSupport.h"
#include "media/MediaServer.h"
#include "media/formats/QTMovieService.h"
#include "webexport/GalleryText.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvel;
namespace fs = std::filesystem;

// The export runs to its end on the test's own thread, so the report is complete when threadEntry
// returns.
TEST(GalleryConversionReasonsTest, ADamagedMovieIsReportedWithWhyItWasNotConverted)
{
    FreeImageServerFixture images;
    images.start();
    WebExportFixture f;
    MediaServer::server()->launchService(new QTMovieService);
    fs::path whole = f.home / "whole.mp4";
    fs::path cut = f.home / "cut.mp4";
    // The copy keeps just the first 3000 bytes. ffmpeg by default writes an MP4's index after the
    // media data, so a file cut short has lost it. The && makes the command's status cover both
    // steps.
    ASSERT_EQ(std::system(("ffmpeg -v quiet -f lavfi -i testsrc=duration=2:size=64x48:rate=10 -pix_fmt yuv420p '"
                              + whole.string() + "' && head -c 3000 '" + whole.string() + "' > '" + cut.string() + "'")
                              .c_str()),
        0);
    auto* codec = new Dictionary;
    codec->setObject("string", new String("MPEG-4"));
    f.model->setObject("movieCodec", codec);
    // Conversion has to be switched on for the movie to reach the converter and fail there.
    f.model->setObject("movieConvertOn", new Double(1));

    HTMLExportThread* run = f.run({ f.group("Day", { f.item(1, 0, cut.string()) }) });
    run->galleryName = String("Trip");
    run->destinationFolder = (f.home / "out").c_str();
    run->previewWait = 2;
    fs::create_directories(f.home / "out");
    run->threadEntry();

    // The expected line is built with the program's own text functions, from the slot and the
    // inner reason, so it follows their wording.
    String reason = ConversionProblems::reason(
        ConversionMovieNotConvertedSlot, String("not a movie or sound file that can be read"));
    String expected = GalleryText::format(GalleryText::ConversionFailedBecause, String(cut.c_str()), reason);
    std::vector<std::string> report;
    for (const String& line : run->report)
        report.push_back(line.asCString());
    // The whole line has to match, path and reason together; a line that merely names the file is
    // not enough.
    EXPECT_NE(std::find(report.begin(), report.end(), expected.asCString()), report.end())
        << expected.asCString() << " not in the report";
    run->release();
}
