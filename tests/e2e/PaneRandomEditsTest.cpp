// Random sequences of a user's edits through the running program, over JPEGs that exiftool
// tagged differently (a city in IPTC only, in XMP only, in both with different values, none; a
// rating in XMP and in EXIF; a property the pane never shows): a selection by clicks, a city
// typed and saved, a rating by its key and its undo, every field marked and saved. After each
// step every file is read with exiftool and holds exactly its own earlier values, or the value
// the user set on the files selected, and nothing else of it changed.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileTags.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/MetadataPane.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace e2e;

namespace {

// The tags the steps may change, and the values each file should hold (absent: none).
const std::vector<std::string> editedTags { "IPTC:City", "XMP-photoshop:City", "XMP-xmp:Rating", "IFD0:Rating",
    "IFD0:RatingPercent", "IPTC:Headline", "XMP-photoshop:Headline" };
using Expected = std::map<std::string, std::string>;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

class PaneRandomEdits : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        photos = home.path() / "Photos";
        std::filesystem::create_directories(photos);
        const std::vector<std::vector<std::string>> tags {
            { "-IPTC:City=Oslo", "-XMP-photoshop:City=Oslo", "-XMP-xmp:Rating=2", "-XMP-photoshop:Urgency=6" },
            { "-IPTC:City=Köln" },
            { "-XMP-photoshop:City=Besançon", "-IFD0:Rating=1", "-IFD0:RatingPercent=1" },
            { "-IPTC:City=Rome", "-XMP-photoshop:City=Roma", "-XMP-xmp:Rating=4", "-IFD0:Rating=3", "-IFD0:RatingPercent=50" },
            {},
        };
        for (size_t i = 0; i < tags.size(); ++i) {
            std::filesystem::path photo = photos / ("p" + std::to_string(i + 1) + ".jpg");
            runFixtureTool({ "convert", "-size", "80x60", "xc:teal", photo.string() });
            std::vector<std::string> command { "exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8",
                "-IPTC:CodedCharacterSet=UTF8" };
            command.insert(command.end(), tags[i].begin(), tags[i].end());
            command.push_back(photo.string());
            runFixtureTool(command);
            files.push_back(photo);
        }
        initial = readFileTags(files);
        for (const FileTagValues& held : initial) {
            Expected own;
            for (const std::string& tag : editedTags)
                if (held.contains(tag))
                    own[tag] = held.at(tag);
            expected.push_back(own);
        }
    }

    MetadataPane metadata() { return MetadataPane(*program, *window); }

    void select(const std::set<size_t>& chosen)
    {
        // Past the double-click time since the last click: two clicks on a picture open it.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        bool first = true;
        for (size_t i : chosen) {
            panels->clickNamed("p" + std::to_string(i + 1), first ? std::vector<std::string> {} : std::vector<std::string> { "ctrl" });
            first = false;
        }
        program->waitUntil([&] { return panels->grid()["selected"].size() == chosen.size(); }, "the files selected");
        selected = chosen;
    }

    // The bookkeeping a write may change beside what it was asked.
    static bool bookkeeping(const std::string& tag)
    {
        return tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "Photoshop:IPTCDigest"
            || tag == "IPTC:CodedCharacterSet" || tag == "IPTC:ApplicationRecordVersion" || tag.starts_with("ExifTool:");
    }

    // Until every file holds what is expected, then nothing else of it changed.
    void expectFilesAsModelled(const std::string& step)
    {
        SCOPED_TRACE(step);
        std::vector<FileTagValues> now;
        auto agrees = [&] {
            now = readFileTags(files);
            for (size_t i = 0; i < files.size(); ++i)
                for (const std::string& tag : editedTags) {
                    auto want = expected[i].find(tag);
                    bool held = now[i].contains(tag);
                    if (want == expected[i].end() ? held : (!held || now[i][tag] != want->second))
                        return false;
                }
            return true;
        };
        try {
            program->waitUntil(agrees, "the files as the steps leave them");
        } catch (const ProgramFailure&) {
            for (size_t i = 0; i < files.size(); ++i)
                for (const std::string& tag : editedTags) {
                    std::string want = expected[i].contains(tag) ? expected[i][tag] : "none";
                    std::string got = now[i].contains(tag) ? now[i][tag] : "none";
                    EXPECT_EQ(got, want) << files[i].filename() << " " << tag;
                }
            throw;
        }
        for (size_t i = 0; i < files.size(); ++i)
            for (const std::string& tag : changedTags(initial[i], now[i]))
                EXPECT_TRUE(bookkeeping(tag) || std::find(editedTags.begin(), editedTags.end(), tag) != editedTags.end())
                    << files[i].filename() << " " << tag;
    }

    // The field's text selected (Select All, with the field holding the keys) and typed over: a
    // click alone puts the caret in a common value, and typing then adds to it.
    void typeCity(const std::string& city)
    {
        window->click(metadata().valueField("City")["frame"]);
        window->key("a", { "ctrl" });
        metadata().type(city);
        metadata().save();
        for (size_t i : selected) {
            expected[i]["IPTC:City"] = inQuotes(city);
            expected[i]["XMP-photoshop:City"] = inQuotes(city);
        }
    }

    // Rated by its key in the grid; the EXIF ratings follow where the file holds them.
    void rate(int stars)
    {
        select(selected);
        previousRatings.clear();
        for (size_t i : selected) {
            previousRatings[i] = expected[i];
            expected[i]["XMP-xmp:Rating"] = std::to_string(stars);
            if (expected[i].contains("IFD0:Rating")) {
                static const char* percent[] = { "0", "1", "25", "50", "75", "99" };
                expected[i]["IFD0:Rating"] = std::to_string(stars);
                expected[i]["IFD0:RatingPercent"] = percent[stars];
            }
        }
        window->key(std::to_string(stars));
    }

    void undoRating()
    {
        window->key("z", { "ctrl" });
        for (auto& [i, before] : previousRatings)
            for (const char* tag : { "XMP-xmp:Rating", "IFD0:Rating", "IFD0:RatingPercent" }) {
                if (before.contains(tag))
                    expected[i][tag] = before[tag];
                else
                    expected[i].erase(tag);
            }
        previousRatings.clear();
    }

    // Every field marked and saved changes nothing; a headline typed after it shows the save went.
    void markAllAndSave(int step)
    {
        window->click(metadata().buttonTagged(1011)["frame"]);
        metadata().save();
        std::string headline = "H" + std::to_string(step);
        window->click(metadata().valueField("Headline")["frame"]);
        window->key("a", { "ctrl" });
        metadata().type(headline);
        metadata().save();
        for (size_t i : selected) {
            expected[i]["IPTC:Headline"] = inQuotes(headline);
            expected[i]["XMP-photoshop:Headline"] = inQuotes(headline);
        }
    }

    std::filesystem::path photos;
    std::vector<std::filesystem::path> files;
    std::vector<FileTagValues> initial;
    std::vector<Expected> expected;
    std::set<size_t> selected;
    std::map<size_t, Expected> previousRatings;
};

} // namespace

