/*
 * Finds things in the browser window by asking the running program for its views, lists, groups
 * and catalogues as JSON, and acts on them with clicks, drops and menu items at the coordinates
 * found. Each answer is a snapshot, so what changes over time is polled with waitUntil and read
 * afresh at each poll. Lookups by name answer null when nothing matches, while those for parts
 * that a scenario relies on throw ProgramFailure. Clicking a row goes through waitForCell, and
 * dropping a folder through importedGroup, so that neither works with a half-finished state.
 */
#include "e2e/support/BrowserPanels.h"

#include "e2e/support/TestPicture.h"

#include <algorithm>

namespace e2e {

// Throws instead of answering null, so callers such as importedGroup can index the result without
// a check.
json BrowserPanels::currentCatalogue()
{
    for (const json& catalogue : m_window.catalogues()) {
        if (catalogue["current"])
            return catalogue;
    }
    throw ProgramFailure("no current catalogue");
}

// Unlike currentCatalogue, a miss is an ordinary answer here: callers test for null.
json BrowserPanels::catalogueNamed(const std::string& name)
{
    for (const json& catalogue : m_window.catalogues()) {
        if (catalogue["name"] == name)
            return catalogue;
    }
    return nullptr;
}

json BrowserPanels::grid()
{
    for (const json& list : lists()) {
        for (const json& object : list["objects"]) {
            // One object with a rate settles it. A grid without items has nothing to be known by,
            // which is why it reads as null.
            if (object.contains("rate"))
                return list;
        }
    }
    return nullptr;
}

// An empty grid gives an empty vector, since sortedNames takes the null that grid() answers then.
std::vector<std::string> BrowserPanels::gridNames() { return sortedNames(grid()); }

json BrowserPanels::quickSearchField()
{
    auto found = MainWindow::findViews(m_window.views(),
        [](const json& view) { return view["class"] == "SearchField" && view["visible"] && view["tag"] == 2; });
    if (found.empty())
        throw ProgramFailure("no quick search field");
    return found[0];
}

json BrowserPanels::listShowing(const std::string& name)
{
    for (const json& list : lists()) {
        for (const json& object : list["objects"]) {
            // Compared as JSON, so a row whose name is not a string simply does not match. When
            // several lists show the name, the first is answered.
            if (object["name"] == name)
                return list;
        }
    }
    return nullptr;
}

json BrowserPanels::cellNamed(const std::string& name)
{
    json list = listShowing(name);
    if (list.is_null())
        throw ProgramFailure("no row \"" + name + "\" in the window's lists");
    // Searches the same snapshot in which listShowing found the name, so the loop finds it again.
    // With duplicate names the first row counts.
    for (const json& object : list["objects"]) {
        if (object["name"] == name)
            return object["cell"];
    }
    return nullptr;
}

json BrowserPanels::groupsPathBar()
{
    auto bars = MainWindow::findViews(m_window.views(),
        [](const json& view) { return view["class"] == "MBFolderPathSelectorView" && view["visible"]; });
    if (bars.empty())
        throw ProgramFailure("no Groups panel in the window");
    return bars[0];
}

// `folder` must not end in a separator: filename() would then be empty, and no group would be
// found by it.
json BrowserPanels::dropFolder(const std::filesystem::path& folder, size_t subgroups)
{
    // The drop point is 80 below the top of the bar, at its middle: a bar at y 40 gives a drop at
    // y 120.
    json bar = groupsPathBar()["frame"];
    // In the panel's list, below its path bar.
    m_program.ask({ { "command", "drop" }, { "window", m_window.index() }, { "paths", { folder.string() } },
        { "x", int(MainWindow::centreX(bar)) }, { "y", bar["y"].get<int>() + 80 } });
    // The count must match exactly, so a group that still lacks some of its subgroups does not end
    // the wait.
    return importedGroup(
        folder.filename().string(), [&](const json& group) { return group["subgroups"].size() == subgroups; },
        "the group of the dropped folder");
}

void BrowserPanels::exportAndImportCatalogue(const std::filesystem::path& exchange)
{
    // The answer is handed over before the menu item is chosen, so that it is ready when the panel
    // asks for it.
    m_program.ask({ { "command", "answerPanel" }, { "paths", { exchange.string() } } });
    m_window.chooseMenuItem("File", "Export Catalog...");
    // `exchange` must not exist beforehand, or this wait would end before the export has written
    // it.
    m_program.waitUntil([&] { return std::filesystem::exists(exchange); }, "the exported catalogue");
    // The import asks with a panel of its own and so needs its own answer. The method returns once
    // the item is chosen; callers wait for the import's result themselves.
    m_program.ask({ { "command", "answerPanel" }, { "paths", { exchange.string() } } });
    m_window.chooseMenuItem("File", "Import Catalog...");
}

json BrowserPanels::importedGroup(const std::string& name, const std::function<bool(const json&)>& complete,
    const std::string& what)
{
    json group;
    bool seen = false;
    m_program.waitUntil(
        [&] {
            // Must stay ahead of the group's reading and use `seen` from an earlier poll. Poll 1
            // finds the group but cannot pass; poll 2 reads 0 working threads, then reads the
            // group again, and only that later reading goes to `complete`.
            bool idleAfterSeen = seen && currentCatalogue()["workingThreads"] == 0;
            group = subgroupNamed(groups(), name);
            seen = seen || !group.is_null();
            return idleAfterSeen && complete(group);
        },
        what);
    return group;
}

namespace {

bool contains(const json& outer, const json& inner)
{
    // Shared edges count as inside: a row ending at 200 fits a list that ends at 200, but not one
    // that ends at 199.
    auto right = [](const json& r) { return r["x"].get<double>() + r["width"].get<double>(); };
    auto bottom = [](const json& r) { return r["y"].get<double>() + r["height"].get<double>(); };
    return outer["x"] <= inner["x"] && outer["y"] <= inner["y"] && right(inner) <= right(outer)
        && bottom(inner) <= bottom(outer);
}

// The list's own frame may run past the report on the right: it is as wide as its widest row,
// which holds a path, and the report's scroll view clips it.
bool startsInside(const json& outer, const json& inner)
{
    // The start is included and the end is not: from 100 with length 50, 100 and 149 are inside,
    // 150 is not.
    auto inside = [](double at, double from, double length) { return at >= from && at < from + length; };
    return inside(inner["x"].get<double>(), outer["x"].get<double>(), outer["width"].get<double>())
        && inside(inner["y"].get<double>(), outer["y"].get<double>(), outer["height"].get<double>());
}

} // namespace

BrowserPanels::FileReport BrowserPanels::closeFileReport(const std::string& title)
{
    json report;
    FileReport shown;
    // The report shows before its list of files is filled: both are waited for.
    m_program.waitUntil(
        [&] {
            auto found = MainWindow::findViews(m_window.views(),
                [&](const json& view) { return view["visible"] && view.value("caption", "") == title; });
            if (found.empty())
                return false;
            report = found.front();
            // Cleared at each poll, otherwise names read in an earlier poll would stand in `order`
            // twice.
            shown = FileReport();
            for (const json& caption : MainWindow::findViews(report, [](const json& view) { return view["class"] == "Caption"; }))
                shown.message = caption.value("caption", "");
            // Rows read "name: reason      (path )".
            bool listed = false;
            // The lists are those of the whole window and do not tell which view they belong to,
            // so the report's own is picked by its position.
            for (const json& list : lists()) {
                if (!startsInside(report["frame"], list["frame"]))
                    continue;
                for (const json& row : list["objects"]) {
                    listed = true;
                    std::string text = row["name"].is_string() ? row["name"].get<std::string>() : "";
                    size_t colon = text.find(": ");
                    size_t path = text.find("      (");
                    // In "a.png: not a picture      (/tmp/a.png )" the colon is at 5 and the path
                    // at 20, so the reason is the 13 characters from 7. A row of another form
                    // still counts as listed but adds no reason.
                    if (colon != std::string::npos && path != std::string::npos && colon < path) {
                        shown.reasons[text.substr(0, colon)] = text.substr(colon + 2, path - colon - 2);
                        shown.order.push_back(text.substr(0, colon));
                    }
                }
            }
            return listed;
        },
        "the report " + title + " and its list of files");
    // Searched within the report only, so that another view's "Ok" is not clicked.
    auto ok = MainWindow::findViews(report, [](const json& view) { return view.value("caption", "") == "Ok"; });
    if (ok.empty())
        throw ProgramFailure("the report " + title + " has no Ok button: " + report.dump());
    m_window.click(ok.front()["frame"]);
    // Waiting for the report to go keeps the caller's next click from reaching it.
    m_program.waitUntil(
        [&] {
            return MainWindow::findViews(m_window.views(), [&](const json& view) {
                return view["visible"] && view.value("caption", "") == title;
            }).empty();
        },
        "the report " + title + " to close");
    return shown;
}

json BrowserPanels::waitForCell(const std::string& name)
{
    json cell;
    // A list counts its rows from its source at once but lays them out at its next
    // calibration: until its frame holds the row, the row is not where it will be drawn.
    m_program.waitUntil(
        [&] {
            json list = listShowing(name);
            if (list.is_null())
                return false;
            for (const json& object : list["objects"]) {
                // There is no break here, so with duplicate names the last row is taken, where
                // cellNamed takes the first.
                if (object["name"] == name)
                    cell = object["cell"];
            }
            return contains(list["frame"], cell);
        },
        "the row " + name + " laid out");
    return cell;
}

void BrowserPanels::clickNamed(const std::string& name, const std::vector<std::string>& modifiers, int count)
{
    // Clicking before the row is laid out could hit another place, hence the wait. What the click
    // brings about is left to the caller to wait for.
    json cell = waitForCell(name);
    m_program.ask({ { "command", "click" }, { "window", m_window.index() }, { "x", int(MainWindow::centreX(cell)) },
        { "y", int(MainWindow::centreY(cell)) }, { "modifiers", modifiers }, { "count", count } });
}

// Looks at the direct subgroups only, not further down the tree.
json BrowserPanels::subgroupNamed(const json& group, const std::string& name)
{
    for (const json& subgroup : group["subgroups"]) {
        if (subgroup["name"] == name)
            return subgroup;
    }
    return nullptr;
}

std::vector<std::string> BrowserPanels::sortedNames(const json& list)
{
    std::vector<std::string> names;
    if (!list.is_null()) {
        for (const json& object : list["objects"])
            names.push_back(object["name"]);
    }
    // Plain string order puts capitals first, "Z.png" before "a.png"; expected names must be given
    // in that order. Duplicates stay.
    std::sort(names.begin(), names.end());
    return names;
}

void makePictureFolder(const std::filesystem::path& folder, const std::vector<std::string>& names)
{
    const char* colours[] = { "red", "lime", "blue", "orange", "cyan", "magenta" };
    // Counts over all names, whatever their sub-folder. With six colours, the seventh picture is
    // red again.
    size_t next = 0;
    for (const std::string& name : names) {
        std::filesystem::path path = folder / name;
        // Made first, as the tool writes the picture into a folder that must already exist.
        std::filesystem::create_directories(path.parent_path());
        runFixtureTool({ "convert", "-size", "48x36", std::string("xc:") + colours[next++ % std::size(colours)],
            path.string() });
    }
}

} // namespace e2e
