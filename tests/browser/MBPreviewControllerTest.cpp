/*
 * Drives a real MBPreviewController, built with a list view, a scroll view and hand-made controls
 * over a small in-memory catalogue, through zooming, locking, preferences and the commands on a
 * selection. FakeSources plays the folder side: a test changes its fields, and the grid reads them
 * at its next rebuild. CountingGrid logs the rebuilds, so a test can tell how often and with which
 * flags one ran, not just what the list shows afterwards. GridZoomTest sets up this world, and
 * GridCommandTest adds a selection of three items and an undo history emptied before and after
 * each test. The items shown must be read under the grid's lock, which shown() takes for its
 * callers.
 */
#include "BatchJobRecorder.h"
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "browser/MBFullScreenBrowserController.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewScrollView.h"
#include "catalog/CatalogTestSupport.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataStoreSupport.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "core/UndoManager.h"

#include "platform/linux/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Stands in for the folder side of the browser. The fields are plain answers that a test may
// change at any moment; nothing here tells the grid of the change, so a test that needs the new
// answer shown has to cause a rebuild itself.
class FakeSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>& selected) override { selected = rows; }
    // Both level getters hand out an additional reference, whereas groups() returns the bare
    // pointers of the list without one.
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return retained(selectedLevel); }
    std::vector<MediaBrowserGroup*> groups() override { return listed; }
    String preferencePrefix() override { return String("Main"); }
    void showFullScreenBrowser() override { ++fullScreenRequests; }
    void gridSelectionChanged() override
    {
        if (onGridSelection)
            onGridSelection();
    }

    // Null passes through, so a test can leave either level unset.
    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        if (group)
            group->retain();
        return group;
    }

    std::set<int> rows;
    MediaBrowserGroup* level { nullptr };
    MediaBrowserGroup* selectedLevel { nullptr };
    std::vector<MediaBrowserGroup*> listed;
    int fullScreenRequests { 0 };
    std::function<void()> onGridSelection;
};

// Counts the rebuilds and their flags.
class CountingGrid : public MBPreviewController {
public:
    using MBPreviewController::MBPreviewController;
    void calibrate(bool onlyIfChanged, bool keepSelection) override
    {
        // The first letter is onlyIfChanged, the second keepSelection: "ft" is an unconditional
        // rebuild that keeps the selection, "ff" one that drops it. The call is logged before the
        // base class runs, so a rebuild put off to later still leaves an entry for the request.
        calls.push_back(std::string(onlyIfChanged ? "t" : "f") + (keepSelection ? "t" : "f"));
        MBPreviewController::calibrate(onlyIfChanged, keepSelection);
    }
    // Only records the step and does not pass it on, so wheel events leave the grid's selection
    // where it was.
    void advanceSelection(double delta) override { advanced.push_back(delta); }
    int nObjects(ColumnListView* list) override
    {
        // Counted per call, not per item: the total shows how often the list asked for its size,
        // which the last test uses as a measure of repeated work.
        ++readsOfCount;
        return MBPreviewController::nObjects(list);
    }
    std::vector<std::string> calls;
    size_t readsOfCount { 0 };
    std::vector<double> advanced;
};

