#pragma once

#include "platform/linux/SystemPanel.h"

#include <deque>
#include <nlohmann/json.hpp>

namespace orvel {

// Answers the open and save panels from a queue that a test fills before the panel opens,
// so that no desktop file chooser ever shows. A panel with no answer queued is cancelled.
// Every panel shown is logged for the "panels" query. Main thread.
class ControlPanels : public SystemPanelRunner {
public:
    // Installs the runner and adds "answerPanel" ({"paths": [...]} confirms with those
    // paths, {"cancel": true} cancels) and "panels".
    static void addCommands();

    SystemPanelResult runOpenPanel(const OpenPanelOptions&) override;
    SystemPanelResult runSavePanel(const SavePanelOptions&) override;

private:
    SystemPanelResult nextAnswer(const char* kind, const String& title);

    std::deque<SystemPanelResult> m_answers;
    nlohmann::json m_shown = nlohmann::json::array();
};

} // namespace orvel
