// Items dragged with the real pointer onto a group and onto a catalogue, copied and pasted
// into another group, and dragged out to another program's window that takes their file URI,
// beside the program's window or over it.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/TiedChild.h"
#include "e2e/support/VirtualDisplay.h"
#include "platform/XdndTestPeers.h"
#include "support/TestPrerequisite.h"

#include <csignal>
#include <fstream>
#include <future>
#include <optional>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

// A GTK program's window that takes dropped URIs, at (x, y) on the screen: it writes "moved"
// once a drag moved over it, and "dropped" with the URIs it received.
constexpr const char* gtkDropTarget = R"(
import os, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk

x, y, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]

def note(name, text=""):
    with open(os.path.join(folder, name + ".part"), "w") as f:
        f.write(text)
    os.rename(os.path.join(folder, name + ".part"), os.path.join(folder, name))

def received(widget, context, px, py, data, info, time):
    note("dropped", data.get_data().decode())

window = Gtk.Window(title="Drop target")
window.set_default_size(200, 120)
window.move(x, y)
window.add(Gtk.Label(label="Drop here"))
window.drag_dest_set(Gtk.DestDefaults.ALL, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
window.connect("drag-motion", lambda *args: note("moved") or False)
window.connect("drag-data-received", received)
window.connect("map-event", lambda *args: note("shown"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
)";

// Each test starts from the same state: a program of its own in a fresh home, with the group Trip
// holding two subgroups, "Content of Trip" with a, b and c, and "Later" with d. The tests act
// through real pointer or key input, then poll the program's own description of its panels until
// the counts fit, as nothing changes at the moment of the input.
class DragAndClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        trip = home.path() / "Trip";
        // The picture in the subfolder becomes the group Later, so the catalogue counts 4 items
        // while the grid of Content of Trip shows 3.
        makePictureFolder(trip, { "a.png", "b.png", "c.png", "Later/d.png" });
        program.start();
        // The window and then the panels are built only here, since they need a started program,
        // and the panels need the window.
        window.emplace(program);
        window->waitForCurrentCatalogue();
        panels.emplace(program, *window);
        panels->dropFolder(trip, 2);
        panels->enterGroup("Trip");
        panels->clickNamed("Content of Trip");
        program.waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "a", "b", "c" }; },
            "the items of Content of Trip in the grid");
    }

    // The number of items of Trip's subgroup.
    json itemsOf(const std::string& subgroup)
    {
        // Walks from the top of the groups to Trip and then to the subgroup, reading the panel
        // anew at each call, so it can be polled inside waitUntil.
        return BrowserPanels::subgroupNamed(BrowserPanels::subgroupNamed(panels->groups(), "Trip"), subgroup)["items"];
    }
    void selectAAndB()
    {
        // The plain click comes first to replace an earlier selection; only the second click, with
        // ctrl, adds to it.
        panels->clickNamed("a");
        panels->clickNamed("b", { "ctrl" });
        program.waitUntil([&] { return panels->grid()["selected"].size() == 2; }, "a and b selected");
    }
    void dragWithThePointer(const std::string& from, const std::string& to)
    {
        // Both cells are looked up before the button goes down, and turned into screen coordinates
        // because the pointer acts on the whole screen.
        auto [fromX, fromY] = window->onScreen(panels->waitForCell(from));
        auto [toX, toY] = window->onScreen(panels->waitForCell(to));
        pointer.drag(fromX, fromY, toX, toY, 10);
    }
    void makeCatalogue(const std::string& name)
    {
        // Leaves the new catalogue current, so a caller that needs the former one must click it
        // again.
        window->chooseMenuItem("File", "New Catalog");
        program.waitUntil([&] { return panels->currentCatalogue()["name"] == "Untitled"; }, "the new catalogue");
        // The text is typed without a click, so it relies on the new catalogue's name being open
        // for editing; Return then ends the edit.
        program.ask({ { "command", "type" }, { "window", window->index() }, { "text", name } });
        window->key("Return");
        program.waitUntil([&] { return panels->currentCatalogue()["name"] == name; }, "the catalogue renamed");
    }

    ProgramHome home;
    std::filesystem::path trip;
    ProgramUnderTest program { home };
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
    RealPointer pointer { program };
};

