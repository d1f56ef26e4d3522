#pragma once

#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramUnderTest.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The Metadata tab of the browser window as a user works it: a row of label and value field
// for each field of the chosen block, and Save once something was typed.
class MetadataPane {
public:
    MetadataPane(ProgramUnderTest& program, MainWindow& window)
        : m_program(program)
        , m_window(window)
    {
    }

    json pane();
    // The visible views of that class in the tree, inside visible views only.
    static std::vector<json> visibleIn(const json& tree, const std::string& className);
    // Clicks the tab and chooses the IPTC block in its pop-up.
    void showIPTC();
    // The value field in the row of that label.
    json valueField(const std::string& label);
    std::optional<json> buttonCaptioned(const std::string& caption);
    json buttonTagged(int tag);
    json markButtonOf(const std::string& label);
    // Types into the view that has the keyboard.
    void type(const std::string& text);
    // Clicks Save once offered and waits until it goes.
    void save();

private:
    ProgramUnderTest& m_program;
    MainWindow& m_window;
};

} // namespace e2e
