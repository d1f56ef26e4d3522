/*
 * Builds small catalogues and checks the tree of nodes that an export makes of a selection: which
 * items get a node, in what order and under which file name. A tree test fills the fixture's
 * library, makes a run for the selected objects, calls buildHTMLNodes, which returns false on
 * success, and then reads the tree from rootNode. The nodes belong to the run, so references into
 * the tree are used before the run is released. The last test covers the function that folds text
 * into file names.
 */
#include "WebExportTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvel;

namespace {

// Groups show their title in square brackets and clips their export name, so one comparison covers
// kind, name and order. It stays on one level and does not go into the children of a group.
std::vector<std::string> namesOf(const std::list<HTMLNode>& nodes)
{
    std::vector<std::string> names;
    for (const HTMLNode& node : nodes) {
        std::string name = node.isGroup ? node.title.asCString() : node.exportName.asCString();
        names.push_back(node.isGroup ? std::string(1, '[').append(name).append(1, ']') : name);
    }
    return names;
}

using Names = std::vector<std::string>;

class HTMLNodeTreeTest : public testing::Test {
protected:
    WebExportFixture f;
};

} // namespace

TEST_F(HTMLNodeTreeTest, ExportNamesAreUniqueWithoutTheirExtension)
{
    // Names clash by what is left after folding and without the extension, so photo.png is the
    // fourth photo and becomes photo4.png although no other file has that extension.
    MediaBrowserGroup* group = f.group("Trip",
        { f.item(1, 2, "/a/Photo.JPG"), f.item(2, 2, "/b/Photo.JPG"), f.item(3, 2, "/c/Photo.JPG"),
            f.item(4, 2, "/d/photo.png"), f.item(5, 0, "/e/README"), f.item(6, 0, "/f/README"),
            f.item(7, 1, "/g/song.mp3"), f.item(8, 5, "/h/paper.pages") });
    HTMLExportThread* run = f.run({ group });
    ASSERT_FALSE(run->buildHTMLNodes());

    // Asserted first, because front must not be called on an empty list.
    ASSERT_EQ(run->rootNode.children.size(), 1u);
    const HTMLNode& trip = run->rootNode.children.front();
    EXPECT_TRUE(trip.isGroup);
    // Natural name order puts the three Photo.JPG (ids 1-3) first; sounds and documents give no node.
    EXPECT_EQ(namesOf(trip.children),
        (Names { "photo.jpg", "photo2.jpg", "photo3.jpg", "photo4.png", "readme", "readme2." }));
    // The title loses the extension but keeps its capital; the export name is the folded form.
    EXPECT_EQ(trip.children.front().title, "Photo");
    run->release();
}

TEST_F(HTMLNodeTreeTest, GroupsKeepTheirOrderAndManualPositionsComeFirst)
{
    MediaBrowserFile* a = f.item(1, 2, "/p/A.jpg");
    MediaBrowserFile* b = f.item(2, 2, "/p/B.jpg");
    MediaBrowserFile* c = f.item(3, 2, "/p/C.jpg");
    MediaBrowserGroup* byHand = f.group("By hand", { a, b, c });
    // Manual positions are stored in the item under the sortID of the group, here 7. The third
    // picture has position 0 and the first has 1, so they lead in that order, and the second,
    // which has no position, follows them.
    byHand->sortID = 7;
    a->changeManualPositions()[7] = 1;
    c->changeManualPositions()[7] = 0;
    // Its one item is a sound, which gives no node, so the subgroup is shown but stays empty.
    MediaBrowserGroup* sounds = f.group("Sounds", { f.item(4, 1, "/p/s.wav") }, byHand);
    sounds->altName = "Web name";
    f.group("Imported", { a }, nullptr, LASTIMPORTS);

    HTMLExportThread* run = f.run({ byHand });
    ASSERT_FALSE(run->buildHTMLNodes());
    const HTMLNode& node = run->rootNode.children.front();
    EXPECT_EQ(namesOf(node.children), (Names { "c.jpg", "a.jpg", "b.jpg", "[Sounds]" }));
    EXPECT_EQ(node.children.back().alternativeName, "Web name");
    EXPECT_TRUE(node.children.back().children.empty());

    HTMLNode* firstClip = nullptr;
    int groups = 0;
    int clips = 0;
    // The results come back through the reference arguments. The search goes down into groups: the
    // three clips are found although they are not direct children of the root node.
    HTMLExportThread::findGroupInfo(&run->rootNode, firstClip, groups, clips);
    EXPECT_EQ(groups, 1); // the empty sounds group is not counted
    EXPECT_EQ(clips, 3);
    ASSERT_NE(firstClip, nullptr);
    EXPECT_EQ(firstClip->exportName, "c.jpg");
    run->release();
}

