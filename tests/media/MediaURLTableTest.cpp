#include "media/MediaURLTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// The same text made another way: grown unit by unit, so its buffer is not the one of a copy.
String grown(const char* utf8)
{
    String text;
    String whole(utf8);
    for (int index = 0; index < whole.length(); ++index) {
        uint16_t unit = whole.unitAt(index);
        text = String(text, String(&unit, 1));
    }
    return text;
}

} // namespace

TEST(MediaURLTableTest, PathsAreEqualUnitForUnitAsInTheOrderedMap)
{
    struct Case {
        const char* stored;
        const char* asked;
        bool found;
    };
    const Case cases[] = {
        { "/Volumes/Disk/a/b.jpg", "/Volumes/Disk/a/b.jpg", true },
        { "/photos/Été/plage.jpg", "/photos/Été/plage.jpg", true },
        { "/photos/a.jpg", "/photos/A.jpg", false },
        { "/photos/a.jpg", "/photos/a.jpg/", false },
        { "/photos/a.jpg", "/photos/a.jp", false },
        { "/photos/a.jpg", "/photos/a.jpgx", false },
        { "/Volumes/Disk/a.jpg", "/Volumes/Other/a.jpg", false },
        // Composed and decomposed forms are different paths: the bytes on disk differ.
        { "/photos/caf\xC3\xA9.jpg", "/photos/cafe\xCC\x81.jpg", false },
        { "", "", true },
        { "/", "", false },
        // A character beyond U+FFFF (a surrogate pair).
        { "/photos/\xF0\x9F\x8C\x8A.png", "/photos/\xF0\x9F\x8C\x8A.png", true },
        // Paths of units below 256 are kept a byte each, the others as they are: U+00E9 and
        // U+01E9 share their low byte.
        { "/photos/\xC3\xBF.jpg", "/photos/\xC3\xBF.jpg", true },
        { "/photos/\xC3\xA9.jpg", "/photos/\xC7\xA9.jpg", false },
        { "/photos/\xC7\xA9.jpg", "/photos/\xC3\xA9.jpg", false },
        { "/photos/\xE5\x86\x99\xE7\x9C\x9F.jpg", "/photos/\xE5\x86\x99\xE7\x9C\x9F.jpg", true },
    };
    for (const Case& test : cases) {
        MediaURLTable table;
        table.insert(String(test.stored), 7);
        EXPECT_EQ(table.find(grown(test.asked)), test.found ? 7 : 0) << test.stored << " / " << test.asked;
        EXPECT_EQ(table.find(String(test.asked)), test.found ? 7 : 0) << test.stored << " / " << test.asked;
        ASSERT_TRUE(table.has(7));
        EXPECT_EQ(table.path(7), String(test.stored));
    }
}

TEST(MediaURLTableTest, IdsAndPathsStayPairedThroughGrowthRenamesAndHoles)
{
    MediaURLTable table;
    std::map<std::string, int> byPath;
    std::map<int, std::string> byID;
    std::mt19937 random(18);
    // Ids with holes, as when another server hands out ids in between.
    int id = 100;
    for (int index = 0; index < 5000; ++index) {
        id += 1 + int(random() % 3);
        // Few folders and short names, so that many hashes meet in the index.
        std::string path = "/f" + std::to_string(random() % 7) + "/" + std::to_string(index);
        table.insert(String(path.c_str()), id);
        byPath[path] = id;
        byID[id] = path;
    }
    for (int round = 0; round < 3000; ++round) {
        auto entry = byID.begin();
        std::advance(entry, random() % byID.size());
        std::string renamed = "/moved/" + std::to_string(round);
        table.rename(entry->first, String(renamed.c_str()));
        byPath.erase(entry->second);
        byPath[renamed] = entry->first;
        entry->second = renamed;
    }
    EXPECT_EQ(table.size(), int(byPath.size()));
    for (auto& [path, pathID] : byPath)
        ASSERT_EQ(table.find(String(path.c_str())), pathID) << path;
    for (auto& [pathID, path] : byID) {
        ASSERT_TRUE(table.has(pathID)) << pathID;
        EXPECT_EQ(table.path(pathID).asCString(), path);
    }
    EXPECT_FALSE(table.has(101)) << "a hole";
    EXPECT_FALSE(table.has(99));
    EXPECT_FALSE(table.has(id + 1));
    EXPECT_EQ(table.path(id + 1), String());
    EXPECT_EQ(table.find(String("/f1/0")), byPath.count("/f1/0") ? byPath["/f1/0"] : 0);
    EXPECT_EQ(table.find(String("/never")), 0);
}

