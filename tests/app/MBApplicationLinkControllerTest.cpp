/*
 * Drives the list of linked applications and compares two views of it after each change: the rows
 * the controller serves, read by shown(), and the strings in the preferences, read by stored().
 * Changes come in as dropped items, as a deleted selection or as a reordered row list. make() has
 * to run before drop() or shown(), because both go through the controller it sets, and a stored
 * list must be in place before make() to be loaded. The last test stands apart and checks how a
 * path becomes the name shown in a cell.
 */
#include "PreferencePaneFixture.h"

#include "app/AppCell.h"
#include "app/MBApplicationLinkController.h"
#include "catalog/MediaBrowserFile.h"
#include "ui/ColumnListView.h"

#include <set>

using namespace orvel;
using namespace orvel::test;

namespace {

using Strings = std::vector<std::string>;

class MBApplicationLinkControllerTest : public PreferencePaneFixture {
protected:
    void TearDown() override
    {
        // The controller goes before the items and the pane it was built on. A test that never
        // calls make() leaves it null, and deleting null does nothing.
        delete controller;
        for (Object* item : items)
            item->release();
        PreferencePaneFixture::TearDown();
    }

    MBApplicationLinkController* make()
    {
        controller = new MBApplicationLinkController(nullptr, pane);
        return controller;
    }

    // An item as the host makes one for a path dragged in from outside.
    Object* item(const char* path)
    {
        auto* file = new MediaBrowserFile;
        // This reference belongs to the fixture until TearDown() releases it, so a test can pass
        // one item to several drops.
        file->retain();
        file->setURL(String(path), false);
        items.push_back(file);
        return file;
    }

    void drop(std::vector<Object*> objects)
    {
        // The position is 0 for each drop, yet the tests expect new entries after the existing
        // ones.
        controller->objectsDropped(controller->applicationList(), 0, objects, 0, nullptr);
    }

    Strings shown()
    {
        Strings paths;
        for (int i = 0; i < controller->nObjects(nullptr); ++i) {
            Object* entry = controller->object(nullptr, i);
            // The text is copied into a std::string before the entry is released, so the result
            // does not depend on the entry.
            paths.push_back(entry->asString().asCString());
            entry->release();
        }
        return paths;
    }

    Strings stored() { return storedStrings("MBApplicationLinkSupport"); }

    MBApplicationLinkController* controller { nullptr };
    std::vector<Object*> items;
};

TEST_F(MBApplicationLinkControllerTest, LoadsTheStoredApplications)
{
    storeStrings("MBApplicationLinkSupport", { "/usr/share/applications/gimp.desktop", "/usr/bin/display" });
    make();
    EXPECT_EQ(shown(), (Strings { "/usr/share/applications/gimp.desktop", "/usr/bin/display" }));
    EXPECT_EQ(controller->applicationList()->nObjects(), 2);
}

TEST_F(MBApplicationLinkControllerTest, DropsTakeApplicationsAndRefuseThreeLetterDocuments)
{
    struct Case {
        const char* path;
        bool accepted;
    };
    // The cases share one controller, so accepted paths pile up and a refused one must leave both
    // views as they were. Three letters after the dot mean refusal, in either case, except for
    // .app: .jpg and .TIF are refused, .APP, .jpeg and .html pass.
    const Case cases[] = {
        { "/Applications/Preview.APP", true },
        { "/usr/share/applications/org.gnome.eog.desktop", true },
        { "/usr/bin/gimp", true },
        { "/photos/picture.jpg", false },
        { "/photos/PICTURE.TIF", false },
        { "/photos/picture.jpeg", true },
        { "/site/page.html", true },
    };
    make();
    Strings expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        drop({ item(c.path) });
        if (c.accepted)
            expected.push_back(c.path);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(MBApplicationLinkControllerTest, TheSameApplicationTwiceIsListedTwiceAndLosesOneRowAtATime)
{
    make();
    Object* viewer = item("/usr/share/applications/viewer.desktop");
    drop({ viewer });
    drop({ viewer, item("/usr/bin/gimp") });
    EXPECT_EQ(stored(), (Strings { "/usr/share/applications/viewer.desktop", "/usr/share/applications/viewer.desktop",
                            "/usr/bin/gimp" }));

    // Rows 0 and 1 come from the same item, so deletion has to go by row; matching by object or
    // path would take both.
    controller->applicationList()->setMultiSelection(std::set<int> { 1 });
    controller->objectsDeleteSelection(controller->applicationList(), nullptr);
    EXPECT_EQ(stored(), (Strings { "/usr/share/applications/viewer.desktop", "/usr/bin/gimp" }));

    controller->applicationList()->setMultiSelection(std::set<int> { 0, 1 });
    controller->objectsDeleteSelection(controller->applicationList(), nullptr);
    EXPECT_TRUE(shown().empty());
    // An emptied list is stored as an empty list; the key itself stays.
    EXPECT_TRUE(Preferences::valueExists("MBApplicationLinkSupport"));
    EXPECT_TRUE(stored().empty());
}

TEST_F(MBApplicationLinkControllerTest, ReorderedRowsKeepOnlyApplicationsAndPrograms)
{
    make();
    // Reordering is stricter than dropping: page.html, which a drop accepts, is left out here.
    std::vector<Object*> rows { item("/usr/bin/gimp"), item("/site/page.html"), item("/Applications/Preview.app"),
        item("/usr/share/applications/eog.desktop") };
    controller->objectsReplacedBy(controller->applicationList(), rows);
    EXPECT_EQ(stored(), (Strings { "/usr/bin/gimp", "/Applications/Preview.app", "/usr/share/applications/eog.desktop" }));

    // The list hands back its own entries in their new order.
    std::vector<Object*> own;
    for (int i = controller->nObjects(nullptr) - 1; i >= 0; --i) {
        own.push_back(controller->object(nullptr, i));
        // The vector keeps bare pointers, which stay valid only while the controller's own list
        // holds the entries.
        own.back()->release();
    }
    controller->objectsReplacedBy(controller->applicationList(), own);
    EXPECT_EQ(stored(), (Strings { "/usr/share/applications/eog.desktop", "/Applications/Preview.app", "/usr/bin/gimp" }));
}

TEST(AppCellName, ShowsTheApplicationWithoutFolderAndExtension)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // One extension is removed, so org.gnome.eog.desktop keeps its inner dots, and a trailing
    // slash does not produce an empty name.
    const Case cases[] = {
        { "/Applications/Preview.app", "Preview" },
        { "/Applications/Preview.app/", "Preview" },
        { "/usr/share/applications/org.gnome.eog.desktop", "org.gnome.eog" },
        { "/usr/bin/gimp", "gimp" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppCell::applicationName(String(c.path)).asCString(), std::string(c.name)) << c.path;
}

} // namespace
