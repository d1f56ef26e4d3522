#pragma once

#include "media/EditsJournalReplay.h"
#include "ui/FloatingMessageView.h"

#include <vector>

namespace orvel {

class MessageHandler;

// The warning of a start after a run that did not quit: its lines one under the other, the
// buttons in the bar below the last of them, the panel as tall as they need. Made with `new`
// and linked by the caller. Main thread.
class RecoveryWarning : public FloatingMessageView {
public:
    static constexpr float lineHeight = 16;

    // With sendHandler, a button tagged sendTag offers to send the crash log beside the one
    // that closes the warning.
    RecoveryWarning(const std::vector<String>& lines, MessageHandler* sendHandler, int sendTag);

    // The warning's lines in the UI language: the run that did not quit, the state recovered,
    // and what came back from the edits journal when anything did.
    static std::vector<String> linesAfter(const EditsJournalReplay::Outcome& cameBack);
};

} // namespace orvel