// root
//   Trips: a.jpg, b.jpg, c.jpg
//   Family: d.jpg
class GridZoomTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The environment has to point into the temporary folder before Preferences::init() runs,
        // so that the preferences start from an empty home and not from the user's own.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        MediaServer::cleanup();
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        MediaBrowserGroup* root = catalogue->rootGroup();
        trips = addGroup(catalogue, root, "Trips", { "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" });
        family = addGroup(catalogue, root, "Family", { "/m/d.jpg" });
        sources.level = root;
        sources.selectedLevel = trips;
        sources.listed = root->subgroups;
        // Row 0 is an index into listed, where Trips comes first because it was added first; row 1
        // is Family. Tests move the folder selection by replacing this set.
        sources.rows = { 0 };

        window = new RootView;
        window->retain();
        window->setFrame({ 0, 0, 800, 600 });
        scroll = new MBPreviewScrollView;
        scroll->retain();
        // The list is 300 high, and the row counts worked out in the last test rest on that
        // number.
        grid.setListView(ColumnListView::createColumnListView(window, &grid, 40, { 0, 0, 400, 300 }, 0, false, false, scroll));
        grid.setScrollView(scroll);
        grid.setZoomSlider(newControl<Slider>(1));
        grid.zoomSlider()->setDoubleMinValue(0, 0);
        grid.zoomSlider()->setDoubleMaxValue(1, 0);
        // Both mode buttons carry tag 6 and share one exclusion group. The tag alone therefore
        // cannot tell a handler which mode was chosen; the state of the buttons has to.
        grid.setThumbnailModeButton(newButton(6, "__MB_displayMode"));
        grid.setTextModeButton(newButton(6, "__MB_displayMode"));
        grid.setLockButton(newButton(8, ""));
        grid.setSortOrientationButton(newButton(101, ""));
        grid.setThumbnailCell(new MBPreviewCell(&grid, &grid.previewKeepers(), nullptr));
        grid.thumbnailCell()->retain();
        grid.setTextCell(new MBPreviewByTextCell(&grid, &grid.previewKeepers()));
        grid.textCell()->retain();
        scroll->previewController = &grid;
        scroll->zoomSlider = grid.zoomSlider();
    }
    void TearDown() override
    {
        for (Control* control : controls) {
            // The handler is cleared before the button leaves its group and before the reference
            // is given back, so that no message from a control reaches the grid while the fixture
            // is being taken apart.
            control->messageHandler = nullptr;
            if (auto* button = dynamic_cast<Button*>(control))
                button->setMutualExclusionGroup(String());
            control->release();
        }
        // The grid is a member and outlives this method, so it has to let go of both views before
        // the fixture drops its own references to them.
        grid.setListView(nullptr);
        grid.setScrollView(nullptr);
        scroll->release();
        window->release();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
        Preferences::cleanup();
    }

    // Creates a control wired to the grid. The fixture keeps one reference in controls until
    // TearDown, which also covers the controls that a test makes halfway through.
    template <typename T> T* newControl(int tag)
    {
        auto* control = new T;
        control->retain();
        control->setTag(tag);
        control->messageHandler = &grid;
        controls.push_back(control);
        return control;
    }
    Button* newButton(int tag, const char* group)
    {
        auto* button = newControl<Button>(tag);
        button->toggle = true;
        button->setMutualExclusionGroup(String(group));
        return button;
    }
    // Hands the grid a value-changed message directly, without touching the control. A button
    // keeps its state, so what follows comes from the control's tag and its present value.
    void send(Control* control)
    {
        ControlMessage message(ControlValueChanged, control);
        grid.handle(&message);
    }
    std::pair<int, int> cellSize() { return { grid.listView()->defaultColumnWidth, grid.listView()->rowHeight() }; }
    size_t shown()
    {
        grid.lock();
        size_t n = grid.displayFiles().size();
        grid.unlock();
        return n;
    }

    TemporaryFolder home;
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* trips { nullptr };
    MediaBrowserGroup* family { nullptr };
    // Declared before the grid, which takes its address: members are destroyed in reverse order,
    // so the sources are still there while the grid goes.
    FakeSources sources;
    CountingGrid grid { &sources };
    RootView* window { nullptr };
    MBPreviewScrollView* scroll { nullptr };
    std::vector<Control*> controls;
};

TEST_F(GridZoomTest, ZoomGivesTheCellSizeOfTheModeShown)
{
    // Thumbnails are 50 + 310 * zoom wide, cut to whole pixels, and their height is 0.9 of that
    // width up to zoom 0.3 and 0.85 above it. So 0.3 gives 143 by 128 (128.7 cut), while 0.31
    // gives 146 by 124 (124.1 cut): wider but lower. List cells are 180 + 70 * zoom by 20 + 50 *
    // zoom, so 0.25 gives 197 by 32.
    struct Case {
        bool listMode;
        double zoom;
        int width, height;
    } cases[] = {
        { false, 0, 50, 45 }, { false, 0.25, 127, 114 }, { false, 0.3, 143, 128 }, { false, 0.31, 146, 124 },
        { false, 0.5, 205, 174 }, { false, 1, 360, 306 }, { true, 0, 180, 20 }, { true, 0.25, 197, 32 },
        { true, 0.5, 215, 45 }, { true, 1, 250, 70 },
    };
    for (const Case& c : cases) {
        (c.listMode ? grid.textModeButton() : grid.thumbnailModeButton())->setDown(true, false);
        grid.setZoom(c.zoom);
        grid.updateViewZoom();
        EXPECT_EQ(cellSize(), std::make_pair(c.width, c.height)) << c.listMode << " " << c.zoom;
        EXPECT_EQ(c.listMode ? grid.textZoom() : grid.thumbnailZoom(), c.zoom);
    }
}

