// Keywords attached through the keywords panel to many files and taken away again with Undo,
// read outside the program before, between and after; and keywords that a file holds in one of
// its blocks only, kept through an edit.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileTags.h"
#include "e2e/support/KeywordsPane.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>


using namespace e2e;

namespace {

// What a metadata write may change beside the tags asked for: the file's facts, the packet's
// writer and the IPTC block's framing (and exiftool's warning of a stale digest, which the edit
// renews).
bool bookkeeping(const std::string& tag)
{
    return tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "Photoshop:IPTCDigest"
        || tag == "IPTC:CodedCharacterSet" || tag == "IPTC:ApplicationRecordVersion" || tag == "ExifTool:Warning";
}

class KeywordsPanel : public ::testing::Test, protected ProgramSession {
protected:
    void makePhotos(const std::vector<std::pair<std::string, std::vector<std::string>>>& tagged, size_t plain)
    {
        photos = home.path() / "Photos";
        std::filesystem::create_directories(photos);
        for (size_t i = 0; i < tagged.size() + plain; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%03zu.jpg", i + 1);
            std::filesystem::path photo = photos / name;
            runFixtureTool({ "convert", "-size", "40x30", "xc:rgb(" + std::to_string(i * 4 % 256) + ",90,160)",
                photo.string() });
            if (i < tagged.size()) {
                std::vector<std::string> command { "exiftool", "-q", "-overwrite_original" };
                command.insert(command.end(), tagged[i].second.begin(), tagged[i].second.end());
                command.push_back(photo.string());
                runFixtureTool(command);
                names[tagged[i].first] = files.size();
            }
            files.push_back(photo);
        }
    }
    // Saved, so that quitting asks nothing.
    void saveAndQuit()
    {
        program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the work done");
        window->key("s", { "ctrl" });
        program->waitUntil([&] { return !panels->currentCatalogue()["dirty"].get<bool>(); }, "the catalogue saved");
        window->key("q", { "ctrl" });
        ASSERT_EQ(program->waitForExit(), 0);
    }
    void importPhotos()
    {
        panels->dropFolder(photos, 0);
        program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
    }
    // From the first cell the grid shows: the others may lie beyond its edge.
    void selectAll()
    {
        window->click(panels->grid()["objects"][0]["cell"]);
        window->key("a", { "ctrl" });
    }
    KeywordsPane keywords() { return KeywordsPane(*program, *window, *panels); }
    // Until every file's keyword tags in both blocks are those `expected` gives.
    void waitForKeywords(
        const std::function<std::set<std::string>(size_t, const std::string&)>& expected, const std::string& what)
    {
        std::string last;
        try {
            program->waitUntil([&] {
                auto tags = readFileTags(files);
                for (size_t i = 0; i < files.size(); ++i) {
                    for (const char* tag : { "IPTC:Keywords", "XMP-dc:Subject" }) {
                        if (wordsOf(tags[i], tag) != expected(i, tag)) {
                            last = files[i].filename().string() + " " + tag + " " + (tags[i].contains(tag) ? tags[i][tag] : "none");
                            return false;
                        }
                    }
                }
                return true;
            }, what);
        } catch (const ProgramFailure& failure) {
            throw ProgramFailure(std::string(failure.what()) + ": " + last);
        }
    }

