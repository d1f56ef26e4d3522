#pragma once

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramUnderTest.h"

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// The report a batch job or a conversion shows at its end: the rows of its list, and, with
// QUILLFRAME_SHOTS set to a folder, a photograph of the screen there.
class JobReport {
public:
    JobReport(ProgramUnderTest& program, MainWindow& window, BrowserPanels& panels)
        : m_program(program)
        , m_window(window)
        , m_panels(panels)
    {
    }

    // The rows once the report shows.
    std::vector<std::string> rows(std::chrono::seconds patience = std::chrono::seconds(120));
    // The report's window as the control channel describes it; null when none shows.
    json window();
    void photograph(const std::string& name);

private:
    ProgramUnderTest& m_program;
    MainWindow& m_window;
    BrowserPanels& m_panels;
};

} // namespace e2e
