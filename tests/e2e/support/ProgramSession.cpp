/*
 * Runs the program repeatedly on one home, rebuilding the program, window and panels at each start
 * while the home keeps its files. The window is made from the program and the panels from both, so
 * they are built in that order and dropped in reverse. Each way of quitting ends in answerAtQuit,
 * which empties all three, so start must come before any further use.
 */
#include "e2e/support/ProgramSession.h"

#include <fstream>
#include <functional>

namespace e2e {

namespace {

std::function<bool(const json&)> isButton(const std::string& caption)
{
    return [caption](const json& view) {
        return view["class"] == "Button" && view.value("caption", "") == caption && view["visible"];
    };
}

} // namespace

void ProgramSession::start(std::vector<std::string> arguments)
{
    // The window and panels of a run that ended (a kill) go with it.
    panels.reset();
    window.reset();
    // A former program still held here is destroyed first, and its destructor kills it, so two
    // runs never share the home.
    program.emplace(home, std::move(arguments));
    program->start();
    window.emplace(*program);
    window->waitForCurrentCatalogue();
    window->waitUntilDrawn();
    panels.emplace(*program, *window);
}

void ProgramSession::importAndSelectAll(const std::filesystem::path& folder, size_t count)
{
    panels->dropFolder(folder, 0);
    // The count must match exactly, so the grid must show the new folder's items and no others.
    program->waitUntil([&] { return panels->gridNames().size() == count; }, "the folder's items in the grid");
    selectAllShown();
}

void ProgramSession::selectAllShown()
{
    // The first object is clicked without a check, so the grid must already show at least one
    // item.
    window->click(panels->grid()["objects"][0]["cell"]);
    window->key("a", { "ctrl" });
}

void ProgramSession::quitSaving()
{
    window->key("q", { "ctrl" });
    saveAtQuit(panels->currentCatalogue()["dirty"]);
}

void ProgramSession::quitSavingPastUnwrittenEdits(const std::filesystem::path& file)
{
    // Whether a save dialog will follow is asked before the quit begins, while no warning is up.
    bool dirty = panels->currentCatalogue()["dirty"];
    window->key("q", { "ctrl" });
    auto isQuitAnyway = [](const json& view) {
        return view["class"] == "Button" && view.value("caption", "") == "Quit Anyway" && view["visible"];
    };
    json tree = program->waitForQuery({ { "command", "views" }, { "window", window->index() } },
        [&](const json& views) {
            // The file's name and the visible button must be in the same answer, so a warning that
            // names other files is not accepted.
            for (const std::string& text : MainWindow::captionTexts(views))
                if (text.find(file.string()) != std::string::npos)
                    return !MainWindow::findViews(views, isQuitAnyway).empty();
            return false;
        },
        "the quit's warning of the edits not written into " + file.string());
    window->click(MainWindow::findViews(tree, isQuitAnyway).at(0)["frame"]);
    saveAtQuit(dirty);
}

void ProgramSession::quitWithoutSaving()
{
    bool dirty = panels->currentCatalogue()["dirty"];
    window->key("q", { "ctrl" });
    answerAtQuit(dirty, "Don't Save");
}

void ProgramSession::answerAtQuit(bool dirty, const std::string& button)
{
    // An unchanged catalogue brings no save dialog, and waiting for one would time out.
    if (dirty) {
        auto accepts = isButton(button);
        json tree = program->waitForQuery({ { "command", "views" }, { "window", window->index() } },
            [&](const json& views) { return !MainWindow::findViews(views, accepts).empty(); }, "the save dialog");
        window->click(MainWindow::findViews(tree, accepts).at(0)["frame"]);
    }
    // The status is kept apart because the program object is gone before it is judged. A failed
    // quit thus still leaves the session empty and ready for another start.
    int exitStatus = program->waitForExit();
    panels.reset();
    window.reset();
    program.reset();
    if (exitStatus != 0)
        throw ProgramFailure("the program ended with " + std::to_string(exitStatus) + " at its quit");
}

json ProgramSession::itemNamed(const std::string& name)
{
    // A null grid is treated as one without objects, so waits can call this before the grid
    // exists.
    json grid = panels->grid();
    for (const json& object : grid.is_null() ? json::array() : grid["objects"])
        if (object["name"] == name)
            return object;
    return nullptr;
}

void ProgramSession::restartListingApplication(const std::filesystem::path& desktopEntry)
{
    quitSaving();
    // The settings are read only after the program has ended, so the entry is added to what its
    // quit left and no running program can write over it.
    std::string kept = ProgramHome::readFile(home.preferencesFile());
    const std::string opening = "<dictionary>";
    kept.insert(kept.find(opening) + opening.size(),
        "\n\t<key>MBApplicationLinkSupport</key><list><string>" + desktopEntry.string() + "</string></list>");
    std::ofstream(home.preferencesFile()) << kept;
    // The new run gets no arguments, whatever the former one was given.
    start();
}

void ProgramSession::showGroup(const std::string& group, const std::string& item)
{
    // Either sight will do: the item means the grid already shows the group, and the row means the
    // group must still be entered.
    program->waitUntil([&] { return !itemNamed(item).is_null() || !panels->listShowing(group).is_null(); },
        "the group " + group + " or its items");
    if (itemNamed(item).is_null())
        panels->enterGroup(group);
    program->waitUntil([&] { return !itemNamed(item).is_null(); }, "the item " + item + " in the grid");
}

} // namespace e2e
