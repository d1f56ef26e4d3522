#pragma once

#include "platform/linux/SystemPanel.h"

#include <deque>
#include <vector>

namespace orvel::test {

// Stands in for the person at the file chooser: answers the panels in turn with the results
// it was given (cancelling once they run out), and keeps what each panel was asked to show.
class ScriptedPanels : public SystemPanelRunner {
public:
    SystemPanelResult runOpenPanel(const OpenPanelOptions& options) override
    {
        openPanels.push_back(options);
        return nextAnswer();
    }
    SystemPanelResult runSavePanel(const SavePanelOptions& options) override
    {
        savePanels.push_back(options);
        return nextAnswer();
    }
    int panelCount() const { return int(openPanels.size() + savePanels.size()); }

    std::deque<SystemPanelResult> answers;
    std::vector<OpenPanelOptions> openPanels;
    std::vector<SavePanelOptions> savePanels;

private:
    SystemPanelResult nextAnswer()
    {
        SystemPanelResult answer = answers.empty() ? SystemPanelResult {} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

} // namespace orvel::test
