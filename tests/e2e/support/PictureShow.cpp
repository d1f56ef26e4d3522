/*
 * Drives the program under test through its windows, from the drop of a folder to the end of a
 * slideshow. The functions need a ProgramSession already started and act through its panels,
 * window and program. dropFolder only sends the drop, while importPictures, selectAllOf,
 * startSlideshow and watchSlideshow return once the program reports the state they lead to, so
 * they can be called in that order. A menu entry, cell or dialog view that cannot be found throws
 * ProgramFailure.
 */
#include "e2e/support/PictureShow.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string menuHolding(MainWindow& window, const std::string& title)
{
    // An entry without a title counts as an empty one instead of throwing. When several menus hold
    // the title, the first in the program's order is taken.
    for (const json& menu : window.menus(true))
        for (const json& item : menu["items"])
            if (item.value("title", std::string()) == title)
                return menu["title"];
    throw ProgramFailure("no menu holds \"" + title + "\"");
}

// The name of an item whose cell the grid shows whole.
std::string itemInSight(BrowserPanels& panels)
{
    json grid = panels.grid();
    const json& frame = grid["frame"];
    // All four edges must lie inside the frame. With a frame at y 100 and 300 high, a cell at y
    // 350 and 100 high ends at 450, past 400, and is passed over.
    for (const json& object : grid["objects"]) {
        const json& cell = object["cell"];
        if (cell["x"] >= frame["x"] && cell["y"] >= frame["y"]
            && cell["x"].get<double>() + cell["width"].get<double>() <= frame["x"].get<double>() + frame["width"].get<double>()
            && cell["y"].get<double>() + cell["height"].get<double>() <= frame["y"].get<double>() + frame["height"].get<double>())
            return object["name"];
    }
    throw ProgramFailure("the grid shows no cell whole: " + frame.dump());
}

json slideshowDialog(MainWindow& window)
{
    auto found = MainWindow::findViews(window.views(), [](const json& view) {
        return view["class"] == "MBSlideShowSettings" && view["visible"];
    });
    // A null result means the dialog is not up yet, which lets startSlideshow poll this function
    // until it is.
    return found.empty() ? json() : found.front();
}

} // namespace

void dropFolder(ProgramSession& session, const fs::path& folder)
{
    // The drop point is derived from the path bar: its centre across, and 80 below its y, so a bar
    // at y 40 gives 120.
    json bar = session.panels->groupsPathBar()["frame"];
    session.program->ask({ { "command", "drop" }, { "window", session.window->index() }, { "paths", { folder.string() } },
        { "x", int(MainWindow::centreX(bar)) }, { "y", bar["y"].get<int>() + 80 } });
}

bool catalogueTookIn(ProgramSession& session, const fs::path& folder, int count)
{
    // The group is looked up by the last component of the path, so the folder must be given
    // without a trailing slash, which would make that name empty. The group is null until the
    // program has made it.
    json group = BrowserPanels::subgroupNamed(session.panels->groups(), folder.filename().string());
    if (group.is_null() || group["items"] != count)
        return false;
    // The full number of items is not enough: the catalogue must also have no thread at work and
    // nothing unread.
    json catalogue = session.panels->currentCatalogue();
    return catalogue["workingThreads"] == 0 && catalogue["unread"] == 0;
}

bool importEnded(ProgramSession& session, const fs::path& folder, int count)
{
    // The previews stored are not the end: the catalogue still takes in what they say.
    return session.program->ask("previews")["stored"].get<int>() >= count && catalogueTookIn(session, folder, count);
}

void importPictures(ProgramSession& session, const fs::path& folder, int count, std::chrono::milliseconds timeout)
{
    dropFolder(session, folder);
    session.program->waitUntil([&] { return importEnded(session, folder, count); },
        "the import of " + std::to_string(count) + " pictures, their previews and every item's kind", timeout);
}

void selectAllOf(ProgramSession& session, const std::string& group, const std::string& anyItem, size_t count)
{
    session.showGroup(group, anyItem);
    // showGroup promises only that anyItem is among the grid's objects, not that its cell is in
    // sight, so the click goes to a cell that shows whole.
    session.panels->clickNamed(itemInSight(*session.panels));
    // Seeing exactly one item selected proves the click was handled before the menu command is
    // sent.
    session.program->waitUntil(
        [&] { return session.panels->grid()["selected"].size() == 1; }, "an item selected");
    session.window->chooseMenuItem(menuHolding(*session.window, "Select All"), "Select All");
    session.program->waitUntil(
        [&] { return session.panels->grid()["selected"].size() == count; }, "every item selected");
}

void startSlideshow(ProgramSession& session, const std::string& seconds)
{
    MainWindow& window = *session.window;
    window.chooseMenuItem(menuHolding(window, "Slideshow..."), "Slideshow...");
    json dialog;
    // The condition keeps the dialog it finds, and the field and the button are both looked up in
    // that one snapshot.
    session.program->waitUntil([&] { return !(dialog = slideshowDialog(window)).is_null(); }, "the slideshow dialog");
    // The speed field is known only by its text, so the dialog must open with 3.0 in exactly one
    // view; none or several is a failure.
    auto field = MainWindow::findViews(dialog, [](const json& view) { return view.value("text", "") == "3.0"; });
    if (field.size() != 1)
        throw ProgramFailure("no speed field in the slideshow dialog " + dialog.dump());
    window.click(field.front()["frame"]);
    // Selecting the old text first makes the typed seconds replace it rather than join it.
    window.key("a", { "ctrl" });
    session.program->ask({ { "command", "type" }, { "window", window.index() }, { "text", seconds } });
    auto play = MainWindow::findViews(dialog, [](const json& view) {
        return view["class"] == "Button" && view.value("caption", "") == "Play";
    });
    if (play.size() != 1)
        throw ProgramFailure("no Play button in the slideshow dialog " + dialog.dump());
    window.click(play.front()["frame"]);
    session.program->waitUntil(
        [&] { return session.program->ask("slideshow")["mode"] == 3; }, "the slideshow to start");
}

void watchSlideshow(ProgramSession& session, int pictures, std::chrono::milliseconds timeout,
    const std::function<void()>& during)
{
    session.program->waitUntil(
        [&] {
            during();
            json show = session.program->ask("slideshow");
            // The position counts from 0: for 5 pictures the wait ends at position 4.
            return show["position"].get<int>() + 1 >= pictures;
        },
        "the slideshow to show " + std::to_string(pictures) + " pictures", timeout);
    // The key must go to the window in front, since the show has a window of its own and
    // session.window is still the main one.
    session.program->ask({ { "command", "key" }, { "window", frontWindow(session) }, { "key", "Escape" } });
    session.program->waitUntil([&] { return session.program->ask("slideshow")["mode"] == 0; }, "the show to end");
}

int frontWindow(ProgramSession& session)
{
    for (const json& window : session.program->ask("windows"))
        if (window["front"])
            return window["index"];
    throw ProgramFailure("no window in front");
}

ProcessMemory memoryOf(ProgramSession& session) { return ProcessMemory::of(session.program->pid()); }

ProcessMemory settledMemoryOf(ProgramSession& session)
{
    session.program->waitForTicks(30);
    return memoryOf(session);
}

} // namespace e2e
