// A tiny photograph beside a 50 MB XMP sidecar (an editor's history of steps, and the rating)
// started on and selected: the grid shows the sidecar's stars, and the program's peak stays
// within three times the sidecar's size of a start on the same photograph with a small sidecar.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileRatings.h"
#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>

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
    // The settled peak of a start on the folder, with its one photograph selected, in KB.
    long peakOfAStartOn(const fs::path& folder)
    {
        start({ folder.string() });
        program->waitUntil(
            [&] { return gridRatings(*panels) == Ratings { { "tiny", 2 } }; }, "the sidecar's stars in the grid", 60s);
        panels->clickNamed("tiny");
        long peak = ProcessMemory::settledPeakKB(program->pid());
        quitWithoutSaving();
        return peak;
    }
};

} // namespace

TEST_F(LargeSidecar, AFiftyMegabyteSidecarIsReadWithinThreeTimesItsSize)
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

    long withSmall = peakOfAStartOn(small);
    long withLarge = peakOfAStartOn(large);
    long addedMB = (withLarge - withSmall) / 1024;
    RecordProperty("added_peak_MB", std::to_string(addedMB));
    EXPECT_LE(addedMB, long(3 * historyBytes >> 20)) << "peaks " << withSmall / 1024 << " and " << withLarge / 1024 << " MB";
    EXPECT_EQ(fs::file_size(large / "tiny.xmp") >= historyBytes, true) << "the sidecar stays whole";
}