    std::filesystem::path photos;
    std::vector<std::filesystem::path> files;
    std::map<std::string, size_t> names;
};

// More files than the panel reads one by one: their records come from the store in one batch.
// Files holding their keywords in both blocks, in the IPTC block or in the packet only.
TEST_F(KeywordsPanel, UndoAddKeywordsOnManyFilesGivesTheFilesBackAsTheyWere)
{
    makePhotos({ { "both", { "-IPTC:Keywords=base", "-XMP-dc:Subject=base" } },
                   { "iptc", { "-IPTC:Keywords=base" } }, { "xmp", { "-XMP-dc:Subject=base" } } },
        57);
    auto own = [&](size_t i, const std::string& tag) -> std::set<std::string> {
        bool holds = i == names["both"] || (i == names["iptc"] && tag == "IPTC:Keywords")
            || (i == names["xmp"] && tag == "XMP-dc:Subject");
        if (holds)
            return { "base" };
        return {};
    };
    start();
    importPhotos();
    // Restarted, so that the items' records are not loaded yet when the files are selected.
    saveAndQuit();
    std::vector<FileTagValues> before = readFileTags(files);
    start();
    program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
    keywords().show();
    selectAll();
    keywords().waitForRows(std::set<std::string> { "base" }, "the files' keywords");

    keywords().dropKeyword("Europe");
    // Each block gains the new words beside its own.
    waitForKeywords([&](size_t i, const std::string& tag) {
        auto words = own(i, tag);
        words.insert({ "World", "Europe" });
        return words;
    }, "Europe and World in every file");
    std::vector<FileTagValues> added = readFileTags(files);
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& tag : changedTags(before[i], added[i]))
            EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || bookkeeping(tag))
                << files[i].filename() << " " << tag;
    EXPECT_EQ(keywords().keywordRows(), (std::set<std::string> { "Europe", "World", "base" }));

    window->chooseMenuItem("Edit", "Undo Add Keywords");
    waitForKeywords(own, "every file's own keywords back");
    std::vector<FileTagValues> undone = readFileTags(files);
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& tag : changedTags(before[i], undone[i]))
            EXPECT_TRUE(bookkeeping(tag)) << files[i].filename() << " " << tag << ": "
                                          << (before[i].contains(tag) ? before[i][tag] : "none") << " -> "
                                          << (undone[i].contains(tag) ? undone[i][tag] : "none");
    keywords().waitForRows(std::set<std::string> { "base" }, "the program showing what the files hold");
    json edit = MainWindow::menuNamed(window->menus(true), "Edit");
    EXPECT_EQ(MainWindow::itemNamed(edit, "Redo Add Keywords")["enabled"], true);
    for (const json& item : edit["items"])
        EXPECT_NE(item.value("title", ""), "Undo Add Keywords") << "the step is undone";

    saveAndQuit();
    start();
    program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos after a restart");
    keywords().show();
    selectAll();
    keywords().waitForRows(std::set<std::string> { "base" }, "after a restart, the keywords the files hold");
}

// Files read, a keyword taken from all of them and the step undone: each block of each file gets
// back what it held, the hierarchy entry the removal took too, and no file gains a block.
TEST_F(KeywordsPanel, UndoRemoveKeywordsGivesEachBlockOfEachFileBackWhatItHeld)
{
    makePhotos({ { "both", { "-XMP-dc:Subject=Animals", "-XMP-dc:Subject=Dog", "-XMP-lr:HierarchicalSubject=Animals|Dog",
                               "-IPTC:Keywords=Dog" } },
                   { "iptc", { "-IPTC:Keywords=Dog", "-IPTC:Keywords=Cat" } },
                   { "xmp", { "-XMP-dc:Subject=Dog", "-XMP-xmp:Rating=3" } } },
        0);
    std::vector<FileTagValues> before = readFileTags(files);
    start();
    importPhotos();
    keywords().show();
    selectAll();
    keywords().waitForRows(std::set<std::string> { "Animals", "Cat", "Dog" }, "the files' keywords");

    keywords().removeKeyword("Dog");
    waitForKeywords([&](size_t i, const std::string& tag) -> std::set<std::string> {
        if (i == names["both"] && tag == "XMP-dc:Subject")
            return { "Animals" };
        if (i == names["iptc"] && tag == "IPTC:Keywords")
            return { "Cat" };
        return {};
    }, "Dog taken from every block");
    std::vector<FileTagValues> removed = readFileTags(files);
    EXPECT_FALSE(removed[names["both"]].contains("XMP-lr:HierarchicalSubject")) << "the entry that ends in the word goes";
    keywords().waitForRows(std::set<std::string> { "Animals", "Cat" }, "the keywords left");

    window->chooseMenuItem("Edit", "Undo Remove Keywords");
    std::string last;
    try {
        program->waitUntil([&] {
            std::vector<FileTagValues> now = readFileTags(files);
            for (size_t i = 0; i < files.size(); ++i)
                for (const std::string& tag : changedTags(before[i], now[i]))
                    if (!bookkeeping(tag)) {
                        last = files[i].filename().string() + " " + tag;
                        return false;
                    }
            return true;
        }, "every file as it was");
    } catch (const ProgramFailure& failure) {
        throw ProgramFailure(std::string(failure.what()) + ": " + last);
    }
    std::vector<FileTagValues> undone = readFileTags(files);
    for (const auto& [tag, value] : undone[names["iptc"]])
        EXPECT_FALSE(tag.starts_with("XMP")) << "a packet the file never had: " << tag;
    for (const auto& [tag, value] : undone[names["xmp"]])
        EXPECT_FALSE(tag.starts_with("IPTC:") || tag.starts_with("Photoshop:")) << "a block the file never had: " << tag;
    keywords().waitForRows(std::set<std::string> { "Animals", "Cat", "Dog" }, "the program showing what the files hold");
}

