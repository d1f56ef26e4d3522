/*
 * Puts a queue in place of the system's panels: "answerPanel" appends a result, and each panel run
 * takes the oldest one and logs itself.
 */
#include "platform/linux/control/ControlPanels.h"

#include "platform/linux/control/ControlCommands.h"

namespace orvel {

void ControlPanels::addCommands()
{
    // Lives as long as the process, as the channel does.
    static auto* panels = new ControlPanels;
    SystemPanelRunner::install(panels);
    ControlCommands::add("answerPanel", [](const nlohmann::json& request) {
        SystemPanelResult answer;
        if (!controlField<bool>(request, "cancel", false)) {
            answer.result = SystemPanelResult::confirmed;
            // The paths are required unless "cancel" is true. A missing or mistyped field throws
            // before the push below, so a bad request queues nothing.
            for (const std::string& path : controlField<std::vector<std::string>>(request, "paths"))
                answer.paths.emplace_back(path.c_str());
        }
        panels->m_answers.push_back(answer);
        return nlohmann::json(panels->m_answers.size());
    });
    // For a scenario that drives the desktop's own chooser with the display's keyboard.
    ControlCommands::add("desktopPanels", [](const nlohmann::json&) {
        // Only the runner changes: queued answers and the log stay, and "panels" still reports
        // them.
        SystemPanelRunner::install(nullptr);
        return nlohmann::json(true);
    });
    ControlCommands::add("panels", [](const nlohmann::json&) {
        return nlohmann::json { { "shown", panels->m_shown }, { "queued", panels->m_answers.size() } };
    });
}

SystemPanelResult ControlPanels::nextAnswer(const char* kind, const String& title)
{
    // When the queue is empty, this default-constructed result is what the panel returns, and its
    // log entry has "answered" false.
    SystemPanelResult answer;
    bool answered = !m_answers.empty();
    if (answered) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_shown.push_back({ { "kind", kind }, { "title", title.asCString() }, { "answered", answered } });
    return answer;
}

SystemPanelResult ControlPanels::runOpenPanel(const OpenPanelOptions& options)
{
    return nextAnswer("open", options.title);
}

SystemPanelResult ControlPanels::runSavePanel(const SavePanelOptions& options)
{
    return nextAnswer("save", options.title);
}

} // namespace orvel