TEST_F(HTMLNodeTreeTest, TheSameFileTwiceSharesOneNameAndAlternativesHaveTheirOwnNames)
{
    MediaBrowserFile* clip = f.item(1, 2, "/p/view.jpg");
    f.item(2, 2, "/q/view.jpg");
    f.item(3, 2, "/q/other.jpg");
    // Both alternatives lie in the /q folder, and one has the same file name as the clip itself,
    // so the list needs a numbered name.
    clip->setAlternativeImages({ 2, 3, 99 }); // 99 is not in the catalogue
    MediaBrowserGroup* first = f.group("First", { clip });
    MediaBrowserGroup* second = f.group("Second", { clip });
    first->altImage = 3;

    HTMLExportThread* run = f.run({ first, second });
    ASSERT_FALSE(run->buildHTMLNodes());
    const HTMLNode& one = run->rootNode.children.front().children.front();
    const HTMLNode& two = run->rootNode.children.back().children.front();
    EXPECT_EQ(one.exportName, "view.jpg");
    EXPECT_EQ(two.exportName, "view.jpg");
    // The alternatives stay with the first node of the file; the second node has none.
    EXPECT_TRUE(two.alternativeImages.empty());
    // The clip itself opens the list, and the numbers count within it: the other view.jpg becomes
    // view2.jpg here, while the clip's page keeps view.jpg. The unknown id 99 is passed over.
    EXPECT_EQ(namesOf(one.alternativeImages), (Names { "view.jpg", "view2.jpg", "other.jpg" }));
    EXPECT_EQ(run->nodesByName.size(), 2u); // view.jpg and the group image other.jpg
    ASSERT_NE(run->rootNode.children.front().groupImage, nullptr);
    EXPECT_EQ(run->rootNode.children.front().groupImage->exportName, "other.jpg");
    // The nodes hold copies, not the catalogue's items.
    EXPECT_NE(one.file, clip);
    EXPECT_EQ(one.file->url(), clip->url());
    run->release();
}

TEST_F(HTMLNodeTreeTest, SelectionKinds)
{
    // The picture is made first but has the higher id, so the order by id (y.mov, x.png) can be
    // told apart from the order of a selection (x.png, y.mov).
    MediaBrowserFile* x = f.item(5, 2, "/p/x.png");
    MediaBrowserFile* y = f.item(2, 0, "/p/y.mov");
    {
        // A catalogue without groups: every image and movie in URL id order.
        HTMLExportThread* run = f.run({ f.library });
        ASSERT_FALSE(run->buildHTMLNodes());
        EXPECT_EQ(namesOf(run->rootNode.children), (Names { "y.mov", "x.png" }));
        run->release();
    }
    {
        HTMLExportThread* run = f.run({ x, y });
        ASSERT_FALSE(run->buildHTMLNodes());
        EXPECT_EQ(namesOf(run->rootNode.children), (Names { "x.png", "y.mov" }));
        run->release();
    }
    {
        // The root among the selected groups puts its subgroups at the top; last imports never show.
        MediaBrowserGroup* top = f.group("Top", { x });
        f.group("Imported", { y }, nullptr, LASTIMPORTS);
        HTMLExportThread* run = f.run({ f.library->rootGroup() });
        ASSERT_FALSE(run->buildHTMLNodes());
        EXPECT_EQ(namesOf(run->rootNode.children), (Names { "[Top]" }));
        run->release();
        (void)top;
    }
    {
        // True means that there is nothing to build a tree from, as with this empty selection and
        // the object of another kind below.
        HTMLExportThread* run = f.run({});
        EXPECT_TRUE(run->buildHTMLNodes());
        run->release();
    }
    {
        HTMLExportThread* run = f.run({ new String("neither") });
        EXPECT_TRUE(run->buildHTMLNodes());
        run->release();
    }
}

TEST(HTMLFileNameTest, NamesAreFoldedAndCannotLeaveTheirFolder)
{
    struct Case {
        const char* text;
        bool removeDots;
        const char* expected;
    };
    // removeDots decides about dots inside a name: "a.b" becomes "ab" or stays. Slashes and
    // backslashes go in both cases, so "../../etc/passwd" turns into the single name
    // "....etcpasswd". With dots kept, "." and ".." become "_", because as they stand they would
    // mean the folder itself and its parent.
    const Case cases[] = {
        { "Mon été: 2009 [final].mov", true, "mon_ete_2009_finalmov" },
        { "Quillframe Web Export", true, "quillframe_web_export" },
        { "a.b", false, "a.b" },
        { "a.b", true, "ab" },
        { "Été", true, "Éte" },
        { "été", true, "ete" },
        { "Ærø ß", true, "Ærø_ß" },
        { "", true, "" },
        { "../../etc/passwd", false, "....etcpasswd" },
        { "../../etc/passwd", true, "etcpasswd" },
        { "/abs\\path", false, "abspath" },
        { "..", false, "_" },
        { ".", false, "_" },
        { "a&b*c", false, "abc" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTMLExportThread::prepareForFileSystem(String(c.text), c.removeDots).asCString(), c.expected)
            << c.text;
}
