/*
 * Works the dialog's controls by view id: each action finds its view through viewWithID, which
 * waits until it is visible, then clicks or types and waits until the control shows the new state.
 * Only convertInto returns without such a wait.
 */
#include "e2e/support/ConvertDialog.h"

namespace e2e {

json ConvertDialog::viewWithID(const std::string& id)
{
    json found;
    m_program.waitUntil(
        [&] {
            auto views = MainWindow::findViews(m_window.views(), [&](const json& view) { return view["id"] == id; });
            if (!views.empty())
                found = views.front();
            // The emptiness test comes first because `found` is still null until a view has
            // matched.
            return !views.empty() && found["visible"].get<bool>();
        },
        "the view \"" + id + "\"");
    return found;
}

std::string ConvertDialog::choosePopupItem(const std::string& id, const std::string& part)
{
    m_window.click(viewWithID(id)["frame"]);
    json chosen;
    m_program.waitUntil(
        [&] {
            json popup = viewWithID(id);
            if (!popup.value("open", false))
                return false;
            for (const json& item : popup["items"]) {
                // An item without a frame cannot be clicked, so it is passed over even if its
                // title fits.
                if (item.value("title", std::string()).find(part) != std::string::npos && item.contains("frame")) {
                    chosen = item;
                    return true;
                }
            }
            // Once the pop-up is open, its items are known, so a missing one is reported with the
            // full list.
            throw ProgramFailure("no item with \"" + part + "\" in " + popup["items"].dump());
        },
        "the pop-up \"" + id + "\" to open");
    m_window.click(chosen["frame"]);
    m_program.waitUntil([&] { return !viewWithID(id).value("open", false); }, "the pop-up to close");
    return chosen["title"];
}

void ConvertDialog::toggle(const std::string& id, bool on)
{
    auto isOn = [&] { return viewWithID(id).value("down", false); };
    // On its box: a check box takes clicks on its box and caption only.
    if (isOn() != on) {
        json frame = viewWithID(id)["frame"];
        m_window.click(frame["x"].get<double>() + 6, MainWindow::centreY(frame));
    }
    // Also runs when no click was needed.
    m_program.waitUntil([&] { return isOn() == on; }, "the check box \"" + id + "\" " + (on ? "on" : "off"));
}

void ConvertDialog::typeInto(const std::string& id, const std::string& text)
{
    m_window.click(viewWithID(id)["frame"]);
    // Selects the old text so that typing replaces it. Tab then leaves the field, and `text` must
    // be written just as the field shows it afterwards.
    m_window.key("a", { "ctrl" });
    m_program.ask({ { "command", "type" }, { "window", m_window.index() }, { "text", text } });
    m_window.key("Tab");
    m_program.waitUntil([&] { return viewWithID(id).value("text", std::string()) == text; },
        "the field \"" + id + "\" to read " + text);
}

void ConvertDialog::convertInto(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    // Given before the click, so the answer is ready when the dialog asks for a folder.
    m_program.ask({ { "command", "answerPanel" }, { "paths", { folder.string() } } });
    m_window.click(viewWithID("convert")["frame"]);
}

} // namespace e2e
