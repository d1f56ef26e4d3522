#pragma once

#include "browser/MBBatchJobStarter.h"

namespace orvel {

// The batch jobs of this layer behind the browser's starter. `install` once at start-up,
// before the browser window is built.
class MBBatchJobLauncher : public MBBatchJobStarter {
public:
    // Every job needs a parent to own its window: without one nothing starts. The converter
    // has no dialog yet to choose its actions, so Convert starts nothing either.
    void start(MBBatchJobKind kind, View* parent, MediaBrowserLibrary* catalogue, List& items) override;
    void renameFile(RootView* root, MediaBrowserLibrary* catalogue, const String& path) override;
    void showFileReport(View* parent, const String& title, const String& message, const std::vector<String>& paths,
        const std::vector<String>& notes) override;

    static void install();
};

} // namespace orvel
