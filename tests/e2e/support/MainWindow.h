#pragma once

#include "e2e/support/ProgramUnderTest.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The program's main window as a user meets it: its views, its menu bar and the input sent
// to it. Made once the window shows.
class MainWindow {
public:
    // Waits for the main window: the visible window whose views hold the menu bar.
    explicit MainWindow(ProgramUnderTest&, std::chrono::milliseconds timeout = 20s);

    int index() const { return m_index; }
    // The window's entry of the "windows" query, as it is now.
    json description();
    json views();
    json menus(bool validate = false);
    json workspace() { return m_program.ask("workspace"); }
    json catalogues() { return m_program.ask("catalogues"); }

    void key(const std::string& key, const std::vector<std::string>& modifiers = {});
    void click(double x, double y);
    void click(const json& frame) { click(centreX(frame), centreY(frame)); }

    // Opens the menu with the pointer and answers it as the bar shows it (validated).
    json openMenu(const std::string& title);
    // Closes the open menu with a click on its title.
    void closeMenu(const std::string& title);
    // Opens the menu and clicks the item; the item must be enabled.
    void chooseMenuItem(const std::string& menu, const std::string& item);
    // The contextual menu open in the window, with its items as it shows them (validated when
    // it opened); null when none is open.
    json openContextualMenu();
    // Waits until the current workspace has that name.
    void waitForWorkspace(const std::string& name);
    // Waits until the current catalogue is loaded.
    void waitForCurrentCatalogue();
    // Waits until the window has nothing left to draw and the render clock ticked past it.
    void waitUntilDrawn();

    // The views of a tree (depth first) that the test accepts.
    static std::vector<json> findViews(const json& tree, const std::function<bool(const json&)>& accepts);
    // The captions of a tree's visible views, depth first.
    static std::vector<std::string> captionTexts(const json& tree);
    // The shown dialogs of a tree: visible views holding a floating panel's content view, front
    // most last.
    static std::vector<json> shownDialogs(const json& tree);
    static json menuNamed(const json& menus, const std::string& title);
    static json itemNamed(const json& menu, const std::string& title);
    static double centreX(const json& frame) { return frame["x"].get<double>() + frame["width"].get<double>() / 2; }
    static double centreY(const json& frame) { return frame["y"].get<double>() + frame["height"].get<double>() / 2; }
    // The centre of a rectangle of the window (a row, a cell) on the screen.
    std::pair<int, int> onScreen(const json& rectangle);

private:
    json request(const std::string& command) const { return { { "command", command }, { "window", m_index } }; }

    ProgramUnderTest& m_program;
    int m_index { -1 };
};

} // namespace e2e
