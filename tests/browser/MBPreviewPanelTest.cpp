/*
 * Builds the preview grid's controller in a plain panel view and checks its starting state, its
 * layout and what it leaves behind. The fixture points the home folders at a temporary one, then
 * sets up preferences, a current catalogue and the sources the controller asks for the selected
 * group. The controller is made by build inside the test, because a test may have to store a
 * preference or change the panel's size first. Afterwards it follows the panel through the frame
 * spy, so resizing the panel is enough to lay the bars out again.
 */
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/CatalogTestSupport.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationNames.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/SearchField.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace orvel;

namespace {

// Answers the controller from fields that a test sets directly. The level is handed out with a
// reference of its own, the listed groups as bare pointers.
class FakeSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>& selected) override { selected = rows; }
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return nullptr; }
    std::vector<MediaBrowserGroup*> groups() override { return listed; }

    // Lets null through, which is what a level not yet set gives.
    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        if (group)
            group->retain();
        return group;
    }

    std::set<int> rows;
    MediaBrowserGroup* level { nullptr };
    std::vector<MediaBrowserGroup*> listed;
};

// A panel view of 900 x 500 in a window, with a catalogue of one group of two items selected.
class GridPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both folders have to be set before Preferences::init, so that settings are looked for in
        // the temporary folder and not in the home of whoever runs the test.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        MediaServer::cleanup();
        catalogue = newCatalogue("Fixture");
        // The catalogue is filled by hand below, so its state is set to loaded by hand as well.
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        MediaBrowserGroup* root = catalogue->rootGroup();
        addGroup(catalogue, root, "Trips", { "/m/a.jpg", "/m/b.jpg" });
        sources.level = root;
        sources.listed = root->subgroups;
        // Row 0 is the first listed group, Trips.
        sources.rows = { 0 };

        window = new RootView;
        window->retain();
        window->setFrame({ 0, 0, 1000, 700 });
        panel = new View;
        panel->link(window);
        panel->setFrame({ 0, 0, 900, 500 });
    }
    void TearDown() override
    {
        // The controller goes first: it was given the panel, which hangs under the window released
        // next, and it shows items of the catalogue ended after that.
        grid.reset();
        window->release();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
        Preferences::cleanup();
    }
    void build() { grid = std::make_unique<MBPreviewController>(&sources, panel); }
    void resizePanel(float w, float h) { panel->setFrame({ 0, 0, w, h }); }
    // The list is read under the grid's own lock, which displayFiles leaves to its caller.
    size_t shown()
    {
        grid->lock();
        size_t n = grid->displayFiles().size();
        grid->unlock();
        return n;
    }

    TemporaryFolder home;
    MediaBrowserLibrary* catalogue { nullptr };
    FakeSources sources;
    RootView* window { nullptr };
    View* panel { nullptr };
    std::unique_ptr<MBPreviewController> grid;
};

TEST_F(GridPanelTest, BuiltWithoutSettingsShowsTheListOfTheSelectedGroup)
{
    build();
    EXPECT_TRUE(grid->textModeButton()->isDown());
    EXPECT_FALSE(grid->thumbnailModeButton()->isDown());
    EXPECT_EQ(grid->listView()->defaultCell, grid->textCell());
    EXPECT_EQ(grid->listView()->rowHeight(), 70);
    EXPECT_EQ(grid->listView()->defaultColumnWidth, 250);
    EXPECT_EQ(grid->sortMode(), 0);
    EXPECT_FALSE(grid->sortOrientationButton()->isDown());
    EXPECT_FALSE(grid->showRejected());
    EXPECT_EQ(shown(), 2u);
    EXPECT_EQ(panel->frameSpy(), grid.get());
    EXPECT_TRUE(grid->scrollView()->wheelScrollsHorizontally);

    // One row: the top bar is 32 high and the grid starts below it.
    EXPECT_EQ(grid->topBar()->frame(), (Rectangle { 0, 0, 900, 32 }));
    EXPECT_EQ(grid->scrollView()->frame().top, 32);
    // The controls are placed from the right edge. With a width of 900, x is 879: the slider
    // reaches from 763 to 879 and the full-screen button from 325 to 345.
    float x = 900 - 21;
    EXPECT_EQ(grid->zoomSlider()->frame(), (Rectangle { x - 116, 8, x, 20 }));
    EXPECT_EQ(grid->fullScreenButton()->frame(), (Rectangle { x - 554, 5, x - 534, 25 }));

    // Choosing "Rate", the seventh item, sorts by mode 9.
    grid->sortPopup()->setDoubleValue(SortByRate, 0, true);
    EXPECT_EQ(grid->sortMode(), SortByRate);
    grid->writePreferences();
    // The fallback of -1 would come back if writePreferences had not stored the mode.
    EXPECT_EQ(Preferences::integerValue(String("MBNavigatorSortMode"), -1), 9);
}

