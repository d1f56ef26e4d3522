/*
 * Checks how a tree of catalogue groups is turned into folders on disk and filled with the files
 * of each group. One test covers the name mapping alone; the others build groups, copy the chosen
 * ones into the out folder through copyGroups() and inspect the result. Folders come first and
 * files second, so a folder that fails leaves no file copied.
 */
#include "BatchTestSupport.h"

#include "batch/MBBatchGroupCopy.h"
#include "ui/FloatingQuickMessageView.h"

using namespace orvel;

namespace {

class MBBatchGroupCopyTest : public BatchTest {
protected:
    // A null parent puts the group directly under the catalogue's root group.
    MediaBrowserGroup* group(MediaBrowserGroup* parent, const char* name, std::vector<std::string> paths = { })
    {
        // These pointers refer to the strings in paths, which must stay unchanged until addGroup
        // returns.
        std::vector<const char*> names;
        for (const std::string& path : paths)
            names.push_back(path.c_str());
        return addGroup(catalogue, parent ? parent : catalogue->rootGroup(), name, names);
    }
    void copyGroups(std::vector<MediaBrowserGroup*> groups)
    {
        auto* list = new List;
        list->retain();
        for (MediaBrowserGroup* chosen : groups)
            list->add(chosen);
        run(new MBBatchGroupCopy(root, catalogue, *list), out);
        list->release();
    }
    bool showsQuickMessage()
    {
        // The lock is held for the whole walk, so that the list of subviews cannot change under
        // the loop.
        ReadLockHold hold(View::structLock());
        for (View* view : root->subViews())
            if (dynamic_cast<FloatingQuickMessageView*>(view))
                return true;
        return false;
    }

    std::string out { folder("out") };
};

} // namespace

TEST(MBBatchGroupCopyNames, FolderNamesStayOneNameInsideTheChosenFolder)
{
    // Each colon, slash or backslash becomes one space, so "Trip: Rome" gets two spaces in a row.
    // A name that is exactly "." or ".." would point at a folder instead of naming one, so its
    // dots become spaces; "..." and "v1.2" keep theirs.
    const std::pair<const char*, const char*> cases[] = {
        { "a:b/c\\d", "a b c d" },
        { "Trip: Rome", "Trip  Rome" },
        { "", "" },
        { "..", "  " },
        { ".", " " },
        { "...", "..." },
        { "v1.2", "v1.2" },
    };
    for (auto [name, folder] : cases)
        EXPECT_EQ(MBBatchGroupCopy::folderNameOf(name), String(folder)) << name;
}

TEST_F(MBBatchGroupCopyTest, TheGroupTreeBecomesFoldersAndEachFileGoesIntoItsGroupsFolder)
{
    std::string one = file("src/one.jpg", "1");
    std::string two = file("src/two.jpg", "2");
    std::string twin = file("other/two.jpg", "other 2");
    std::string three = file("src/three.jpg", "3");
    file("src/three.xmp", "x3");

    MediaBrowserGroup* trips = group(nullptr, "Trips", { one });
    group(trips, "Rome", { one, two });
    // A group with an empty name adds no folder level: three.jpg lands in Trips itself, with its
    // sidecar.
    group(trips, "", { three });
    // "a/b" and "a:b" both map to the folder "a b". The first group's two.jpg takes the name
    // there, so twin, also two.jpg, is the one file listed.
    MediaBrowserGroup* slash = group(nullptr, "a/b", { two });
    MediaBrowserGroup* colon = group(nullptr, "a:b", { twin });
    MediaBrowserGroup* up = group(nullptr, "..", { three });
    group(nullptr, "Empty");
    copyGroups({ trips, slash, colon, up });

    EXPECT_EQ(contentsOf(out + "/Trips/one.jpg"), "1");
    EXPECT_EQ(contentsOf(out + "/Trips/Rome/one.jpg"), "1");
    EXPECT_EQ(contentsOf(out + "/Trips/Rome/two.jpg"), "2");
    EXPECT_EQ(contentsOf(out + "/Trips/three.jpg"), "3");
    EXPECT_EQ(contentsOf(out + "/Trips/three.xmp"), "x3");
    EXPECT_EQ(contentsOf(out + "/a b/two.jpg"), "2");
    EXPECT_EQ(contentsOf(out + "/  /three.jpg"), "3");
    // Had ".." been used as it stands, three.jpg would have landed here, one level above out.
    EXPECT_FALSE(std::filesystem::exists(files / "three.jpg"));
    // Sibling groups that share a folder: the later file of a used name is listed.
    EXPECT_EQ(reported(), (std::vector<std::string> { twin }));
    EXPECT_FALSE(std::filesystem::exists(out + "/Empty"));
}

TEST_F(MBBatchGroupCopyTest, AFolderThatCannotBeMadeStopsTheJobBeforeAnyCopy)
{
    std::string one = file("src/one.jpg", "1");
    // This file occupies the path of the second group's folder, so making that folder must fail.
    file("out/Second", "a file where the folder would go");
    MediaBrowserGroup* first = group(nullptr, "First", { one });
    group(first, "Inner");
    MediaBrowserGroup* second = group(nullptr, "Second", { one });
    group(second, "Below");
    MediaBrowserGroup* third = group(nullptr, "Third", { one });
    copyGroups({ first, second, third });

    // First and Inner were made before the failure at Second and are left in place, empty. Third
    // comes after it and is never made.
    EXPECT_TRUE(std::filesystem::is_directory(out + "/First/Inner"));
    EXPECT_TRUE(std::filesystem::is_empty(out + "/First/Inner"));
    EXPECT_FALSE(std::filesystem::exists(out + "/First/one.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out + "/Third"));
    EXPECT_TRUE(showsQuickMessage());
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(catalogue->workingThreads(), 0);
}
