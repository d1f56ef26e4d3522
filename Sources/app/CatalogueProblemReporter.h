#pragma once

#include "core/MessageHandler.h"
#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <set>
#include <string>
#include <vector>

namespace orvel {

class RootView;

// Shows the user what went wrong with catalogue files (a damaged file, a failed save), as the
// catalogues queue it, in a dialog of the main window each. A dialog about a damaged
// catalogue offers to let its file be replaced at the next save. The metadata store's
// problems (files it cannot write or does not use, so that changes stay in memory) show the
// same way, each once while it lasts. Main thread.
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
    void showDialog(const String& title, const String& text, const String& damagedCatalogue);
    void showNewStoreProblems();

    RootView* m_window;
    // The store's problems shown and still there; when they were last asked for.
    std::set<std::string> m_storeProblems;
    double m_storeCheckedAt { -1 };
    int m_dialogsShown { 0 };
    // The names behind the dialogs' "Replace the Damaged File" buttons, by tag.
    std::vector<String> m_damagedCatalogues;
};

} // namespace orvel
