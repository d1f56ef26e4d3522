#pragma once

namespace orvel {

class MBImportExportThesaurus;
class RootView;

// The browser's "Import Thesaurus..." (-113) and "Export Thesaurus..." (-114): each dialog is
// made in the working area's root view the first time its command comes, kept, and shown and
// brought to the front every time. Main thread.
class MBThesaurusDialogs {
public:
    static constexpr int importCommand = -113;
    static constexpr int exportCommand = -114;

    MBThesaurusDialogs() = default;
    ~MBThesaurusDialogs();
    MBThesaurusDialogs(const MBThesaurusDialogs&) = delete;
    MBThesaurusDialogs& operator=(const MBThesaurusDialogs&) = delete;

    // True when the id is one of the two commands; nothing is shown without a root view.
    bool handleMenuMessage(int id, RootView* root);

    // Retained; null until first shown.
    MBImportExportThesaurus* importDialog { nullptr };
    MBImportExportThesaurus* exportDialog { nullptr };
};

} // namespace orvel
