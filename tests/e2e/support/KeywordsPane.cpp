/*
 * Works the Keywords tab by finding views and lists by caption, place and content, then sending
 * clicks, keys and drags to their frames. The heading above the selection's keywords divides the
 * pane: lists of known words above it are thesaurus columns, and the nearest list below it holds
 * the keywords. Cells and frames are looked up anew for an action, as the layout moves when
 * entries open. The tab has to be shown first.
 */
#include "e2e/support/KeywordsPane.h"

#include <algorithm>
#include <optional>

namespace e2e {

void KeywordsPane::show()
{
    auto found = MainWindow::findViews(m_window.views(), [](const json& view) {
        return view["id"].get<std::string>().starts_with("__TabView_Button_") && view["caption"] == "Keywords";
    });
    if (found.empty())
        throw ProgramFailure("no Keywords tab");
    m_window.click(found[0]["frame"]);
    m_program.waitUntil([&] { return !thesaurusColumns().empty(); }, "the thesaurus");
}

std::vector<json> KeywordsPane::thesaurusColumns()
{
    std::vector<json> columns;
    for (const json& list : m_panels.lists()) {
        // A smaller y lies higher up. An empty list is no column, and for it the heading is not
        // looked up.
        bool entries = !list["objects"].empty() && list["frame"]["y"].get<double>() < keywordsHeading()["y"].get<double>();
        // One object with a rating, without a name or with an unknown word rules out the whole
        // list.
        for (const json& object : list["objects"])
            entries = entries && object.contains("name") && !object.contains("rate") && thesaurusWords.contains(object["name"]);
        if (entries)
            columns.push_back(list);
    }
    std::sort(columns.begin(), columns.end(),
        [](const json& a, const json& b) { return a["frame"]["x"].get<double>() < b["frame"]["x"].get<double>(); });
    return columns;
}

json KeywordsPane::entryCell(const std::string& word)
{
    // Searches just the columns that are open now: an entry below World is found only once World
    // has been clicked.
    for (const json& column : thesaurusColumns())
        for (const json& object : column["objects"])
            if (object["name"] == word)
                return object["cell"];
    throw ProgramFailure("no thesaurus entry " + word);
}

json KeywordsPane::keywordsHeading()
{
    auto found = MainWindow::findViews(m_window.views(), [](const json& view) {
        return view["class"] == "Caption" && view.value("caption", "") == "Keywords linked to current clip selection:";
    });
    if (found.empty())
        throw ProgramFailure("no keywords heading");
    return found[0]["frame"];
}

json KeywordsPane::keywordList()
{
    json heading = keywordsHeading();
    std::optional<json> nearest;
    for (const json& list : m_panels.lists()) {
        double y = list["frame"]["y"].get<double>();
        // With the heading at 400 and lists at 100, 450 and 700, the first is above it, 450 is
        // kept and 700 is no nearer.
        if (y > heading["y"].get<double>() && (!nearest || y < (*nearest)["frame"]["y"].get<double>()))
            nearest = list;
    }
    return nearest ? *nearest : json();
}

std::set<std::string> KeywordsPane::keywordRows()
{
    // No list and an empty list both give an empty set, so waiting for no rows succeeds in either
    // case.
    json list = keywordList();
    std::set<std::string> rows;
    if (!list.is_null())
        for (const json& object : list["objects"])
            rows.insert(object["name"].get<std::string>());
    return rows;
}

void KeywordsPane::waitForRows(const std::set<std::string>& expected, const std::string& what)
{
    std::set<std::string> rows;
    try {
        // Each poll stores its rows outside the lambda, so that the failure's message can name the
        // last ones seen.
        m_program.waitUntil([&] { return (rows = keywordRows()) == expected; }, what);
    } catch (const ProgramFailure& failure) {
        std::string shown;
        for (const std::string& row : rows)
            shown += " " + row;
        throw ProgramFailure(std::string(failure.what()) + ", showing" + shown);
    }
}

void KeywordsPane::dropKeyword(const std::string& word)
{
    m_window.click(entryCell("World"));
    // The second column appears only after the click, and the dragged word's cell is looked up in
    // it.
    m_program.waitUntil([&] { return thesaurusColumns().size() >= 2; }, "the entries below World");
    json from = entryCell(word);
    json heading = keywordsHeading();
    m_program.ask({ { "command", "drag" }, { "window", m_window.index() },
        { "from", { int(MainWindow::centreX(from)), int(MainWindow::centreY(from)) } },
        { "to", { int(MainWindow::centreX(heading)), int(heading["y"].get<double>() + 50) } }, { "steps", 12 } });
}

void KeywordsPane::removeKeyword(const std::string& word)
{
    json list = keywordList();
    json row;
    // Without a keyword list this loops over nothing, row stays null and the throw below reports
    // it.
    for (const json& object : list["objects"])
        if (object["name"] == word)
            row = object["cell"];
    if (row.is_null())
        throw ProgramFailure("no keyword row " + word);
    // Delete is sent to the window and names no row, so the click has to choose the row first.
    m_window.click(row);
    m_window.key("Delete");
}

} // namespace e2e