TEST_F(GridZoomTest, EachModeKeepsItsOwnZoomAndCell)
{
    grid.thumbnailModeButton()->setDown(true, true);
    ASSERT_EQ(shown(), 3u);
    grid.zoomSlider()->setDoubleValue(0.8, 0, true);
    // 50 + 310 * 0.8 is 298, and 0.85 of that is 253.3, cut to 253.
    EXPECT_EQ(cellSize(), std::make_pair(298, 253));
    EXPECT_EQ(grid.listView()->defaultCell, grid.thumbnailCell());

    // Stored while thumbnails are shown; the slider has to take this value over only when the mode
    // changes. The list cell then measures 180 + 14 by 20 + 10.
    grid.setTextZoom(0.2);
    grid.textModeButton()->setDown(true, true);
    EXPECT_DOUBLE_EQ(grid.zoomSlider()->doubleValue(0), 0.2);
    EXPECT_EQ(cellSize(), std::make_pair(194, 30));
    EXPECT_EQ(grid.listView()->defaultCell, grid.textCell());
    // The rebuilt columns take the new mode's cell.
    ASSERT_GT(grid.listView()->columnCells.size(), 0u);
    EXPECT_EQ(grid.listView()->columnCells[0], grid.textCell());

    grid.thumbnailModeButton()->setDown(true, true);
    EXPECT_DOUBLE_EQ(grid.zoomSlider()->doubleValue(0), 0.8);
    EXPECT_DOUBLE_EQ(grid.textZoom(), 0.2);
    EXPECT_EQ(cellSize(), std::make_pair(298, 253));
}

TEST_F(GridZoomTest, WheelZoomsWithOptionAndStepsWithShift)
{
    grid.thumbnailModeButton()->setDown(true, true);
    struct ZoomCase {
        // A wheel delta of 1 moves the zoom by 0.01, and the result is held within 0 and 1: 0.5
        // with delta 4 gives 0.54, while 0.995 would reach 1.035 and stops at 1.
        double from, delta, to;
    } zooms[] = { { 0.995, 4, 1.0 }, { 0.02, -4, 0.0 }, { 0.5, 4, 0.54 } };
    for (const ZoomCase& c : zooms) {
        grid.zoomSlider()->setDoubleValue(c.from, 0, false);
        Event event;
        // The 0x01 bit is set here too, and on its own it makes the wheel step through the items
        // below. With both present, Option wins and the wheel zooms.
        event.modifiers = OptionModifier | 0x01;
        event.deltaY = c.delta;
        scroll->scrollWheel(event);
        EXPECT_NEAR(grid.zoom(), c.to, 1e-9) << c.from << " " << c.delta;
    }

    struct StepCase {
        // The axis with the larger movement decides, and its sign is turned round: (3, -5) steps
        // by 5 and (6, -5) by -6. On a tie, as in (5, -5), the vertical axis is taken.
        double dx, dy, advance;
    } steps[] = { { 3, -5, 5 }, { 6, -5, -6 }, { 5, -5, 5 } };
    for (const StepCase& c : steps) {
        Event event;
        event.modifiers = 0x01;
        event.deltaX = c.dx;
        event.deltaY = c.dy;
        scroll->scrollWheel(event);
    }
    EXPECT_EQ(grid.advanced, (std::vector<double> { 5, -6, 5 }));

    // A full-screen owner steps when there is no grid; with neither nothing happens.
    struct Stepper : MBFullScreenBrowserController {
        void advanceSelection(double d) override { deltas.push_back(d); }
        std::vector<double> deltas;
    } stepper;
    scroll->previewController = nullptr;
    scroll->fullScreenBrowser = &stepper;
    Event event;
    event.modifiers = ShiftModifiers;
    event.deltaY = 2;
    scroll->scrollWheel(event);
    EXPECT_EQ(stepper.deltas, (std::vector<double> { -2 }));
    scroll->fullScreenBrowser = nullptr;
    float x0, y0, x1, y1;
    // Scroll position is compared before and after, because a wheel event that finds nobody to
    // step must not fall back to scrolling the view either.
    scroll->scrollCoords(x0, y0);
    scroll->scrollWheel(event);
    scroll->scrollCoords(x1, y1);
    EXPECT_EQ(std::make_pair(x0, y0), std::make_pair(x1, y1));
}

