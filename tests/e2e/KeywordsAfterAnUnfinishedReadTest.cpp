// Keywords given to every picture right after a start and undone at once, when the earlier run
// quit right after the import, before it had read every picture's metadata: every file keeps
// the words its IPTC block held, read back outside the program.

#include "e2e/support/FileTags.h"
#include "e2e/support/KeywordsPane.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class KeywordsAfterAnUnfinishedRead : public ::testing::Test, protected ProgramSession {
protected:
    static constexpr int count = 300;

    // Every third picture holds "Europe" and "Alps" in its IPTC block; the others hold none.
    void SetUp() override
    {
        std::filesystem::path photos = home.path() / "Photos";
        std::filesystem::create_directories(photos);
        std::filesystem::path first = photos / "p0.jpg";
        runFixtureTool({ "convert", "-seed", "1", "-size", "400x300", "plasma:", first.string() });
        std::vector<std::string> tagging { "exiftool", "-q", "-overwrite_original", "-IPTC:Keywords=Europe", "-IPTC:Keywords=Alps" };
        for (int i = 0; i < count; ++i) {
            std::filesystem::path photo = photos / ("p" + std::to_string(i) + ".jpg");
            if (i)
                std::filesystem::copy_file(first, photo);
            files.push_back(photo);
            if (i % 3 == 0)
                tagging.push_back(photo.string());
        }
        runFixtureTool(tagging);
        start();
        panels->dropFolder(photos, 0);
        program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
        quitSaving();
    }

    std::vector<std::filesystem::path> files;
};

TEST_F(KeywordsAfterAnUnfinishedRead, KeywordsGivenAndUndoneAtOnceLeaveEveryFileItsOwnWords)
{
    start();
    program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos after the start");
    KeywordsPane keywords(*program, *window, *panels);
    keywords.show();
    window->click(panels->grid()["objects"][0]["cell"]);
    window->key("a", { "ctrl" });
    keywords.dropKeyword("Europe");
    program->waitUntil([&] { return keywords.keywordRows().contains("Europe"); }, "the word given");
    window->key("z", { "ctrl" });

    std::string last;
    try {
        program->waitUntil([&] {
            if (panels->currentCatalogue()["workingThreads"] != 0) {
                last = "the writes still going";
                return false;
            }
            auto tags = readFileTags(files);
            for (size_t i = 0; i < files.size(); ++i) {
                std::set<std::string> own = i % 3 == 0 ? std::set<std::string> { "Alps", "Europe" } : std::set<std::string> {};
                if (wordsOf(tags[i], "IPTC:Keywords") != own) {
                    last = files[i].filename().string() + " " + (tags[i].contains("IPTC:Keywords") ? tags[i]["IPTC:Keywords"] : "none");
                    return false;
                }
            }
            return true;
        }, "every file with its own words");
    } catch (...) {
        FAIL() << last;
    }
}

} // namespace
