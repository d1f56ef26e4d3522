// A tiny photograph beside a 50 MB XMP sidecar (an editor's history of steps, and the rating)
// started on, selected and rated by its key: the grid shows the sidecar's stars, the rating goes
// into the sidecar with every other byte of it kept, and the program's peak stays within three
// times the sidecar's size of the same steps on the photograph with a small sidecar.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileRatings.h"
#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

constexpr size_t historyBytes = 50 << 20;

void writeSidecar(const fs::path& file, size_t historySize)
{
    std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                         "xmlns:hist=\"http://example.org/history/1.0/\" xmp:Rating=\"2\"><hist:steps><rdf:Seq>\n";
    for (int step = 0; packet.size() < historySize; ++step)
        packet += "<rdf:li rdf:parseType=\"Resource\"><hist:operation>exposure</hist:operation><hist:number>"
            + std::to_string(step) + "</hist:number></rdf:li>\n";
    packet += "</rdf:Seq></hist:steps></rdf:Description></rdf:RDF></x:xmpmeta>\n";
    std::ofstream(file, std::ios::binary) << packet;
}

class LargeSidecar : public ::testing::Test, protected ProgramSession {
protected:
    // The settled peaks of a start on the folder with its one photograph selected, and after a
    // rating of 4 given to it and written into the sidecar, in KB.
    std::pair<long, long> peaksOfAStartOn(const fs::path& folder)
    {
        start({ folder.string() });
        program->waitUntil(
            [&] { return gridRatings(*panels) == Ratings { { "tiny", 2 } }; }, "the sidecar's stars in the grid", 60s);
        panels->clickNamed("tiny");
        long selected = ProcessMemory::settledPeakKB(program->pid());
        window->key("4");
        program->waitUntil(
            [&] { return fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (folder / "tiny.xmp").string() }) == "4\n"; },
            "the rating in the sidecar", 60s);
        long rated = ProcessMemory::settledPeakKB(program->pid());
        quitWithoutSaving();
        return { selected, rated };
    }
};

} // namespace

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(LargeSidecar, AFiftyMegabyteSidecarIsReadAndRatedWithinThreeTimesItsSize)
{
    fs::path small = home.path() / "Small";
    fs::path large = home.path() / "Large";
    for (const fs::path& folder : { small, large }) {
        fs::create_directories(folder);
        runFixtureTool({ "convert", "-size", "8x8", "xc:gray", (folder / "tiny.jpg").string() });
    }
    writeSidecar(small / "tiny.xmp", 0);
    writeSidecar(large / "tiny.xmp", historyBytes);
    ASSERT_EQ(fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (large / "tiny.xmp").string() }), "2\n");

    std::string before = contentOf(large / "tiny.xmp");

    auto [selectedSmall, ratedSmall] = peaksOfAStartOn(small);
    auto [selectedLarge, ratedLarge] = peaksOfAStartOn(large);
    long addedMB = (selectedLarge - selectedSmall) / 1024;
    long addedByRatingMB = (ratedLarge - ratedSmall) / 1024;
    RecordProperty("added_peak_MB", std::to_string(addedMB));
    RecordProperty("added_peak_rated_MB", std::to_string(addedByRatingMB));
    EXPECT_LE(addedMB, long(3 * historyBytes >> 20)) << "peaks " << selectedSmall / 1024 << " and " << selectedLarge / 1024 << " MB";
    EXPECT_LE(addedByRatingMB, long(3 * historyBytes >> 20))
        << "peaks " << ratedSmall / 1024 << " and " << ratedLarge / 1024 << " MB";
    // The history and everything else as it was: only the rating's value changed.
    std::string after = contentOf(large / "tiny.xmp");
    size_t rating = before.find("xmp:Rating=\"2\"");
    ASSERT_NE(rating, std::string::npos);
    std::string expected = before;
    expected.replace(rating, 14, "xmp:Rating=\"4\"");
    EXPECT_TRUE(after == expected) << "the sidecar changed beyond its rating: " << before.size() << " bytes before, "
                                   << after.size() << " after";
}