TEST_F(GridZoomTest, LockFreezesTheGroupsUntilReleasedAndResetReleasesIt)
{
    grid.thumbnailModeButton()->setDown(true, true);
    ASSERT_EQ(shown(), 3u);
    grid.calls.clear();

    grid.lockButton()->setDown(true, true);
    // Locking rebuilds nothing. It notes the groups shown at that moment together with their
    // sorter id, and later rebuilds use these in place of the folder selection.
    EXPECT_TRUE(grid.calls.empty());
    ASSERT_EQ(grid.lockedGroups().size(), 1u);
    EXPECT_EQ(grid.lockedGroups()[0], trips);
    EXPECT_EQ(grid.lockedGroupSorterID(), trips->gragGroupSorterID());

    // The folders selection moves on; the locked grid keeps showing Trips.
    sources.rows = { 1 };
    grid.calibrate(false, true);
    EXPECT_EQ(shown(), 3u);

    grid.calls.clear();
    grid.reset();
    // Letting go of the lock rebuilds first with the selection kept ("ft"), then the reset itself
    // rebuilds without it ("ff"). Without a lock, as in the second reset, only the latter remains.
    EXPECT_EQ(grid.calls, (std::vector<std::string> { "ft", "ff" }));
    EXPECT_TRUE(grid.lockedGroups().empty());
    // With the lock gone the sources count again: row 1 is Family, which holds d.jpg alone.
    EXPECT_EQ(shown(), 1u);

    grid.calls.clear();
    grid.reset();
    EXPECT_EQ(grid.calls, (std::vector<std::string> { "ff" }));

    grid.setDisplayLastImportMode(true);
    grid.lockButton()->setDown(true, true);
    // The last import is not a group, so there is no group sorter id to note and the lock stores
    // 0.
    EXPECT_EQ(grid.lockedGroupSorterID(), 0);
    grid.lockButton()->setDown(false, true);
}

// A catalogue's import tells of its groups on its own thread. The grid's selection is the
// user's, changed by clicks on the main thread: a rebuild there would read it before a click
// and set it back after, undoing the click. The rebuild waits for the main thread's tick.
TEST_F(GridZoomTest, ARebuildAskedOnAnotherThreadWaitsForTheMainThreadAndKeepsTheClicksMadeMeanwhile)
{
    grid.thumbnailModeButton()->setDown(true, true);
    ASSERT_EQ(shown(), 3u);
    // Compares the selection by path and not by index, since the added item may shift the
    // positions when the list is rebuilt.
    auto selectedPaths = [&] {
        std::set<int> indices;
        grid.listView()->getMultiSelection(indices);
        std::vector<std::string> paths;
        grid.lock();
        for (int index : indices)
            paths.push_back(grid.displayFiles()[size_t(index)]->url().asCString());
        grid.unlock();
        return paths;
    };
    grid.listView()->setSelection(0);

    // The import puts an item into Trips and tells of it.
    catalogue->lock(true);
    // The item is put straight into the group's content while the catalogue is held for writing,
    // so the grid learns of it only through the calibrate call below.
    MediaBrowserFile* added = catalogue->subscribeFile(newItem("/m/e.jpg"), false);
    added->retain();
    trips->content[added->urlID()] = added;
    catalogue->noteChange();
    catalogue->unlock(true);
    // Joining at once fixes the order: the request has been made and has returned before the click
    // below, with no timing involved.
    std::thread([&] { grid.calibrate(false, true); }).join();
    EXPECT_EQ(shown(), 3u) << "rebuilt on the import's thread";

    // A click meanwhile, then the main thread's tick.
    grid.listView()->setSelection(2);
    std::vector<std::string> clicked = selectedPaths();
    ASSERT_EQ(clicked.size(), 1u);
    // Stands for the main thread's tick. The rebuild reads the selection only now, so it finds the
    // click on the third item and carries that over, not the first item selected when the rebuild
    // was requested.
    grid.serveCalibrateSoon();
    EXPECT_EQ(shown(), 4u);
    EXPECT_EQ(selectedPaths(), clicked);
    grid.calls.clear();
    grid.serveCalibrateSoon();
    EXPECT_TRUE(grid.calls.empty()) << "served once";
}

TEST_F(GridZoomTest, ControlMessagesByTag)
{
    grid.thumbnailModeButton()->setDown(true, true);
    grid.calls.clear();
    send(grid.sortOrientationButton());
    send(newControl<Slider>(2));
    EXPECT_EQ(grid.calls, (std::vector<std::string> { "ft", "ft" }));
    grid.calls.clear();
    // Of this slider, the button and the message without a control, none may rebuild the grid, and
    // together they ask for the full-screen browser exactly once.
    send(newControl<Slider>(3));
    send(newControl<Button>(7));
    Message other(-3, nullptr);
    grid.handle(&other);
    EXPECT_TRUE(grid.calls.empty());
    EXPECT_EQ(sources.fullScreenRequests, 1);
}

