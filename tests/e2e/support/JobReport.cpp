/*
 * Finds the report among the main window's views, polls the lists until the report's rows appear,
 * and can photograph the whole screen while it shows.
 */
#include "e2e/support/JobReport.h"

#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <cstdlib>
#include <filesystem>

namespace e2e {

json JobReport::window()
{
    auto reports = MainWindow::findViews(m_window.views(), [](const json& view) {
        return view["class"] == "FileListMessageController" && view["visible"];
    });
    return reports.empty() ? json() : reports.front();
}

std::vector<std::string> JobReport::rows(std::chrono::seconds patience)
{
    std::vector<std::string> rows;
    m_program.waitUntil(
        [&] {
            if (window().is_null())
                return false;
            // The report's list is the one whose rows are texts with the path in parentheses.
            for (const json& list : m_panels.lists()) {
                for (const json& row : list["objects"]) {
                    std::string name = row.value("name", std::string());
                    // The run of six spaces tells a report row from other names: "a.jpg
                    // (/tmp/a.jpg)" is taken, "a (2).jpg" is not.
                    if (name.find("      (") != std::string::npos)
                        rows.push_back(name);
                }
            }
            // A poll that found a row ends the wait, so rows is still empty whenever another poll
            // starts and no row is added twice.
            return !rows.empty();
        },
        "the report", patience);
    return rows;
}

void JobReport::photograph(const std::string& name)
{
    const char* folder = std::getenv("QUILLFRAME_SHOTS");
    if (!folder)
        return;
    // The capture is of the screen, not of the view tree, so drawing has to finish first.
    m_window.waitUntilDrawn();
    std::filesystem::create_directories(folder);
    runFixtureTool({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root",
        (std::filesystem::path(folder) / name).string() });
}

} // namespace e2e