TEST_F(DragAndClipboard, TwoItemsDraggedOntoAnotherGroupMoveIntoIt)
{
    selectAAndB();
    // The drag starts on a alone but must carry the whole selection. Later goes from 1 to 1 + 2 =
    // 3 and Content of Trip from 3 to 3 - 2 = 1.
    dragWithThePointer("a", "Later");
    program.waitUntil([&] { return itemsOf("Later") == 3 && itemsOf("Content of Trip") == 1; },
        "a and b moved into Later");
    // A move between groups neither adds nor removes pictures, so the total stays 3 + 1 = 4.
    EXPECT_EQ(panels->currentCatalogue()["items"], 4);
}

TEST_F(DragAndClipboard, TwoItemsDraggedOntoACatalogueRowGoIntoThatCatalogue)
{
    makeCatalogue("Second");
    panels->clickNamed("Main Catalog");
    program.waitUntil([&] { return panels->currentCatalogue()["name"] == "Main Catalog"; }, "Main Catalog current");
    panels->enterGroup("Trip");
    panels->clickNamed("Content of Trip");
    // The grid must be filled again after the change of catalogue before a and b can be clicked in
    // it.
    program.waitUntil([&] { return panels->gridNames().size() == 3; }, "the items of Content of Trip in the grid");
    selectAAndB();
    dragWithThePointer("a", "Second");
    // The catalogue dropped on becomes the current one and holds copies of the two.
    program.waitUntil(
        [&] {
            json current = panels->currentCatalogue();
            return current["name"] == "Second" && current["items"] == 2 && panels->groups()["items"] == 2;
        },
        "a and b in Second");
    EXPECT_EQ(panels->gridNames(), (std::vector<std::string> { "a", "b" }));
    // Moved out of their group, still in their catalogue.
    panels->clickNamed("Main Catalog");
    program.waitUntil([&] { return panels->currentCatalogue()["name"] == "Main Catalog"; }, "Main Catalog current");
    // The drop took a and b out of the group, 3 - 2 = 1, but the catalogue below still counts all
    // 4.
    EXPECT_EQ(itemsOf("Content of Trip"), 1);
    EXPECT_EQ(panels->currentCatalogue()["items"], 4);
}

TEST_F(DragAndClipboard, CopiedItemsArePastedIntoAnotherGroup)
{
    selectAAndB();
    window->key("c", { "ctrl" });
    panels->clickNamed("Later");
    // Pasting goes to the group shown, so the key waits until the grid holds Later's only item.
    program.waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "d" }; }, "the item of Later");
    window->key("v", { "ctrl" });
    program.waitUntil([&] { return itemsOf("Later") == 3; }, "a and b pasted into Later");
    EXPECT_EQ(itemsOf("Content of Trip"), 3);
    // Unlike a drag, a paste leaves the source group whole: the groups now count 3 + 3 items, yet
    // the catalogue still has 4, as a and b are each in two groups.
    EXPECT_EQ(panels->currentCatalogue()["items"], 4);
    program.waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "a", "b", "d" }; },
        "the pasted items in the grid");
}