TEST_F(GridZoomTest, PreferencesRoundTrip)
{
    // None stored: list mode, both zooms 1, manual ascending order, rejected items hidden.
    grid.readPreferences();
    EXPECT_TRUE(grid.textModeButton()->isDown());
    EXPECT_FALSE(grid.thumbnailModeButton()->isDown());
    EXPECT_EQ(grid.zoom(), 1.0);
    EXPECT_EQ(grid.thumbnailZoom(), 1.0);
    EXPECT_EQ(grid.sortMode(), 0);
    EXPECT_FALSE(grid.sortOrientationButton()->isDown());
    EXPECT_FALSE(grid.showRejected());

    // Not just 0 stands for thumbnails: 2 and -1 are read the same way.
    for (int mode : { 0, 2, -1 }) {
        Preferences::setIntegerValue(String("MainMBNavigatorTextClipMode"), mode);
        grid.readPreferences();
        EXPECT_TRUE(grid.thumbnailModeButton()->isDown()) << mode;
    }

    grid.zoomSlider()->setDoubleValue(0.4, 0, true);
    grid.setShowRejected(true);
    grid.sortOrientationButton()->setDown(true, false);
    grid.setSortMode(9);
    grid.writePreferences();
    EXPECT_EQ(Preferences::doubleValue(String("MainMBNavigatorZoomClips"), -1), 0.4);
    // The loop left -1 in the store, so reading 0 here shows that the mode is written from the
    // buttons and the old number is not carried along.
    EXPECT_EQ(Preferences::integerValue(String("MainMBNavigatorTextClipMode"), -1), 0);
    EXPECT_EQ(Preferences::integerValue(String("MainMBNavigatorSortMode"), -1), 9);
    EXPECT_EQ(Preferences::integerValue(String("MainMBNavigatorSortInv"), -1), 1);
    EXPECT_EQ(Preferences::integerValue(String("MainMBNavigatorShowRejectedFiles"), -1), 1);
}

class GridCommandTest : public GridZoomTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because everything below uses its grid and catalogue. In
        // TearDown the order is reversed: the undo steps are cleared while the catalogue they act
        // on still exists.
        GridZoomTest::SetUp();
        // Rejected items stay listed, so that every case finds the same selection.
        grid.setShowRejected(true);
        grid.thumbnailModeButton()->setDown(true, true);
        ASSERT_EQ(shown(), 3u);
        grid.listView()->setMultiSelection(std::set<int> { 0, 1, 2 });
        history = UndoManager::currentUndoManager();
        // Steps left in the history would let canUndo() succeed without the command under test
        // having recorded anything.
        history->clearGroup("_MediaLibrary_");
        a = itemOf(catalogue, "/m/a.jpg");
        b = itemOf(catalogue, "/m/b.jpg");
        c = itemOf(catalogue, "/m/c.jpg");
    }
    void TearDown() override
    {
        history->clearGroup("_MediaLibrary_");
        history->release();
        GridZoomTest::TearDown();
    }
    // Read from the items themselves, not from the list, so the result holds whatever the grid
    // shows or in which order.
    std::vector<int> rates() { return { a->rate, b->rate, c->rate }; }
    std::vector<int> orientations() { return { a->orientation, b->orientation, c->orientation }; }

    UndoManager* history { nullptr };
    MediaBrowserFile* a { nullptr };
    MediaBrowserFile* b { nullptr };
    MediaBrowserFile* c { nullptr };
    BatchJobRecorder jobs;
};

