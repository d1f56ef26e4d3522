#pragma once

#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramUnderTest.h"

#include <filesystem>
#include <string>

namespace e2e {

// The batch convert dialog as a user works it: its views by string id, its pop-ups, check
// boxes and fields, and the Convert button with the folder the panel answers.
class ConvertDialog {
public:
    ConvertDialog(ProgramUnderTest& program, MainWindow& window)
        : m_program(program)
        , m_window(window)
    {
    }

    // The view with that id in the shown dialog, once it shows.
    json viewWithID(const std::string& id);
    // Opens the pop-up and clicks its first item whose title holds `part`; answers that title.
    std::string choosePopupItem(const std::string& id, const std::string& part);
    // Clicks the check box when its state is not `on`, and waits for the state.
    void toggle(const std::string& id, bool on);
    void typeInto(const std::string& id, const std::string& text);
    // Convert, with `folder` (made when missing) as the folder panel's answer.
    void convertInto(const std::filesystem::path& folder);

private:
    ProgramUnderTest& m_program;
    MainWindow& m_window;
};

} // namespace e2e
