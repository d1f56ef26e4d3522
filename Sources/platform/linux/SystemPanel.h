#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// What an open panel lets the user choose. No file types: every file may be chosen.
struct OpenPanelOptions {
    String title;
    String prompt;
    std::vector<String> fileTypes;
    bool canChooseFiles { false };
    bool canChooseDirectories { false };
    bool allowsMultipleSelection { false };
    bool resolvesAliases { false };
};

struct SavePanelOptions {
    String title;
    String prompt;
    // Extensions without the dot; a chosen name lacking all of them gets the first.
    std::vector<String> fileTypes;
    bool canSelectHiddenExtension { false };
    bool canCreateDirectories { false };
};

// How a modal panel ended: 1 confirmed, 0 cancelled, as the system panels answer.
struct SystemPanelResult {
    static constexpr int confirmed = 1;
    static constexpr int cancelled = 0;

    int result { cancelled };
    // In the panel's order.
    std::vector<String> paths;
};

// Runs the platform's modal file panels, on the main thread. The file chooser of the desktop
// is the one used unless another is installed, so that the requests can be driven without a
// person at the screen.
class SystemPanelRunner {
public:
    virtual ~SystemPanelRunner() = default;
    virtual SystemPanelResult runOpenPanel(const OpenPanelOptions&) = 0;
    virtual SystemPanelResult runSavePanel(const SavePanelOptions&) = 0;

    static SystemPanelRunner& current();
    // Null restores the desktop's file chooser. The caller keeps ownership.
    static void install(SystemPanelRunner*);
};

} // namespace orvel