TEST_F(DragAndClipboard, AnItemDraggedOutReachesAnotherProgramAsItsFileURI)
{
    // The window made narrower with its grip, so that another program's window lies beside it.
    json before = window->description()["frame"];
    // Three pixels inside the corner, so that the press lands on the grip. With x 0 and width
    // 1200, right is 1197; dragged to 797, it leaves a width of 800.
    int right = before["x"].get<int>() + before["width"].get<int>() - 3;
    int bottom = before["y"].get<int>() + before["height"].get<int>() - 3;
    pointer.drag(right, bottom, right - 400, bottom);
    program.waitUntil([&] { return window->description()["frame"]["width"] == before["width"].get<int>() - 400; },
        "the window to follow the grip");
    window->waitUntilDrawn();
    // With the same numbers the target starts at 897, which is 97 pixels beyond the window's new
    // right edge at 800.
    int targetX = right - 400 + 100;
    orvel::test::DropTarget target(true, targetX, 300, "text/uri-list", VirtualDisplay::shared().name().c_str());
    ASSERT_NE(target.display, nullptr);
    // The target answers the drag on a second thread while this one moves the pointer. The future
    // is declared after the target, so if a step below throws, its destructor waits for that
    // thread before the target is destroyed.
    auto served = std::async(std::launch::async, [&] { return target.serveDrag(); });

    auto [fromX, fromY] = window->onScreen(panels->waitForCell("a"));
    pointer.press(fromX, fromY);
    pointer.moveTo(targetX + 100, 375, 10);
    // Without a position from the target the wait ends after ten seconds and the button is
    // released all the same, leaving the checks to report the failure.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Released once the target has seen where the drag is.
    while (!target.positionSeen && std::chrono::steady_clock::now() < deadline)
        served.wait_for(10ms);
    pointer.release();
    // Getting the result also waits for the serving thread to end, so the messages and URIs read
    // next are final.
    EXPECT_TRUE(served.get());
    EXPECT_EQ(target.messages, "enter position drop");
    EXPECT_EQ(target.uris, "file://" + (trip / "a.png").string() + "\r\n");
    // The item stays where it was: a drag to another program copies.
    EXPECT_EQ(itemsOf("Content of Trip"), 3);
}

// Another program's window over the Groups panel takes a clip dragged onto it; the group under
// it gets nothing and no group is made.
TEST_F(DragAndClipboard, AnItemDraggedOntoAWindowOverTheProgramsReachesThatProgram)
{
    REQUIRE_PREREQUISITE(std::system("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\"); "
                                     "from gi.repository import Gtk' 2>/dev/null")
            == 0,
        "python3-gi with GTK 3");
    fs::path notes = home.path() / "gtk-target";
    fs::create_directories(notes);
    fs::path script = notes / "target.py";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before Python starts.
    std::ofstream(script) << gtkDropTarget;
    auto [laterX, laterY] = window->onScreen(panels->waitForCell("Later"));
    e2e::TiedChild child;
    // The window is 200 by 120, so this offset centres it on Later: with Later at (300, 240) it
    // covers (200, 180) to (400, 300).
    child.arguments = { "/usr/bin/python3", script.string(), std::to_string(laterX - 100), std::to_string(laterY - 60),
        notes.string() };
    child.environment = { "DISPLAY=" + VirtualDisplay::shared().name(), "HOME=" + home.path().string(),
        "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "LANG=C.UTF-8" };
    child.outputFile = (notes / "target.log").string();
    pid_t target = child.start();
    // Must hold before the guard below is made, since kill with 0 or a negative number signals
    // whole groups of processes.
    ASSERT_GT(target, 0);
    // Ends the GTK program however the test is left, also when a wait throws.
    struct Ended {
        pid_t pid;
        ~Ended() { ::kill(pid, SIGTERM); }
    } ended { target };
    // Pressing before the window is mapped would drag onto the Groups panel itself.
    program.waitUntil([&] { return fs::exists(notes / "shown"); }, "the GTK window on the screen");

    auto [fromX, fromY] = window->onScreen(panels->waitForCell("a"));
    pointer.press(fromX, fromY);
    pointer.moveTo(laterX, laterY, 10);
    program.waitUntil([&] { return fs::exists(notes / "moved"); }, "the drag over the GTK window");
    pointer.release();
    // The script writes to a ".part" file and renames it, so once this name exists its content is
    // complete.
    program.waitUntil([&] { return fs::exists(notes / "dropped"); }, "the drop in the GTK window");
    std::ifstream dropped(notes / "dropped");
    std::string uris((std::istreambuf_iterator<char>(dropped)), std::istreambuf_iterator<char>());
    EXPECT_EQ(uris, "file://" + (trip / "a.png").string() + "\r\n");

    // A wrong drop would show only later and its absence can't be waited for, so the program gets
    // some ticks to act first.
    program.waitForTicks(10);
    json tripGroup = BrowserPanels::subgroupNamed(panels->groups(), "Trip");
    // Content of Trip and Later; a third would be a group made by the drop.
    EXPECT_EQ(tripGroup["subgroups"].size(), 2u) << tripGroup.dump();
    EXPECT_EQ(itemsOf("Later"), 1);
    EXPECT_EQ(itemsOf("Content of Trip"), 3);
}

} // namespace