// Keywords in the XMP packet only, or different words in the IPTC block and the packet: the
// panel shows them all, and an added keyword goes into both blocks beside what each held.
TEST_F(KeywordsPanel, KeywordsHeldInOneBlockOnlyAreShownAndKeptThroughAnEdit)
{
    // The third file's IPTC block was changed by a program that left its digest behind: the
    // packet's words are its own all the same.
    makePhotos({ { "xmp", { "-XMP-dc:Subject=alpha", "-XMP-dc:Subject=beta" } },
                   { "both", { "-IPTC:Keywords=one", "-XMP-dc:Subject=alpha", "-XMP-dc:Subject=beta" } },
                   { "stale", { "-IPTC:Keywords=one", "-IPTC:Keywords=alpha", "-XMP-dc:Subject=Close-up",
                                  "-XMP-dc:Subject=Colors", "-XMP-dc:Subject=one", "-XMP-dc:Subject=alpha",
                                  "-Photoshop:IPTCDigest=0123456789abcdef0123456789abcdef" } } },
        0);
    std::vector<FileTagValues> before = readFileTags(files);
    start();
    importPhotos();
    keywords().show();
    window->click(panels->cellNamed("p001"));
    keywords().waitForRows(std::set<std::string> { "alpha", "beta" }, "the packet's keywords");
    window->click(panels->cellNamed("p002"));
    keywords().waitForRows(std::set<std::string> { "alpha", "beta", "one" }, "the keywords of both blocks");
    window->click(panels->cellNamed("p003"));
    keywords().waitForRows(std::set<std::string> { "Close-up", "Colors", "alpha", "one" }, "the packet's own keywords");

    // The grid has the keys: a click on the first cell, the one just clicked, would open it.
    window->key("a", { "ctrl" });
    keywords().dropKeyword("Asia");
    program->waitUntil([&] {
        auto tags = readFileTags(files);
        return wordsOf(tags[1], "IPTC:Keywords").contains("Asia") && wordsOf(tags[1], "XMP-dc:Subject").contains("Asia")
            && wordsOf(tags[0], "IPTC:Keywords").contains("Asia") && wordsOf(tags[2], "XMP-dc:Subject").contains("Asia");
    }, "Asia written");
    std::vector<FileTagValues> after = readFileTags(files);
    EXPECT_EQ(wordsOf(after[0], "XMP-dc:Subject"), (std::set<std::string> { "alpha", "beta", "World", "Asia" }));
    EXPECT_EQ(wordsOf(after[0], "IPTC:Keywords"), (std::set<std::string> { "World", "Asia" }))
        << "a block the file lacked holds only the words added";
    EXPECT_EQ(wordsOf(after[1], "XMP-dc:Subject"), (std::set<std::string> { "alpha", "beta", "World", "Asia" }));
    EXPECT_EQ(wordsOf(after[1], "IPTC:Keywords"), (std::set<std::string> { "one", "World", "Asia" }))
        << "the IPTC block keeps its own word and gains only the new ones";
    EXPECT_EQ(wordsOf(after[2], "XMP-dc:Subject"), (std::set<std::string> { "Close-up", "Colors", "one", "alpha", "World", "Asia" }));
    EXPECT_EQ(wordsOf(after[2], "IPTC:Keywords"), (std::set<std::string> { "one", "alpha", "World", "Asia" }));
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& tag : changedTags(before[i], after[i]))
            EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || bookkeeping(tag))
                << files[i].filename() << " " << tag;
}

} // namespace

namespace {

// Whether exiftool finds an XMP packet or an IPTC block in the file, however empty.
bool holdsBlocks(const std::filesystem::path& file)
{
    for (const char* block : { "-XMP", "-IPTC" }) {
        std::string command = std::string("exiftool -q -q -b ") + block + " '" + file.string() + "' | head -c 1 | wc -c";
        FILE* pipe = popen(command.c_str(), "r");
        char count = '0';
        if (pipe) {
            count = char(std::fgetc(pipe));
            pclose(pipe);
        }
        if (count != '0')
            return true;
    }
    return false;
}

} // namespace

