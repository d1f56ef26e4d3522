// A file moved away while the program was closed, then rated: the write cannot reach it. Its
// stored preview is cleaned away at the next start, yet its record stays while the catalogue
// lists it, the player pane shows its known size, and once Search Missing File(s)... finds it
// the rating is in the program and in the file.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The size as the player's information line ends with it.
std::string sizeText(long long bytes)
{
    char text[64];
    if (bytes < 1000)
        std::snprintf(text, sizeof text, "%lld Bytes", bytes);
    else
        std::snprintf(text, sizeof text, "%.2f KB", double(bytes) * 0.001);
    return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class MissingFile : public ::testing::Test, protected ProgramSession {
protected:
    void select(const std::string& name) { window->click(itemNamed(name)["cell"]); }

    void waitUntilIdle()
    {
        program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the catalogue's jobs to end",
            60s);
    }

    bool cacheHolds(const fs::path& file)
    {
        return program->ask({ { "command", "previews" }, { "path", file.string() } })["holds"].get<bool>();
    }

    // The previews this run made from their files and stored, error previews among them.
    uint64_t previewsStored() { return program->ask({ { "command", "previews" } })["stored"].get<uint64_t>(); }

    // The visible captions that end as the player's information line does.
    std::vector<std::string> sizeCaptions()
    {
        std::vector<std::string> texts;
        for (const json& view : MainWindow::findViews(window->views(), [](const json& view) {
                 return view["class"] == "Caption" && view["visible"];
             })) {
            std::string text = view.value("caption", "");
            if (endsWith(text, "Bytes") || endsWith(text, " KB"))
                texts.push_back(text);
        }
        return texts;
    }

    std::string ratingIn(const fs::path& file)
    {
        std::string rating = fixtureToolOutput({ "exiftool", "-q", "-s3", "-XMP:Rating", file.string() });
        while (!rating.empty() && (rating.back() == '\n' || rating.back() == '\r'))
            rating.pop_back();
        return rating;
    }
};

} // namespace

TEST_F(MissingFile, ARatingGivenWhileTheFileWasAwayReachesItOnceSearchMissingFilesFindsIt)
{
    fs::path shots = home.path() / "Shots";
    // The file left beside it keeps its folder from passing for an empty mount point.
    makePictureFolder(shots, { "kept.jpg", "away.jpg" });
    fs::path before = shots / "away.jpg";
    long long size = (long long)fs::file_size(before);
    start();
    panels->dropFolder(shots, 0);
    program->waitUntil([&] { json item = itemNamed("away"); return !item.is_null() && item["size"] == size; },
        "the imported file's kind and size");
    quitSaving();

    fs::path elsewhere = home.path() / "Elsewhere";
    fs::create_directories(elsewhere / "Shots");
    fs::path after = elsewhere / "Shots" / "away.jpg";
    fs::rename(before, after);

    // Rated while it is away: the write finds no file. The cleaner then drops its preview.
    start();
    showGroup("Shots", "away");
    select("away");
    window->key("4");
    program->waitUntil([&] { return itemNamed("away")["rate"] == 4; }, "the rating in the grid");
    waitUntilIdle();
    program->waitUntil([&] { return !cacheHolds(before); }, "the stored preview of the missing file to go", 90s);
    // The quit tells of the rating the missing file did not take.
    quitSavingPastUnwrittenEdits(before);

    start();
    showGroup("Shots", "away");
    // The cleaner drops the error preview of a file that is gone as soon as its walk reaches it,
    // which may be at once: the count of stores is what stays. The kept file's preview is found,
    // not made, so the one store is the missing file's error preview.
    program->waitUntil([&] { return previewsStored() >= 1; }, "the failed load of the missing file");
    select("away");
    program->waitUntil([&] { return !sizeCaptions().empty(); }, "the player's information line");
    std::vector<std::string> captions = sizeCaptions();
    for (const std::string& caption : captions)
        EXPECT_FALSE(endsWith(caption, "/ 0 Bytes")) << caption;
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(),
        [&](const std::string& caption) { return endsWith(caption, sizeText(size)); }))
        << "no caption ends with " << sizeText(size);

    program->ask({ { "command", "answerPanel" }, { "paths", { elsewhere.string() } } });
    window->chooseMenuItem("Clip", "Search Missing File(s)...");
    program->waitUntil([&] { return itemNamed("away")["path"] == after.string(); }, "the item at the file found", 60s);
    program->waitUntil([&] { return ratingIn(after) == "4"; }, "the rating in the file found", 60s);
    waitUntilIdle();
    program->waitForTicks(20);
    EXPECT_EQ(itemNamed("away")["rate"], 4);
    EXPECT_EQ(ratingIn(shots / "kept.jpg"), "");
    quitSaving();
}