TEST_F(GridPanelTest, WidthAndHeightDecideTheBars)
{
    // Stored before build, which reads it: with 0 the grid starts with thumbnails, where without
    // settings it starts with the list.
    Preferences::setIntegerValue(String("MBNavigatorTextClipMode"), 0);
    panel->setFrame({ 0, 0, 500, 500 });
    build();
    // Built narrow, it keeps one row until the frame changes.
    EXPECT_FALSE(grid->twoRowTopBar());
    EXPECT_TRUE(grid->thumbnailModeButton()->isDown());

    // The sizes lie on both sides of two limits that work independently. A width of 579 gives two
    // rows and 580 gives one; a height of 63 hides the status caption and the bottom bar and 64
    // shows them, even at 579 x 64, where the two rows alone are 64 high.
    struct Case {
        float width, height;
        bool twoRows, status;
    } cases[] = {
        { 579, 300, true, true }, { 580, 300, false, true }, { 579, 64, true, true }, { 900, 63, false, false },
        { 900, 64, false, true },
    };
    for (const Case& c : cases) {
        resizePanel(c.width, c.height);
        EXPECT_EQ(grid->twoRowTopBar(), c.twoRows) << c.width << " x " << c.height;
        EXPECT_EQ(grid->topBar()->frame().bottom, c.twoRows ? 64 : 32) << c.width;
        EXPECT_EQ(grid->scrollView()->frame().top, c.twoRows ? 64 : 32) << c.width;
        EXPECT_EQ(grid->statusCaption()->isVisible(), c.status) << c.height;
        EXPECT_EQ(grid->bottomBar()->isVisible(), c.status) << c.height;
    }

    // The last case left a single row, so the panel is made narrow again for the two-row places.
    resizePanel(579, 300);
    Rectangle slider = grid->zoomSlider()->frame();
    EXPECT_EQ(slider.top, 40);
    // In the second row, from 32 to 64, the search field is 114 wide and ends 24 to the left of
    // the slider. The sort pop-up is placed from the panel's right edge instead, at 449 here.
    EXPECT_EQ(grid->quickSearchField()->frame(), (Rectangle { slider.left - 138, 36, slider.left - 24, 56 }));
    EXPECT_EQ(grid->sortPopup()->frame().left, 579 - 130);
    EXPECT_EQ(grid->fullScreenButton()->frame().top, 6);
}

TEST_F(GridPanelTest, DestructionLeavesTheOtherViewsInThePanel)
{
    build();
    BoxView* topBar = grid->topBar();
    // This reference keeps the bar alive for the checks, whatever the controller's end does with
    // its own.
    topBar->retain();
    grid.reset();
    // A spy left in the panel would send the next frame change to a controller that is gone.
    EXPECT_EQ(panel->frameSpy(), nullptr);
    EXPECT_EQ(topBar->superView(), panel);
    topBar->release();
}

} // namespace
