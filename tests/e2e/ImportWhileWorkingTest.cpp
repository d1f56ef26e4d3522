// Thousands of photographs imported while the user goes on working: clicks and Ctrl+A over the
// items there so far, ratings by their keys, a quick search typed and cleared, the menus opened,
// the Metadata pane shown, another catalogue chosen and the first again. Every step is answered
// (a hung program fails the step that waits for it), the import comes to its end, and then every
// file holds the rating the grid shows for it, read with exiftool.
// IMPORT_WORK_FILES=N photographs (2,000).

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/MetadataPane.h"
#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class ImportWhileWorking : public ::testing::Test, protected ProgramSession {
protected:
    // As a user does: a click on its row in the Catalogs panel.
    void selectCatalogue(const std::string& name)
    {
        panels->clickNamed(name);
        program->waitUntil(
            [&] {
                json catalogue = panels->catalogueNamed(name);
                return !catalogue.is_null() && catalogue["current"] && catalogue["state"] == "loaded";
            },
            "the catalogue \"" + name + "\"", 60s);
    }

    void typeIntoTheSearch(const std::string& text)
    {
        window->click(panels->quickSearchField()["frame"]);
        program->ask({ { "command", "type" }, { "window", window->index() }, { "text", text } });
    }

    // The XMP rating of every file of the folder, by name; 0 where it holds none.
    static std::map<std::string, int> ratingsIn(const fs::path& folder)
    {
        std::istringstream lines(fixtureToolOutput({ "exiftool", "-q", "-T", "-FileName", "-XMP:Rating", folder.string() }));
        std::map<std::string, int> ratings;
        for (std::string line; std::getline(lines, line);) {
            size_t tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            std::string value = line.substr(tab + 1);
            ratings[fs::path(line.substr(0, tab)).stem().string()] = value == "-" ? 0 : std::atoi(value.c_str());
        }
        return ratings;
    }

    // The stars the grid shows for each item, by name.
    std::map<std::string, int> ratingsShown()
    {
        std::map<std::string, int> shown;
        json grid = panels->grid();
        for (const json& object : grid.is_null() ? json::array() : grid["objects"])
            shown[object["name"]] = object["rate"];
        return shown;
    }
};

} // namespace

TEST_F(ImportWhileWorking, EveryStepIsAnsweredAndEveryFileHoldsTheRatingTheGridShows)
{
    const char* asked = getenv("IMPORT_WORK_FILES");
    const int count = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 2000;
    fs::path folder = home.path() / "Shots";
    makeManyPictures(folder, count);
    start();
    panels->dropFolder(folder, 0);
    program->waitUntil([&] { return panels->gridNames().size() >= 20; }, "the first items in the grid", 60s);
    MetadataPane(*program, *window).showIPTC();
    // A second catalogue, made while the import runs, to go to and back from.
    window->chooseMenuItem("File", "New Catalog");
    program->waitUntil([&] { return panels->currentCatalogue()["name"] == "Untitled"; }, "the new catalogue");
    program->ask({ { "command", "type" }, { "window", window->index() }, { "text", "Trips" } });
    window->key("Return");
    program->waitUntil([&] { return panels->currentCatalogue()["name"] == "Trips"; }, "the catalogue named");
    selectCatalogue("Main Catalog");
    showGroup("Shots", "photo00000");
    const char* ratings[] = { "3", "5", "1", "4", "2", "3" };
    int round = 0;
    bool importEnded = false;
    for (const char* stars : ratings) {
        SCOPED_TRACE("round " + std::to_string(++round));
        program->waitUntil([&] { return !panels->grid().is_null() && !panels->gridNames().empty(); }, "the grid's items");
        window->click(panels->grid()["objects"][0]["cell"]);
        window->key("a", { "ctrl" });
        window->key(stars);
        typeIntoTheSearch("photo0" + std::to_string(round % 2));
        program->waitForTicks(3);
        window->key("a", { "ctrl" });
        window->key("BackSpace");
        window->openMenu("Edit");
        window->closeMenu("Edit");
        window->openMenu("Clip");
        window->closeMenu("Clip");
        selectCatalogue("Trips");
        selectCatalogue("Main Catalog");
        showGroup("Shots", "photo00000");
        json catalogue = panels->currentCatalogue();
        importEnded = catalogue["items"] == count && catalogue["workingThreads"] == 0;
        std::cout << "[round " << round << "] " << catalogue["items"] << " of " << count << " items, "
                  << ProcessMemory::of(program->pid()).text() << std::endl;
    }
    EXPECT_FALSE(importEnded) << "the import ended before the work: the scenario shows nothing; ask for more files";

    program->waitUntil(
        [&] {
            json catalogue = panels->currentCatalogue();
            return catalogue["items"] == count && catalogue["workingThreads"] == 0;
        },
        "the import's end", 300s);
    program->waitUntil([&] { return panels->gridNames().size() == size_t(count); }, "every item in the grid", 60s);

    // The writes of the last ratings settle; then each file holds what its cell shows.
    std::map<std::string, int> shown, held;
    auto deadline = std::chrono::steady_clock::now() + 120s;
    do {
        shown = ratingsShown();
        held = ratingsIn(folder);
    } while (shown != held && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(shown.size(), size_t(count));
    EXPECT_EQ(held.size(), size_t(count));
    int told = 0;
    for (const auto& [name, stars] : shown)
        if (held[name] != stars && ++told <= 10)
            ADD_FAILURE() << name << ": the cell shows " << stars << ", the file holds " << held[name];
    int rated = 0;
    for (const auto& [name, stars] : shown)
        rated += stars != 0;
    EXPECT_GT(rated, 0);
    std::cout << rated << " of " << count << " files rated during the import" << std::endl;
}
