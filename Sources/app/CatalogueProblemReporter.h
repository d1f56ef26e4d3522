#pragma once

#include "core/MessageHandler.h"
#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <vector>

namespace orvel {

class RootView;

// Shows the user what went wrong with catalogue files (a damaged file, a failed save), as the
// catalogues queue it, in a dialog of the main window each. A dialog about a damaged
// catalogue offers to let its file be replaced at the next save. Main thread.
class CatalogueProblemReporter : public ApplicationMainThreadPeriodical, public MessageHandler {
public:
    explicit CatalogueProblemReporter(RootView* window);
    ~CatalogueProblemReporter() override;

    // Shows the problems queued since the last tick.
    void mainThreadSpendTime() override;
    // A dialog's "Replace the Damaged File".
    void handle(Message*) override;

    // The dialogs shown so far, for the tests.
    int dialogsShown() const { return m_dialogsShown; }

private:
    RootView* m_window;
    int m_dialogsShown { 0 };
    // The names behind the dialogs' "Replace the Damaged File" buttons, by tag.
    std::vector<String> m_damagedCatalogues;
};

} // namespace orvel