// A TIFF and a PNG picture without packet or IPTC block, and a movie without a sidecar: a keyword
// added and the step undone leaves each as it was, without the blocks and the sidecar the step made.
TEST_F(KeywordsPanel, UndoAddKeywordsTakesAwayTheBlocksAndTheSidecarTheStepMade)
{
    photos = home.path() / "Media";
    std::filesystem::create_directories(photos);
    for (const char* name : { "plain.tif", "plain.png" }) {
        files.push_back(photos / name);
        runFixtureTool({ "convert", "-size", "40x30", "xc:rgb(20,90,160)", files.back().string() });
    }
    files.push_back(photos / "clip.mov");
    runFixtureTool({ "ffmpeg", "-v", "quiet", "-f", "lavfi", "-i", "color=c=blue:s=32x24:d=0.2", "-y", files.back().string() });
    const std::filesystem::path sidecar = photos / "clip.xmp";
    std::vector<FileTagValues> before = readFileTags(files);
    start();
    importPhotos();
    keywords().show();
    selectAll();

    keywords().dropKeyword("Europe");
    program->waitUntil([&] {
        return wordsOf(readFileTags(files[0]), "XMP-dc:Subject").contains("Europe")
            && wordsOf(readFileTags(files[1]), "XMP-dc:Subject").contains("Europe") && std::filesystem::exists(sidecar)
            && wordsOf(readFileTags(sidecar), "XMP-dc:Subject").contains("Europe");
    }, "Europe in both pictures and in the movie's sidecar");

    window->chooseMenuItem("Edit", "Undo Add Keywords");
    program->waitUntil([&] { return !holdsBlocks(files[0]) && !holdsBlocks(files[1]) && !std::filesystem::exists(sidecar); },
        "no packet, no IPTC block and no sidecar left");
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the work done");
    std::vector<FileTagValues> undone = readFileTags(files);
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& tag : changedTags(before[i], undone[i]))
            EXPECT_TRUE(tag.starts_with("File:")) << files[i].filename() << " " << tag;
    saveAndQuit();
}

// A packet holding fewer words than the IPTC block, and a file whose words are in the IPTC block
// alone: two words added one after the other, one taken away, and every step undone. After each
// step each block holds its own words with the step's taken on them; the undos give every byte
// of each file's keywords back.
class KeywordSteps : public KeywordsPanel {
protected:
    void playSteps(bool restarted);
};

TEST_F(KeywordSteps, OneAfterAnotherTakeEachOnEachBlocksOwnWords) { playSteps(false); }

// Restarted, so that the items' records come from the store, not read from the files.
TEST_F(KeywordSteps, OneAfterAnotherOnRecordsNotReadYet) { playSteps(true); }

void KeywordSteps::playSteps(bool restarted)
{
    makePhotos({ { "fewer", { "-IPTC:Keywords=Common", "-IPTC:Keywords=OnlyFive", "-IPTC:Keywords=Porzellan",
                                "-XMP-dc:Subject=Common", "-XMP-dc:Subject=OnlyFive" } },
                   { "iptc", { "-IPTC:Keywords=Common", "-IPTC:Keywords=Teller" } } },
        1);
    std::vector<FileTagValues> before = readFileTags(files);
    start();
    importPhotos();
    if (restarted) {
        saveAndQuit();
        start();
        program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
    }
    keywords().show();
    selectAll();
    keywords().waitForRows(std::set<std::string> { "Common", "OnlyFive", "Porzellan", "Teller" }, "the files' keywords");

    auto own = [&](size_t i, const std::string& tag) -> std::set<std::string> {
        if (i == names["fewer"])
            return tag == "IPTC:Keywords" ? std::set<std::string> { "Common", "OnlyFive", "Porzellan" }
                                          : std::set<std::string> { "Common", "OnlyFive" };
        if (i == names["iptc"] && tag == "IPTC:Keywords")
            return { "Common", "Teller" };
        return {};
    };
    auto with = [&](std::set<std::string> added, std::set<std::string> removed) {
        return [=, &own](size_t i, const std::string& tag) {
            std::set<std::string> words = own(i, tag);
            words.insert(added.begin(), added.end());
            for (const std::string& word : removed)
                words.erase(word);
            return words;
        };
    };
    keywords().dropKeyword("Europe");
    waitForKeywords(with({ "World", "Europe" }, {}), "Europe beside each block's own words");
    keywords().dropKeyword("Asia");
    waitForKeywords(with({ "World", "Europe", "Asia" }, {}), "Asia beside them");
    keywords().removeKeyword("Common");
    waitForKeywords(with({ "World", "Europe", "Asia" }, { "Common" }), "Common taken from every block");

    window->chooseMenuItem("Edit", "Undo Remove Keywords");
    waitForKeywords(with({ "World", "Europe", "Asia" }, {}), "Common back in the blocks that held it");
    window->chooseMenuItem("Edit", "Undo Add Keywords");
    waitForKeywords(with({ "World", "Europe" }, {}), "Asia taken away again");
    window->chooseMenuItem("Edit", "Undo Add Keywords");
    waitForKeywords(own, "every block's own words");
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the work done");
    std::vector<FileTagValues> undone = readFileTags(files);
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& tag : changedTags(before[i], undone[i]))
            EXPECT_TRUE(bookkeeping(tag)) << files[i].filename() << " " << tag << ": "
                                          << (before[i].contains(tag) ? before[i][tag] : "none") << " -> "
                                          << (undone[i].contains(tag) ? undone[i][tag] : "none");
    saveAndQuit();
}
