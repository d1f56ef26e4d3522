#pragma once

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramUnderTest.h"

#include <set>
#include <string>
#include <vector>

namespace e2e {

// The Keywords tab of the browser window as a user works it: the thesaurus tree above, the
// keywords of the selected items below.
class KeywordsPane {
public:
    KeywordsPane(ProgramUnderTest& program, MainWindow& window, BrowserPanels& panels)
        : m_program(program)
        , m_window(window)
        , m_panels(panels)
    {
    }

    // Clicks the tab and waits for the thesaurus.
    void show();
    // The thesaurus tree's columns, left to right: the lists of thesaurus entries.
    std::vector<json> thesaurusColumns();
    json entryCell(const std::string& word);
    // Where the list of the selection's keywords lies: below its heading.
    json keywordsHeading();
    // The rows of the list right below the heading.
    std::set<std::string> keywordRows();
    void waitForRows(const std::set<std::string>& expected, const std::string& what);
    // Drags the entry below "World" onto the selection's keywords.
    void dropKeyword(const std::string& word);
    // Clicks the selection's keyword of that row and takes it away with the Delete key.
    void removeKeyword(const std::string& word);

    const std::set<std::string> thesaurusWords { "World", "Africa", "America", "Asia", "Europe", "Middle East", "Oceania" };

private:
    json keywordList();

    ProgramUnderTest& m_program;
    MainWindow& m_window;
    BrowserPanels& m_panels;
};

} // namespace e2e
