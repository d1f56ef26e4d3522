#pragma once

#include "e2e/support/MainWindow.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// The browser window's panels as a scenario reads them through the control channel: the
// catalogues, the group tree, the column lists (the Catalogs and Groups panels and the grid)
// and their rows. Coordinates are the window's.
class BrowserPanels {
public:
    BrowserPanels(ProgramUnderTest& program, MainWindow& window)
        : m_program(program)
        , m_window(window)
    {
    }

    json currentCatalogue();
    json catalogueNamed(const std::string& name);
    // The current catalogue's group tree: {"name", "items", "subgroups"}.
    json groups() { return m_program.ask("groups"); }
    json lists() { return m_program.ask({ { "command", "lists" }, { "window", m_window.index() } }); }
    // The grid's list: the one whose objects are items (they carry a rate); null when the
    // grid lists none.
    json grid();
    // The sorted names of the grid's items.
    std::vector<std::string> gridNames();
    // The list that shows a row or cell of that name; null when none does.
    json listShowing(const std::string& name);
    // The rectangle of the row or cell of that name in whichever list shows it; a
    // ProgramFailure when none does.
    json cellNamed(const std::string& name);
    // The Groups panel's path bar, below which its list lies.
    json groupsPathBar();
    // The grid's quick search field.
    json quickSearchField();

    // Drops the folder on the Groups panel, as a file manager does, and answers the group it
    // became once its import is done, with as many subgroups as the folder has sub-folders
    // plus its content group.
    json dropFolder(const std::filesystem::path& folder, size_t subgroups);
    // The top-level group of that name once an import that makes it has ended and `complete`
    // holds for it. The drop reaches the program later than the request, so the catalogue is
    // taken for idle only when it is read so after the group was seen: the group read after
    // that holds all the import put in (a group read while the import ran, followed by an idle
    // catalogue, may not).
    json importedGroup(const std::string& name, const std::function<bool(const json&)>& complete, const std::string& what);
    // What a report of files shows once it shows, the report of that title: its message and, by
    // file name, the reason given for each file. The report is closed with its "Ok" button.
    struct FileReport {
        std::string message;
        std::map<std::string, std::string> reasons;
        // The names in the order the report lists them.
        std::vector<std::string> order;
    };
    using ImportReport = FileReport;
    FileReport closeFileReport(const std::string& title);
    // The report of the files an import passed over.
    FileReport closeImportReport() { return closeFileReport("Import"); }
    // The current catalogue exported to the exchange file and imported from it again, through
    // the File menu and the panels the program asks; the import's notice is left shown.
    void exportAndImportCatalogue(const std::filesystem::path& exchange);
    // Waits until a list shows the row or cell, and answers its rectangle.
    json waitForCell(const std::string& name);
    // Clicks the row or cell once a list shows it.
    void clickNamed(const std::string& name, const std::vector<std::string>& modifiers = {}, int count = 1);
    // Double-clicks the row: the Groups panel goes into its group.
    void enterGroup(const std::string& name) { clickNamed(name, {}, 2); }

    static json subgroupNamed(const json& group, const std::string& name);
    static std::vector<std::string> sortedNames(const json& list);

private:
    ProgramUnderTest& m_program;
    MainWindow& m_window;
};

// A folder of small pictures made by ImageMagick, each of its own colour: `names` are file
// names, some with a sub-folder ("Later/d.png").
void makePictureFolder(const std::filesystem::path& folder, const std::vector<std::string>& names);

} // namespace e2e
