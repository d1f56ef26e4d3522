#pragma once

#include "core/String.h"
#include "ui/ColumnListSource.h"
#include "ui/FloatingMessageView.h"

#include <vector>

namespace orvel {

class ListView;
class MediaBrowser;

// Lists the files whose load did not finish in the previous run and lets the user retry
// them, ignore the selected ones for good, or reveal them.
class QFImportErrorController : public FloatingMessageView, public ColumnListSource {
public:
    enum ButtonTag { RetryButton = 0, IgnoreButton = 1, RevealButton = 2 };

    QFImportErrorController(MediaBrowser* browser, Rectangle frame);
    ~QFImportErrorController() override;

    void handle(Message* message) override;
    // It asks with three answers of equal weight, none of them a default or a cancel.
    bool holdsWindowKeys() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;

    // The row text of one failed file: its name, then the whole path in parentheses.
    static String rowText(const String& path);

    // Read-only after construction.
    std::vector<String> failedFiles;
    // Owned by the view tree.
    ListView* fileList { nullptr };
    MediaBrowser* browser;

private:
    std::vector<String> selectedFiles();
    void finish(std::vector<String> ignored, bool ignoreFiles);
};

} // namespace orvel
