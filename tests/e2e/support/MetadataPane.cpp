/*
 * Works the Metadata tab by searching the view tree below the tab view that has a Metadata button.
 * Lookups pass over hidden branches, so only fields and buttons that show can be found. Nothing in
 * the tree links a label to its field, so views of one row are matched by the height of their
 * centres. Showing the IPTC block comes first, then finding and clicking a field, typing, and
 * saving.
 */
#include "e2e/support/MetadataPane.h"

#include <cmath>
#include <functional>

namespace e2e {

namespace {

bool shown(const json& view) { return view.value("visible", false); }

void collect(const json& view, const std::function<bool(const json&)>& accepts, std::vector<json>& found)
{
    // Ends the branch here, unlike MainWindow::findViews, which goes on below hidden views; a
    // missing flag counts as hidden.
    if (!shown(view))
        return;
    if (accepts(view))
        found.push_back(view);
    for (const json& child : view.value("children", json::array()))
        collect(child, accepts, found);
}

} // namespace

json MetadataPane::pane()
{
    auto found = MainWindow::findViews(m_window.views(), [](const json& view) {
        // The class alone could match another tab view, so one of its own tab buttons must be
        // captioned "Metadata".
        if (view["class"] != "TabView")
            return false;
        for (const json& child : view.value("children", json::array()))
            if (child["id"].get<std::string>().starts_with("__TabView_Button_") && child["caption"] == "Metadata")
                return true;
        return false;
    });
    if (found.empty())
        throw ProgramFailure("no Metadata tab");
    return found[0];
}

std::vector<json> MetadataPane::visibleIn(const json& tree, const std::string& className)
{
    std::vector<json> found;
    collect(tree, [&](const json& view) { return view["class"] == className; }, found);
    return found;
}

void MetadataPane::showIPTC()
{
    auto found = MainWindow::findViews(m_window.views(), [](const json& view) {
        return view["id"].get<std::string>().starts_with("__TabView_Button_") && view["caption"] == "Metadata";
    });
    if (found.empty())
        throw ProgramFailure("no Metadata tab button");
    m_window.click(found[0]["frame"]);
    // The pop-up's appearance shows that the pane has been built; without the wait, taking the
    // first one below could index an empty vector.
    m_program.waitUntil([&] { return !visibleIn(pane(), "PopupButton").empty(); }, "the Metadata pane");
    json popup = visibleIn(pane(), "PopupButton")[0];
    m_window.click(popup["frame"]);
    json open;
    m_program.waitUntil([&] {
        // Read again after the click, because the item chosen below is located by the frame it has
        // in the open pop-up.
        open = visibleIn(pane(), "PopupButton")[0];
        return open["open"].get<bool>();
    }, "the pop-up open");
    m_window.click(MainWindow::itemNamed(open, "IPTC")["frame"]);
}

json MetadataPane::valueField(const std::string& label)
{
    json tree = pane();
    // Optional, so that a missing label is told apart from a row at height 0. If the label occurs
    // twice, the last one counts.
    std::optional<double> y;
    for (const json& caption : visibleIn(tree, "Caption"))
        if (caption["caption"] == label)
            y = MainWindow::centreY(caption["frame"]);
    if (!y)
        throw ProgramFailure("no row " + label);
    for (const json& view : visibleIn(tree, "TextField"))
        if (view["tag"] == 1007 && std::fabs(MainWindow::centreY(view["frame"]) - *y) < 8)
            return view;
    throw ProgramFailure("no field in the row " + label);
}

std::optional<json> MetadataPane::buttonCaptioned(const std::string& caption)
{
    for (const json& button : visibleIn(pane(), "Button"))
        if (button["caption"] == caption)
            return button;
    return std::nullopt;
}

json MetadataPane::buttonTagged(int tag)
{
    for (const json& button : visibleIn(pane(), "Button"))
        if (button["tag"] == tag)
            return button;
    throw ProgramFailure("no button tagged " + std::to_string(tag));
}

json MetadataPane::markButtonOf(const std::string& label)
{
    // The row's height comes from its value field, so a label without such a field already throws
    // here.
    double y = MainWindow::centreY(valueField(label)["frame"]);
    for (const json& button : visibleIn(pane(), "Button"))
        if (button["tag"] == 1010 && std::fabs(MainWindow::centreY(button["frame"]) - y) < 8)
            return button;
    throw ProgramFailure("no mark button in the row " + label);
}

void MetadataPane::type(const std::string& text)
{
    m_program.ask({ { "command", "type" }, { "window", m_window.index() }, { "text", text } });
}

void MetadataPane::save()
{
    std::optional<json> button;
    // The assignment keeps the button that ended the wait, so the click below uses its frame
    // without another search.
    m_program.waitUntil([&] { return (button = buttonCaptioned("Save")).has_value(); }, "Save offered");
    m_window.click((*button)["frame"]);
    // The click only starts the save; the button's going is taken as its end, and the next step
    // can build on that.
    m_program.waitUntil([&] { return !buttonCaptioned("Save"); }, "the edits saved");
}

} // namespace e2e