TEST_F(GridCommandTest, RatingsOfTheSelectionWithUndoAndRedo)
{
    struct Case {
        int value;
        std::vector<int> before, after;
        int changed;
    } cases[] = {
        { 65535, { -1, 3, 0 }, { 0, 3, 0 }, 1 },
        { 3, { 3, 3, 1 }, { 3, 3, 3 }, 1 },
        { -1, { 2, 0, 5 }, { -1, -1, -1 }, 3 },
        { 0, { 0, 0, 0 }, { 0, 0, 0 }, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        a->rate = k.before[0];
        b->rate = k.before[1];
        c->rate = k.before[2];
        jobs.started.clear();
        catalogue->clearDirty();
        grid.applyStarsToSelection(grid.listView(), k.value);
        EXPECT_EQ(rates(), k.after);
        // Holds for the last case too, where no rating changes: the command still marks the
        // catalogue and records a step.
        EXPECT_TRUE(catalogue->isDirty());
        // Only the changed items are written into their files, nothing without one; the step
        // names all of them.
        EXPECT_EQ(jobs.metadataWrites(), k.changed ? std::vector<int> { k.changed } : std::vector<int> {});
        String name;
        ASSERT_TRUE(history->canUndo(&name));
        EXPECT_EQ(name, String("Set Rate"));
        history->undo();
        EXPECT_EQ(rates(), k.before);
        // Undo writes every item of the step back into its file, including those whose rating the
        // command had not changed.
        EXPECT_EQ(jobs.metadataWrites().back(), 3);
        history->redo();
        EXPECT_EQ(rates(), k.after);
    }
}

// The panels that hear of a new selection rebuild their views, waiting for them while drawing
// holds them and reads the grid: were the grid's data held meanwhile, a writer queued on it (a
// preview arriving) would keep drawing, the panels and itself waiting for each other.
TEST_F(GridCommandTest, TheSelectionIsReportedWithoutHoldingTheGridsData)
{
    // Lives outside the callback on purpose. The future of std::async waits in its destructor, so
    // a local one would block inside the callback for as long as the grid's data were held, and
    // the test would hang instead of failing after five seconds.
    std::future<void> writer;
    bool writerGotThrough = false;
    sources.onGridSelection = [&] {
        writer = std::async(std::launch::async, [&] { grid.notifyPreviewArrived(a->urlID()); });
        writerGotThrough = writer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    };
    grid.listView()->setMultiSelection(std::set<int> { 0, 1 });
    // The callback refers to locals of this test, so it must be gone before they are, as TearDown
    // still works on the grid.
    sources.onGridSelection = nullptr;
    EXPECT_TRUE(writerGotThrough);
}

TEST_F(GridCommandTest, OrientationCommandsComposeAndUndo)
{
    EXPECT_EQ(MBPreviewController::orientationAfter(4, -215), 6);
    // Codes run from 0 to 7. A code outside that range, or a command that is not known, comes back
    // unchanged.
    EXPECT_EQ(MBPreviewController::orientationAfter(9, -215), 9);
    EXPECT_EQ(MBPreviewController::orientationAfter(3, -300), 3);
    for (int start = 0; start < 8; ++start) {
        int code = start;
        for (int i = 0; i < 4; ++i)
            code = MBPreviewController::orientationAfter(code, -215);
        // Command -215 is a quarter turn, so four of them lead back to the start, and -216 undoes
        // one. The commands -217 to -219 are each their own inverse.
        EXPECT_EQ(code, start);
        for (int command : { -217, -218, -219 })
            EXPECT_EQ(MBPreviewController::orientationAfter(MBPreviewController::orientationAfter(start, command), command), start);
        EXPECT_EQ(MBPreviewController::orientationAfter(MBPreviewController::orientationAfter(start, -215), -216), start);
    }

    a->orientation = 0;
    b->orientation = 4;
    c->orientation = 7;
    grid.applyRotateFunction(grid.listView(), -215);
    // Each item turns from its own code: 0 becomes 1, 4 becomes 6 and 7 becomes 4. The selection
    // is not brought to one common orientation.
    EXPECT_EQ(orientations(), (std::vector<int> { 1, 6, 4 }));
    String name;
    ASSERT_TRUE(history->canUndo(&name));
    // Named by its text slot, which the text tables leave empty.
    EXPECT_EQ(name, tableText(464));
    grid.calls.clear();
    history->undo();
    EXPECT_EQ(orientations(), (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ(grid.calls, std::vector<std::string> { "ft" });
    history->redo();
    EXPECT_EQ(orientations(), (std::vector<int> { 1, 6, 4 }));

    // Without media the default orientation is none; an unknown command still makes a step.
    grid.applyRotateFunction(grid.listView(), -232);
    EXPECT_EQ(orientations(), (std::vector<int> { 0, 0, 0 }));
    grid.applyRotateFunction(grid.listView(), -1);
    EXPECT_EQ(orientations(), (std::vector<int> { 0, 0, 0 }));
    // The first undo takes back the step of the unknown command and changes nothing visible; the
    // second takes back -232 and restores the codes from before it.
    history->undo();
    history->undo();
    EXPECT_EQ(orientations(), (std::vector<int> { 1, 6, 4 }));
}

// The store keeps what the grid shows: a turn and a rating of the same item, in either order,
// and their undo and redo, each reach the item's one record.
TEST_F(GridCommandTest, TurnsAndRatingsMeetInTheItemsRecordOfTheMetadataStore)
{
    TemporaryFolder storeFolder;
    MBMetadataDatabase::initWithPath(String(storeFolder.path().c_str()));
    auto stored = [&] {
        MBMetadata* record = MBMetadataDatabase::mainDatabase()->metadataForURL(a->urlID());
        // A missing record gives a pair that matches none of the expected ones, so it shows up as
        // a failed comparison and not as a null access.
        if (!record)
            return std::pair { -100, -100 };
        std::pair shown { record->orientation, record->findRateFromMetadata() };
        record->release();
        return shown;
    };
    a->orientation = 0;
    a->rate = 0;
    // Read, without a rating: its record is at hand.
    a->mediaType = MediaTypeImage;
    storeRecordOfARead(a->urlID());
    ASSERT_NE(a->getFileMetadata(), nullptr);
    grid.listView()->setMultiSelection(std::set<int> { 0 });

    grid.applyRotateFunction(grid.listView(), -215);
    // The pairs are orientation, then rating. The turn gives (1, 0) and the rating (1, 4); neither
    // command may reset what the other has put into the shared record.
    EXPECT_EQ(stored(), std::pair(1, 0));
    grid.applyStarsToSelection(grid.listView(), 4);
    EXPECT_EQ(stored(), std::pair(1, 4));
    history->undo();
    EXPECT_EQ(stored(), std::pair(1, 0));
    history->undo();
    EXPECT_EQ(stored(), std::pair(0, 0));
    history->redo();
    EXPECT_EQ(stored(), std::pair(1, 0));
    history->redo();
    EXPECT_EQ(stored(), std::pair(1, 4));
    // Only the ratings went to the files' writer, one item each time.
    EXPECT_EQ(jobs.metadataWrites(), (std::vector<int> { 1, 1, 1 }));
    MBMetadataDatabase::cleanup();
}

TEST_F(GridCommandTest, ReimportDropsEveryKeptPreview)
{
    // Indexing the map is enough to create an entry, so no real preview has to be loaded.
    grid.previewKeepers()[a->urlID()];
    grid.previewKeepers()[b->urlID()];
    grid.updateSelectedClips(false);
    EXPECT_TRUE(grid.previewKeepers().empty());
}

bool holds(MediaBrowserGroup* group, MediaBrowserFile* item) { return group->files().count(item->urlID()) > 0; }

TEST_F(GridCommandTest, RemovingFromTheGroupsShownWithUndoAndRedo)
{
    // The same item sits in Trips and in a group below it. Removing it from Trips has to take it
    // out of Sub as well, while the root, which is not being shown, keeps it.
    MediaBrowserGroup* sub = addGroup(catalogue, trips, "Sub", { "/m/a.jpg" });
    MediaBrowserGroup* root = catalogue->rootGroup();
    grid.listView()->setMultiSelection(std::set<int> { 0, 1 });
    grid.objectsDeleteSelection(grid.listView(), nullptr);
    EXPECT_FALSE(holds(trips, a));
    EXPECT_FALSE(holds(trips, b));
    EXPECT_FALSE(holds(sub, a));
    EXPECT_TRUE(holds(root, a));
    EXPECT_TRUE(holds(trips, c));
    expectCatalogueInvariants(catalogue);
    EXPECT_EQ(shown(), 1u);
    String name;
    ASSERT_TRUE(history->canUndo(&name));
    EXPECT_EQ(name, String("Clear"));

    history->undo();
    EXPECT_TRUE(holds(trips, a) && holds(trips, b) && holds(sub, a));
    expectCatalogueInvariants(catalogue);
    EXPECT_EQ(shown(), 3u);
    history->redo();
    EXPECT_FALSE(holds(trips, a) || holds(sub, a));
    expectCatalogueInvariants(catalogue);

    // Shown from the root, the items leave the whole catalogue and the last import.
    history->undo();
    a->retain();
    catalogue->itsLastImportFiles()[a->urlID()] = catalogue->subscribeFile(a, false);
    // With no folder row selected and no groups listed, the removal applies to the level itself,
    // here the root.
    sources.rows.clear();
    sources.level = root;
    sources.listed = { };
    grid.listView()->setMultiSelection(std::set<int> { 0 });
    grid.calls.clear();
    grid.objectsDeleteSelection(grid.listView(), nullptr);
    EXPECT_FALSE(holds(root, a));
    EXPECT_FALSE(holds(trips, a) || holds(sub, a));
    EXPECT_EQ(catalogue->itsLastImportFiles().count(a->urlID()), 0u);
    history->undo();
    EXPECT_TRUE(holds(root, a) && holds(trips, a) && holds(sub, a));
    // The entry in the last import comes back as part of the same single undo step.
    EXPECT_EQ(catalogue->itsLastImportFiles().count(a->urlID()), 1u);
    expectCatalogueInvariants(catalogue);
}

TEST_F(GridCommandTest, RemovalSkipsDiskFoldersAndStillRecordsAStep)
{
    trips->type = DISKGROUP;
    grid.objectsDeleteSelection(grid.listView(), nullptr);
    EXPECT_TRUE(holds(trips, a) && holds(trips, b) && holds(trips, c));
    String name;
    EXPECT_TRUE(history->canUndo(&name));
    // The type is put back so that the catalogue is taken down with the group it was built with.
    trips->type = GROUP;
}

TEST_F(GridCommandTest, ReorderingStoresTheManualOrderWithUndo)
{
    int sorter = trips->gragGroupSorterID();
    // Only b.jpg has a position beforehand. This separates the two duties of undo: b.jpg gets its
    // 7 back, while a.jpg and c.jpg must lose their entries altogether and not end up at 0.
    b->changeManualPositions()[sorter] = 7;
    std::vector<Object*> order { c, a, b };
    grid.objectsReplacedBy(grid.listView(), order);
    EXPECT_EQ(manualPositionOf(c, sorter), 0);
    EXPECT_EQ(manualPositionOf(a, sorter), 1);
    EXPECT_EQ(manualPositionOf(b, sorter), 2);
    grid.lock();
    EXPECT_EQ(grid.displayFiles(), (std::vector<MediaBrowserFile*> { c, a, b }));
    grid.unlock();
    String name;
    ASSERT_TRUE(history->canUndo(&name));
    EXPECT_EQ(name, String("Clip Order Change"));

    history->undo();
    EXPECT_EQ(a->manualPositions().count(sorter), 0u);
    EXPECT_EQ(c->manualPositions().count(sorter), 0u);
    EXPECT_EQ(manualPositionOf(b, sorter), 7);
    history->redo();
    EXPECT_EQ(manualPositionOf(b, sorter), 2);

    // With the lock down the order goes to the locked group's sorter id.
    grid.lockButton()->setDown(true, true);
    // The folder side now names Family, so an order stored by the present selection would land
    // under Family's sorter id. The two ids have to differ for the absence of an entry there to
    // mean anything.
    sources.selectedLevel = family;
    grid.objectsReplacedBy(grid.listView(), order);
    EXPECT_EQ(family->gragGroupSorterID() == sorter, false);
    EXPECT_EQ(c->manualPositions().count(family->gragGroupSorterID()), 0u);
    grid.lockButton()->setDown(false, true);
}

TEST_F(GridZoomTest, AZoomChangeCalibratesTheListOnceWhateverTheNumberOfColumns)
{
    // A text-mode cell of 20 pixels at zoom 0 in a list 300 high: 14 rows, so 8 columns for
    // 100 items and 143 for 2,000. Each column calibrated the list and copied the selection
    // again: quadratic, a slideshow of 50,000 selected items hung the program.
    // The count of items the list reads stands for its calibrations: a few reads each.
    grid.textModeButton()->setDown(true, false);
    std::map<int, size_t> reads;
    for (int count : { 100, 2000 }) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("/m/many" + std::to_string(count) + "/p" + std::to_string(i) + ".jpg");
        // The pointers are taken in a second pass, once names is complete: a growing vector moves
        // its strings, and pointers to short ones would then dangle.
        std::vector<const char*> paths;
        for (const std::string& name : names)
            paths.push_back(name.c_str());
        MediaBrowserGroup* many = addGroup(catalogue, catalogue->rootGroup(), "Many", paths);
        // A copy of the root's subgroups, so it has to be taken again after each addGroup. The new
        // group is the last row: 2 in the first round, 3 in the second.
        sources.listed = catalogue->rootGroup()->subgroups;
        sources.selectedLevel = many;
        sources.rows = { int(sources.listed.size()) - 1 };
        grid.setZoom(0);
        grid.calibrate(false, false);
        ASSERT_EQ(shown(), size_t(count));
        // Makes sure that there are many columns before the zoom: 8 against a bound of 5 for 100
        // items, and 143 against 100 for 2,000.
        ASSERT_GT(grid.listView()->columnCount(), count / 20);
        std::set<int> all;
        for (int i = 0; i < count; ++i)
            all.insert(i);
        grid.listView()->setMultiSelection(all);

        // Reset right before the zoom, so that the reads made by the rebuild and by selecting
        // everything do not count.
        grid.readsOfCount = 0;
        grid.setZoom(1);
        grid.updateViewZoom();
        reads[count] = grid.readsOfCount;
        EXPECT_EQ(cellSize(), std::make_pair(250, 70));
        // The whole selection has to survive the change of cell size, as it is set again while the
        // columns are rebuilt.
        EXPECT_EQ(grid.listView()->nSelected(), count);
        for (int column = 0; column < grid.listView()->columnCount(); ++column)
            ASSERT_EQ(grid.listView()->columnWidth(column), 250) << column;
    }
    // Without this, two counts of zero would satisfy the comparison below although nothing had
    // been measured.
    EXPECT_GT(reads[100], 0u);
    EXPECT_EQ(reads[2000], reads[100]);
}

} // namespace
