/*
 * Drives one window of the program through JSON requests that carry the window's index, which the
 * constructor finds once by polling. Queries answer with plain JSON trees, and the static helpers
 * search these without asking the program again. Opening or closing a menu sends a click and then
 * polls fresh answers until the change shows. Clicks go to the centres of frames taken from such
 * answers, so a frame should come from a query made after the last change of layout.
 */
#include "e2e/support/MainWindow.h"

namespace e2e {

namespace {

bool holdsMenuBar(const json& tree)
{
    return !MainWindow::findViews(tree, [](const json& view) { return view["class"] == "MenuBar"; }).empty();
}

} // namespace

MainWindow::MainWindow(ProgramUnderTest& program, std::chrono::milliseconds timeout)
    : m_program(program)
{
    m_program.waitUntil(
        [&] {
            for (const json& window : m_program.ask("windows")) {
                // Passed over before their views are asked for; the first remaining window with a
                // menu bar in its tree is taken.
                if (!window["visible"] || !window["hasRootView"])
                    continue;
                json tree = m_program.ask({ { "command", "views" }, { "window", window["index"] } });
                if (holdsMenuBar(tree)) {
                    m_index = window["index"];
                    return true;
                }
            }
            return false;
        },
        "the main window with its menu bar", timeout);
}

// The index serves as the position in the "windows" answer too; at() throws if the list has become
// shorter than that.
json MainWindow::description() { return m_program.ask("windows").at(size_t(m_index)); }

json MainWindow::views() { return m_program.ask(request("views")); }

json MainWindow::menus(bool validate)
{
    json asked = request("menus");
    asked["validate"] = validate;
    return m_program.ask(asked);
}

void MainWindow::key(const std::string& key, const std::vector<std::string>& modifiers)
{
    json asked = request("key");
    asked["key"] = key;
    asked["modifiers"] = modifiers;
    m_program.ask(asked);
}

void MainWindow::click(double x, double y)
{
    // Fractions are cut off: a frame at x 10 that is 25 wide has its centre at 22.5 and is clicked
    // at 22.
    json asked = request("click");
    asked["x"] = int(x);
    asked["y"] = int(y);
    m_program.ask(asked);
}

json MainWindow::openMenu(const std::string& title)
{
    click(menuNamed(menus(), title)["frame"]);
    json opened;
    m_program.waitUntil(
        [&] {
            // Asked again in each poll, so the menu returned is the open one, with its items'
            // frames as they are now.
            opened = menuNamed(menus(), title);
            return opened["open"].get<bool>();
        },
        "the menu \"" + title + "\" to open");
    return opened;
}

void MainWindow::closeMenu(const std::string& title)
{
    // Clicks the same title as openMenu does, so the menu has to be open when this is called.
    click(menuNamed(menus(), title)["frame"]);
    m_program.waitUntil([&] { return !menuNamed(menus(), title)["open"].get<bool>(); },
        "the menu \"" + title + "\" to close");
}

void MainWindow::chooseMenuItem(const std::string& menu, const std::string& item)
{
    json chosen = itemNamed(openMenu(menu), item);
    // Throws before the item is clicked, which leaves the menu open.
    if (!chosen["enabled"])
        throw ProgramFailure("\"" + item + "\" of the menu \"" + menu + "\" is disabled");
    click(chosen["frame"]);
    m_program.waitUntil([&] { return !menuNamed(menus(), menu)["open"].get<bool>(); },
        "the menu \"" + menu + "\" to close");
}

json MainWindow::openContextualMenu()
{
    // "open" is read only from views marked contextual, since other views need not have that key.
    auto open = findViews(views(), [](const json& view) { return view.value("contextual", false) && view["open"]; });
    return open.empty() ? json() : open.front();
}

void MainWindow::waitForWorkspace(const std::string& name)
{
    m_program.waitForQuery({ { "command", "workspace" } },
        [&](const json& workspace) { return workspace["current"] == name; }, "the workspace \"" + name + "\"");
}

void MainWindow::waitForCurrentCatalogue()
{
    m_program.waitForQuery({ { "command", "catalogues" } },
        [](const json& all) {
            for (const json& catalogue : all) {
                if (catalogue["current"] && catalogue["state"] == "loaded")
                    return true;
            }
            // No current catalogue, or one in another state, means polling on.
            return false;
        },
        "the current catalogue to load");
}

void MainWindow::waitUntilDrawn()
{
    // Depth 0 leaves out the children, as the root's own flag is enough. A missing flag counts as
    // still to be drawn.
    m_program.waitForQuery(
        { { "command", "views" }, { "window", m_index }, { "depth", 0 } },
        [](const json& root) { return !root.value("needsRender", true); }, "the window to be drawn");
    // The render tick that drew it may not have swapped yet: two more have.
    uint64_t ticks = m_program.ask("hello")["renderTicks"];
    // If 100 ticks were read above, the wait ends at 102 or later.
    m_program.waitForQuery({ { "command", "hello" } },
        [&](const json& hello) { return hello["renderTicks"].get<uint64_t>() >= ticks + 2; }, "two render ticks");
}

std::vector<std::string> MainWindow::captionTexts(const json& tree)
{
    std::vector<std::string> texts;
    // Goes by each view's own flag: a hidden parent does not keep out a child that is marked
    // visible.
    for (const json& view : findViews(tree, [](const json& view) { return view["visible"] == true; })) {
        if (view.contains("caption") && view["caption"].is_string())
            texts.push_back(view["caption"]);
    }
    return texts;
}

std::vector<json> MainWindow::findViews(const json& tree, const std::function<bool(const json&)>& accepts)
{
    std::vector<json> found;
    // A null tree, or anything else that is no object, gives an empty result instead of an error.
    if (!tree.is_object())
        return found;
    if (accepts(tree))
        found.push_back(tree);
    // Children are searched whether or not their parent was accepted, so one match can lie inside
    // another; the parent comes first.
    if (tree.contains("children")) {
        for (const json& child : tree["children"]) {
            std::vector<json> below = findViews(child, accepts);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

json MainWindow::menuNamed(const json& menus, const std::string& title)
{
    for (const json& menu : menus) {
        if (menu["title"] == title)
            return menu;
    }
    // The dump is cut to 1000 characters to keep the message readable.
    throw ProgramFailure("no menu \"" + title + "\" in " + menus.dump().substr(0, 1000));
}

namespace {

void collectDialogs(const json& view, std::vector<json>& found)
{
    // A hidden view ends its whole branch, whatever flags its children have.
    if (!view.value("visible", false))
        return;
    for (const json& child : view.value("children", json::array())) {
        if (child["id"] == "__FloatingView_ContentView" && child["visible"]) {
            found.push_back(view);
            // One content view is enough: without the break, a view with two would be listed
            // twice.
            break;
        }
    }
    for (const json& child : view.value("children", json::array()))
        collectDialogs(child, found);
}

} // namespace

std::vector<json> MainWindow::shownDialogs(const json& tree)
{
    std::vector<json> found;
    collectDialogs(tree, found);
    return found;
}

json MainWindow::itemNamed(const json& menu, const std::string& title)
{
    for (const json& item : menu["items"]) {
        // Items without a title count as having an empty one, so they are passed over when a real
        // title is sought.
        if (item.value("title", std::string()) == title)
            return item;
    }
    throw ProgramFailure("no item \"" + title + "\" in the menu \"" + menu["title"].get<std::string>() + "\"");
}

std::pair<int, int> MainWindow::onScreen(const json& rectangle)
{
    // View frames are relative to the window, so its place on the screen is added: a row at x 100,
    // 50 wide, in a window at 20 gives 145.
    json frame = description()["frame"];
    return { int(centreX(rectangle) + frame["x"].get<double>()), int(centreY(rectangle) + frame["y"].get<double>()) };
}

} // namespace e2e