TEST_F(PaneRandomEdits, EachFileHoldsItsOwnValuesOrWhatTheUserSetAfterEveryStep)
{
    start();
    panels->dropFolder(photos, 0);
    program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
    metadata().showIPTC();
    const std::vector<std::string> cities { "Bergen", "Zoë", "Ås", "Lyon", "Köln" };
    int steps = 0;
    // Six sequences in the suite; QUILLFRAME_PANE_SEQUENCES asks for more in a longer run.
    const char* asked = std::getenv("QUILLFRAME_PANE_SEQUENCES");
    unsigned sequences = asked ? unsigned(std::max(1, std::atoi(asked))) : 6u;
    for (unsigned seed = 1; seed <= sequences; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](size_t n) { return size_t(random() % n); };
        select({ 0, 1, 2, 3, 4 });
        for (int step = 0; step < 8; ++step, ++steps) {
            std::string done;
            size_t kind = pick(previousRatings.empty() ? 4 : 5);
            if (kind == 0) {
                std::set<size_t> chosen;
                while (chosen.empty())
                    for (size_t i = 0; i < files.size(); ++i)
                        if (pick(2))
                            chosen.insert(i);
                select(chosen);
                done = "select " + std::to_string(chosen.size()) + " files";
            } else if (kind == 1) {
                std::string city = cities[pick(cities.size())];
                typeCity(city);
                done = "city " + city;
            } else if (kind == 2) {
                int stars = 1 + int(pick(5));
                rate(stars);
                done = "rate " + std::to_string(stars);
            } else if (kind == 3) {
                markAllAndSave(steps);
                done = "mark all and save";
            } else {
                undoRating();
                done = "undo the rating";
            }
            if (kind != 2 && kind != 4)
                previousRatings.clear();
            std::cout << "[step] seed " << seed << ", " << step << ": " << done << std::endl;
            expectFilesAsModelled("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + done);
            if (HasFatalFailure())
                return;
        }
    }
    RecordProperty("steps", steps);
}
