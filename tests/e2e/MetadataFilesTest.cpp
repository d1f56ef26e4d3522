// Metadata written into files that other programs tagged: a folder of such photographs is
// imported and rated, and each file, read back with exiftool, still holds everything else it did.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileTags.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Every tag exiftool reads, by group and name, but for those of the file system.
std::map<std::string, std::string> tagsOf(const fs::path& file)
{
    json parsed = json::parse(fixtureToolOutput({ "exiftool", "-j", "-a", "-G1", "-struct", file.string() }));
    std::map<std::string, std::string> tags;
    for (auto& [key, value] : parsed.at(0).items()) {
        if (key == "SourceFile" || key.rfind("System:", 0) == 0 || key == "ExifTool:ExifToolVersion"
            || key == "File:CurrentIPTCDigest")
            continue;
        tags[key] = value.dump();
    }
    return tags;
}

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class MetadataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = home.path() / "Garden";
        fs::create_directories(fixture);
        // Tagged as photo catalogue programs do: IPTC in UTF-8 with its marker, XMP with
        // keywords, hierarchical keywords, rights, labels and camera properties in XMP only.
        fs::path tagged = fixture / "tagged.jpg";
        runFixtureTool({ "convert", "-size", "64x48", "gradient:green-yellow", tagged.string() });
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-codedcharacterset=utf8", "-IPTC:Keywords=Gärten",
            "-IPTC:TimeCreated=10:11:12+02:00", "-IPTC:DigitalCreationDate=2020:01:02", "-IPTC:DigitalCreationTime=10:11:12",
            "-IPTC:Caption-Abstract=Blühender Garten", "-XMP-dc:Subject=Gärten", "-XMP-lr:HierarchicalSubject=Orte|Gärten",
            "-XMP-dc:Creator=Anna Ähre", "-XMP-dc:Rights=© Anna", "-XMP-xmp:Label=Red", "-XMP-exif:GPSLatitude=52.5",
            "-XMP-exif:GPSLatitudeRef=N", "-XMP-tiff:Make=Other", "-XMP-photoshop:DateCreated=2020:01:02 10:11:12.345+02:00",
            "-EXIF:Artist=Anna", tagged.string() });
        fs::path png = fixture / "drawing.png";
        runFixtureTool({ "convert", "-size", "40x40", "xc:orange", png.string() });
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-dc:Subject=Skizze", "-XMP-dc:Title=Entwurf",
            png.string() });
        // A packet no XML reader takes: the file must stay as it is, its rating going beside it.
        fs::path broken = fixture / "broken.jpg";
        runFixtureTool({ "convert", "-size", "32x32", "xc:teal", broken.string() });
        std::string jpeg = contentsOf(broken);
        std::string payload = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta><rdf:RDF><unclosed";
        size_t length = payload.size() + 2;
        std::string segment { char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF) };
        std::ofstream(broken, std::ios::binary) << jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
        for (const char* name : { "tagged.jpg", "drawing.png", "broken.jpg" })
            before[name] = tagsOf(fixture / name);
        brokenBytes = contentsOf(broken);
    }

    void start()
    {
        program.emplace(home);
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
        window->waitUntilDrawn();
        panels.emplace(*program, *window);
    }

    ProgramHome home;
    fs::path fixture;
    std::map<std::string, std::map<std::string, std::string>> before;
    std::string brokenBytes;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
};

} // namespace

