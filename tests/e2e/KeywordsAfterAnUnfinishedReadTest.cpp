// Keywords given to every picture right after a start and undone at once, when the earlier run
// quit right after the import, before it had read every picture's metadata: every file keeps
// the words its IPTC block held, read back outside the program; so does every file when the
// program is killed right after the undo, once the files held the words, and started again.

#include "e2e/support/FileTags.h"
#include "e2e/support/KeywordsPane.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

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

    // A start, then the word dropped onto every picture in the keywords panel.
    KeywordsPane startedGivingEveryPicture(const std::string& word)
    {
        start();
        program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos after the start");
        KeywordsPane keywords(*program, *window, *panels);
        keywords.show();
        selectAllShown();
        keywords.dropKeyword(word);
        return keywords;
    }

    // Each file's words in its IPTC block and in its XMP packet.
    std::vector<std::pair<std::set<std::string>, std::set<std::string>>> blockWords()
    {
        std::vector<std::pair<std::set<std::string>, std::set<std::string>>> words;
        for (const FileTagValues& tags : readFileTags(files))
            words.emplace_back(wordsOf(tags, "IPTC:Keywords"), wordsOf(tags, "XMP-dc:Subject"));
        return words;
    }

    // Each file's IPTC and XMP tags.
    std::vector<FileTagValues> metadataTags()
    {
        std::vector<FileTagValues> tags = readFileTags(files);
        for (FileTagValues& file : tags)
            std::erase_if(file, [](const auto& tag) { return !tag.first.starts_with("IPTC:") && !tag.first.starts_with("XMP"); });
        return tags;
    }

    // The commands of edits not yet in every file, as the journal holds them.
    bool journalHoldsACommand()
    {
        std::filesystem::path commands = home.dataFolder() / "Catalogs" / "Metadata" / "Commands";
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(commands, ignored)) {
            std::string name = entry.path().filename().string();
            if (name.ends_with(".edits") && !name.starts_with("."))
                return true;
        }
        return false;
    }

    static std::string joined(const std::set<std::string>& words)
    {
        std::string text;
        for (const std::string& word : words)
            text += (text.empty() ? "" : ", ") + word;
        return text;
    }

    std::vector<std::filesystem::path> files;
};

TEST_F(KeywordsAfterAnUnfinishedRead, KeywordsGivenAndUndoneAtOnceLeaveEveryFileItsOwnWords)
{
    KeywordsPane keywords = startedGivingEveryPicture("Europe");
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

TEST_F(KeywordsAfterAnUnfinishedRead, AnUndoCutOffByAKillComesBackWholeAtTheNextStart)
{
    const auto own = blockWords();
    const auto ownTags = metadataTags();
    // "Europe" comes with "World", the entry above it, which no file held.
    startedGivingEveryPicture("Europe");
    program->waitUntil(
        [&] {
            auto words = blockWords();
            return std::all_of(words.begin(), words.end(), [](const auto& blocks) {
                return blocks.first.contains("World") || blocks.second.contains("World");
            }) && !journalHoldsACommand();
        },
        "every file holding the words", std::chrono::seconds(60));

    window->key("z", { "ctrl" });
    // Killed as soon as the undo is in the journal, before most files took it (or once all did).
    using Clock = std::chrono::steady_clock;
    for (auto since = Clock::now(), looked = since; !journalHoldsACommand();) {
        if (Clock::now() - looked > std::chrono::milliseconds(500)) {
            if (blockWords() == own)
                break;
            looked = Clock::now();
        }
        ASSERT_LT(Clock::now() - since, std::chrono::seconds(20)) << "the undo never reached the journal";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);
    bool undoneBeforeTheKill = blockWords() == own;

    start();
    std::string last;
    try {
        program->waitUntil(
            [&] {
                if (panels->currentCatalogue()["workingThreads"] != 0 || journalHoldsACommand()) {
                    last = "the writes still going";
                    return false;
                }
                auto words = blockWords();
                for (size_t i = 0; i < files.size(); ++i)
                    if (words[i] != own[i]) {
                        last = files[i].filename().string() + " holds \"" + joined(words[i].first) + "\" in its IPTC block, \""
                            + joined(words[i].second) + "\" in its packet";
                        return false;
                    }
                // Nor does any block the step brought stay.
                auto tags = metadataTags();
                for (size_t i = 0; i < files.size(); ++i)
                    if (auto changed = changedTags(ownTags[i], tags[i]); !changed.empty()) {
                        last = files[i].filename().string() + " differs in " + joined(changed);
                        return false;
                    }
                return true;
            },
            "every file with its own words", std::chrono::seconds(60));
    } catch (...) {
        FAIL() << last << (undoneBeforeTheKill ? " (the undo had reached every file before the kill)" : "");
    }
}

TEST_F(KeywordsAfterAnUnfinishedRead, KeywordsGivenBeforeTheReadStayWithEveryFilesOwnWordsAfterTheNextStart)
{
    const auto own = blockWords();
    startedGivingEveryPicture("Europe");
    auto withTheWord = [&](const auto& words) {
        for (size_t i = 0; i < files.size(); ++i) {
            std::set<std::string> expected = own[i].first;
            expected.insert({ "Europe", "World" });
            if (words[i].first != expected)
                return files[i].filename().string() + " holds " + std::to_string(words[i].first.size()) + " words in its IPTC block";
        }
        return std::string();
    };
    std::string last;
    auto settled = [&] {
        if (panels->currentCatalogue()["workingThreads"] != 0 || journalHoldsACommand()) {
            last = "the writes still going";
            return false;
        }
        last = withTheWord(blockWords());
        return last.empty();
    };
    try {
        program->waitUntil(settled, "every file holding its words and the word given", std::chrono::seconds(60));
    } catch (...) {
        FAIL() << last;
    }
    quitSaving();

    start();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    try {
        program->waitUntil(settled, "every file keeping its words after the start", std::chrono::seconds(60));
    } catch (...) {
        FAIL() << last;
    }
}

} // namespace