TEST(MediaURLTableTest, ARenameOntoAPathWithAnIdTakesItsPlace)
{
    MediaURLTable table;
    table.insert(String("/a"), 1);
    table.insert(String("/b"), 2);
    table.rename(1, String("/b"));
    EXPECT_EQ(table.find(String("/b")), 1);
    EXPECT_EQ(table.find(String("/a")), 0);
    EXPECT_EQ(table.path(1), String("/b"));
    // The other id still names its path the other way, as before.
    EXPECT_EQ(table.path(2), String("/b"));
    // Between a path kept a byte a unit and one kept as it is, both ways.
    table.rename(2, String("/\xE5\x86\x99"));
    EXPECT_EQ(table.find(String("/\xE5\x86\x99")), 2);
    EXPECT_EQ(table.path(2), String("/\xE5\x86\x99"));
    table.rename(2, String("/\xC3\xA9"));
    EXPECT_EQ(table.find(String("/\xE5\x86\x99")), 0);
    EXPECT_EQ(table.find(String("/\xC3\xA9")), 2);
    EXPECT_EQ(table.path(2), String("/\xC3\xA9"));
    EXPECT_EQ(table.find(String("/b")), 1);
    table.rename(3, String("/c"));
    EXPECT_EQ(table.find(String("/c")), 0) << "an id never given is not renamed";
    table.insert(String("/d"), 1);
    EXPECT_EQ(table.find(String("/d")), 0) << "an id is given once";
}

TEST(MediaURLTableTest, FindOrGiveNamesAPathOnceAndGivesEachIdOnce)
{
    MediaURLTable table;
    // As from another server.
    table.insert(String("/other"), 4);
    int lastGiven = 0;
    struct Step {
        const char* path;
        int id;
        int lastGiven;
    };
    // New paths, a path met again, and an id given already: that path is not named, and the
    // next one gets the id after.
    const Step steps[] = {
        { "/a", 1, 1 },
        { "/b", 2, 2 },
        { "/a", 1, 2 },
        { "/c", 3, 3 },
        { "/taken", 4, 4 },
        { "/d", 5, 5 },
    };
    for (const Step& step : steps) {
        EXPECT_EQ(table.findOrGive(String(step.path), lastGiven), step.id) << step.path;
        EXPECT_EQ(lastGiven, step.lastGiven) << step.path;
    }
    EXPECT_EQ(table.find(String("/taken")), 0);
    EXPECT_EQ(table.path(4), String("/other"));
    EXPECT_EQ(table.path(5), String("/d"));
    EXPECT_EQ(table.size(), 5);

    // Through the index's growth, with and without room reserved: every path keeps its id.
    for (int reserved : { 0, 20000 }) {
        MediaURLTable grown;
        grown.reserve(reserved);
        int last = 0;
        for (int index = 0; index < 20000; ++index)
            ASSERT_EQ(grown.findOrGive(String(("/f/" + std::to_string(index)).c_str()), last), index + 1);
        for (int index = 0; index < 20000; ++index)
            ASSERT_EQ(grown.find(String(("/f/" + std::to_string(index)).c_str())), index + 1);
        EXPECT_EQ(last, 20000);
    }
}