TEST_F(MetadataFiles, RatingAnImportedFolderChangesOnlyTheRatingOfEachFile)
{
    start();
    panels->dropFolder(fixture, 0);
    json grid;
    program->waitUntil(
        [&] {
            grid = panels->grid();
            return panels->gridNames().size() == 3;
        },
        "the folder's three items in the grid");
    window->click(grid["objects"][0]["cell"]);
    window->key("a", { "ctrl" });
    window->key("3");

    for (const char* name : { "tagged.jpg", "drawing.png" }) {
        program->waitUntil([&] { return fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (fixture / name).string() }) == "3\n"; },
            std::string("the rating in ") + name);
        EXPECT_EQ(changedTags(before[name], tagsOf(fixture / name)), std::set<std::string> { "XMP-xmp:Rating" }) << name;
    }
    // Read with exiftool's own settings, the accents are right in XMP and in IPTC.
    EXPECT_EQ(fixtureToolOutput({ "exiftool", "-s3", "-IPTC:Keywords", (fixture / "tagged.jpg").string() }), "Gärten\n");
    EXPECT_EQ(fixtureToolOutput({ "exiftool", "-s3", "-XMP-dc:Creator", (fixture / "tagged.jpg").string() }), "Anna Ähre\n");

    program->waitUntil(
        [&] { return fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (fixture / "broken.xmp").string() }) == "3\n"; },
        "the broken file's rating in its sidecar");
    EXPECT_EQ(contentsOf(fixture / "broken.jpg"), brokenBytes);
    // The user is told where that rating went, and why.
    program->waitUntil(
        [&] {
            return !MainWindow::findViews(window->views(), [](const json& view) {
                return view["class"] == "FileListMessageController" && view["visible"];
            }).empty();
        },
        "the report of the files not written as asked");
}

// Cameras and other programs keep ratings of their own beside the XMP one: a camera's maker
// note, the EXIF tag Windows writes, MicrosoftPhoto's percentage. The XMP rating is the one the
// program shows.
TEST_F(MetadataFiles, TheXMPRatingWinsOverTheRatingsKeptElsewhere)
{
    fs::path rated = home.path() / "Rated";
    fs::create_directories(rated);
    const std::vector<std::pair<std::string, std::vector<std::string>>> photos {
        { "maker-note.jpg", sonyMakerNoteRating(home.path() / "sony-maker-note.bin") },
        { "exif.jpg", { "-IFD0:Rating=0" } },
        // digiKam and exiftool write tiff and exif properties beside the rating.
        { "tiff-property.jpg", { "-Make=Maker", "-XMP-tiff:ImageDescription=x", "-XMP-exif:UserComment=y" } },
    };
    for (const auto& [name, tagging] : photos) {
        fs::path photo = rated / name;
        runFixtureTool({ "convert", "-size", "40x30", "xc:navy", photo.string() });
        std::vector<std::string> command { "exiftool", "-q", "-overwrite_original", "-XMP-xmp:Rating=4",
            "-XMP-microsoft:RatingPercent=99" };
        command.insert(command.end(), tagging.begin(), tagging.end());
        command.push_back(photo.string());
        runFixtureTool(command);
    }
    ASSERT_EQ(fixtureToolOutput({ "exiftool", "-s3", "-Sony:Rating", (rated / "maker-note.jpg").string() }), "0\n");
    ASSERT_EQ(fixtureToolOutput({ "exiftool", "-s3", "-IFD0:Rating", (rated / "exif.jpg").string() }), "0\n");

    start();
    panels->dropFolder(rated, 0);
    std::map<std::string, int> rates;
    try {
        program->waitUntil(
            [&] {
                rates.clear();
                json grid = panels->grid();
                for (const json& object : grid["objects"])
                    rates[object["name"].get<std::string>()] = object["rate"].get<int>();
                return rates.size() == photos.size()
                    && std::all_of(rates.begin(), rates.end(), [](const auto& rate) { return rate.second == 4; });
            },
            "both photographs showing the XMP rating");
    } catch (const ProgramFailure& failure) {
        std::string shown;
        for (const auto& [name, rate] : rates)
            shown += " " + name + " " + std::to_string(rate);
        throw ProgramFailure(std::string(failure.what()) + ", showing" + shown);
    }
    // Nothing read later takes it back.
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the reading done");
    json grid = panels->grid();
    ASSERT_EQ(grid["objects"].size(), photos.size());
    for (const json& object : grid["objects"])
        EXPECT_EQ(object["rate"], 4) << object["name"];
}
