#pragma once

#include "core/Broadcaster.h"
#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <vector>

namespace orvel {

class Listener;

// Which panel a request shows: 0 a folder, 1 files and folders (several), 2 a save panel,
// 3 one file. Any other value shows nothing.
using SysDialogBoxType = int;
constexpr SysDialogBoxType SysDialogBoxChooseFolder = 0;
constexpr SysDialogBoxType SysDialogBoxOpenSeveral = 1;
constexpr SysDialogBoxType SysDialogBoxSave = 2;
constexpr SysDialogBoxType SysDialogBoxOpenFile = 3;

// Asks the user for files or a folder without blocking the caller: the caller creates the
// request and forgets it. At the next main tick the request runs its panel modally, hands the
// answer (a SysDialogBoxMessage) to its listener on the main thread, and releases itself.
// Any thread may create one; the caller keeps no reference and must not release it.
class SysDialogBox : public Broadcaster, public ApplicationMainThreadPeriodical {
public:
    SysDialogBox(SysDialogBoxType type, Listener* listener, String title, String prompt, String identifier,
        std::vector<String> fileTypes);
    ~SysDialogBox() override;

    void mainThreadSpendTime() override;
    void willBeDeleted() override;

private:
    void runPanelAndAnswer();

    SysDialogBoxType m_type;
    String m_title;
    String m_prompt;
    String m_identifier;
    std::vector<String> m_fileTypes;
};

} // namespace orvel
