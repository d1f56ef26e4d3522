// Keywords and a City given to every picture right after a start, while the program may not have
// read the pictures' metadata yet: every file takes them, each keyword block by the words added
// and removed beside its own, read back outside the program.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileTags.h"
#include "e2e/support/KeywordsPane.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/MetadataPane.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class EditsRightAtStart : public ::testing::Test, protected ProgramSession {
protected:
    // Ten pictures: the odd ones hold "base" and "sea" in their XMP packet only, the even ones in
    // their IPTC block only.
    void SetUp() override
    {
        std::filesystem::path photos = home.path() / "Photos";
        std::filesystem::create_directories(photos);
        for (int i = 1; i <= 10; ++i) {
            std::filesystem::path photo = photos / ("p" + std::to_string(i) + ".jpg");
            runFixtureTool({ "convert", "-size", "40x30", "xc:rgb(" + std::to_string(i * 20) + ",90,160)", photo.string() });
            std::string block = i % 2 ? "-XMP-dc:Subject" : "-IPTC:Keywords";
            runFixtureTool({ "exiftool", "-q", "-overwrite_original", block + "=base", block + "=sea", photo.string() });
            files.push_back(photo);
        }
        start();
        panels->dropFolder(photos, 0);
        program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
        program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the import done");
        window->key("s", { "ctrl" });
        program->waitUntil([&] { return !panels->currentCatalogue()["dirty"].get<bool>(); }, "the catalogue saved");
        window->key("q", { "ctrl" });
        ASSERT_EQ(program->waitForExit(), 0);
    }

    std::vector<std::filesystem::path> files;
};

TEST_F(EditsRightAtStart, EveryFileTakesTheKeywordsAndTheCityGivenAtOnce)
{
    start();
    program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos after the start");
    KeywordsPane keywords(*program, *window, *panels);
    keywords.show();
    selectAllShown();
    keywords.dropKeyword("Europe");
    // Selected again, the panel shows the files' own words beside the new ones.
    window->click(panels->grid()["objects"][1]["cell"]);
    window->key("a", { "ctrl" });
    keywords.waitForRows({ "Europe", "World", "base", "sea" }, "the selection's keywords");
    keywords.removeKeyword("sea");
    MetadataPane metadata(*program, *window);
    metadata.showIPTC();
    window->click(metadata.valueField("City")["frame"]);
    metadata.type("Lima");
    window->key("Return");

    std::string last;
    try {
        program->waitUntil([&] {
            auto tags = readFileTags(files);
            for (size_t i = 0; i < files.size(); ++i) {
                // p1, p3, ... hold their words in the packet.
                bool inPacket = i % 2 == 0;
                std::set<std::string> own { "base", "Europe", "World" }, added { "Europe", "World" };
                std::map<std::string, std::set<std::string>> expected { { "XMP-dc:Subject", inPacket ? own : added },
                    { "IPTC:Keywords", inPacket ? added : own } };
                for (const auto& [tag, words] : expected)
                    if (wordsOf(tags[i], tag) != words) {
                        last = files[i].filename().string() + " " + tag + " " + (tags[i].contains(tag) ? tags[i][tag] : "none");
                        return false;
                    }
                for (const char* tag : { "IPTC:City", "XMP-photoshop:City" })
                    if (!tags[i].contains(tag) || tags[i][tag] != "\"Lima\"") {
                        last = files[i].filename().string() + " " + tag;
                        return false;
                    }
            }
            return true;
        }, "every file with its keywords and Lima");
    } catch (const ProgramFailure& failure) {
        FAIL() << failure.what() << ": " << last;
    }
}

} // namespace