TEST(MediaURLTableTest, NamingManyPathsInOneRunGivesWhatNamingThemOneByOneGives)
{
    // Paths met before, paths repeated within the run, an id taken by another server, an empty
    // path and one longer than a block of the table's store; enough of them that the index
    // grows past its large-table size while the run looks ahead.
    std::vector<String> run;
    std::mt19937 random(7);
    for (int index = 0; index < 60000; ++index)
        run.push_back(String(("/Pictures/" + std::to_string(random() % 40000) + "/IMG_" + std::to_string(index % 977) + ".JPG").c_str()));
    run.insert(run.begin() + 123, String());
    run.insert(run.begin() + 4567, String(std::string(70000, 'x').c_str()));
    run.push_back(run[10]);
    run.push_back(String("/Pictures/2/IMG_2.JPG"));

    auto prepared = [](MediaURLTable& table, int& lastGiven) {
        table.insert(String("/other"), 4);
        table.findOrGive(String("/Pictures/1/IMG_1.JPG"), lastGiven);
        table.findOrGive(String("/Pictures/2/IMG_2.JPG"), lastGiven);
    };
    MediaURLTable oneByOne;
    int lastOne = 0;
    prepared(oneByOne, lastOne);
    std::vector<int> expected;
    for (const String& path : run)
        expected.push_back(oneByOne.findOrGive(path, lastOne));

    std::vector<UnitSpan> spans;
    std::vector<uint32_t> hashes;
    for (const String& path : run) {
        spans.push_back(UnitSpan::of(path));
        hashes.push_back(MediaURLTable::hashOf(spans.back()));
    }
    // Hashed by the table, and hashed ahead by the caller.
    for (bool hashedAhead : { false, true }) {
        SCOPED_TRACE(hashedAhead);
        MediaURLTable together;
        int lastTogether = 0;
        prepared(together, lastTogether);
        const std::vector<uint32_t> given = hashedAhead ? hashes : std::vector<uint32_t>();
        // Found without naming: the paths known before the run, 0 for the others.
        std::vector<int> known;
        together.findEach(spans, given, known);
        for (size_t index = 0; index < run.size(); ++index)
            ASSERT_EQ(known[index], together.find(run[index])) << index;
        EXPECT_EQ(std::count(known.begin(), known.end(), 0), std::ptrdiff_t(run.size()) - 1);
        std::vector<int> ids;
        together.findOrGiveEach(spans, given, ids, lastTogether);
        // Afterwards every path is known but the one whose id another server had taken.
        together.findEach(spans, given, known);
        for (size_t index = 0; index < run.size(); ++index)
            ASSERT_EQ(known[index], ids[index] == 4 ? 0 : ids[index]) << index;

        ASSERT_EQ(ids, expected);
        EXPECT_EQ(lastTogether, lastOne);
        EXPECT_EQ(together.size(), oneByOne.size());
        // An id taken already names the other server's path, on both sides.
        for (size_t index = 0; index < run.size(); ++index)
            ASSERT_EQ(together.path(ids[index]), ids[index] == 4 ? String("/other") : run[index]) << index;
    }
}

// Items hold the table's copies of their paths: a copy stays where it is and reads its path
// through growth, renames and the table's end, and one is lent only for the path it holds.
TEST(MediaURLTableTest, KeptPathsStayPutAndOutliveRenamesAndTheTable)
{
    auto textAt = [](const void* kept) { return UnitArena::countedAt(kept).text(); };
    std::vector<std::pair<const void*, std::string>> lent;
    {
        MediaURLTable table;
        int lastGiven = 0;
        for (int index = 0; index < 3000; ++index) {
            // Paths a byte a unit and paths that are not, through several of the arena's blocks.
            std::string path = "/kept/" + std::string(index % 3 ? "" : "\xE5\x86\x99/") + std::to_string(index) + ".jpg";
            int id = 0;
            const void* kept = table.keep(UnitSpan::of(String(path.c_str())), id, lastGiven);
            ASSERT_NE(kept, nullptr) << path;
            EXPECT_EQ(id, index + 1);
            EXPECT_EQ(table.keptPath(id), kept);
            lent.emplace_back(kept, path);
        }
        // A path asked again is lent the same copy.
        int again = 0;
        EXPECT_EQ(table.keep(UnitSpan::of(String("/kept/7.jpg")), again, lastGiven), lent[7].first);
        EXPECT_EQ(again, 8);
        // A rename gives the id a new copy and leaves the old one as it was.
        table.rename(8, String("/kept/renamed.jpg"));
        EXPECT_EQ(textAt(table.keptPath(8)), String("/kept/renamed.jpg"));
        EXPECT_EQ(textAt(lent[7].first), String("/kept/7.jpg"));
        // The next id was given to another path already (by another server, say): the new path
        // gets that id, as before, but no copy that is not its own.
        table.insert(String("/elsewhere.jpg"), lastGiven + 1);
        int taken = 0;
        EXPECT_EQ(table.keep(UnitSpan::of(String("/kept/new.jpg")), taken, lastGiven), nullptr);
        EXPECT_EQ(taken, lastGiven);
        EXPECT_EQ(table.keptPath(12345), nullptr) << "an id never given";
    }
    for (const auto& [kept, path] : lent)
        ASSERT_EQ(textAt(kept), String(path.c_str())) << path;
}
