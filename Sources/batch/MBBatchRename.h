#pragma once

#include "batch/MBBatchJob.h"

namespace orvel {

class TextField;

// Renames several catalogue items at once after a name pattern with a counter tag ("<",
// 1 to 30 zeros, ">"; the zeros give the least number of digits), a counter start and an
// increment. Each file (an image sequence: its folder) is renamed inside its own folder,
// keeping its extension and taking its ".xmp" sidecar along; the items keep their URL ids,
// previews and metadata records. A name that is not one name of its folder, or a target that
// would be taken at its turn, is refused in the form, which stays open with the reason, before
// anything is renamed; a move that fails all the same is listed at the end.
class MBBatchRename : public MBBatchJob {
public:
    MBBatchRename(View* parent, MediaBrowserLibrary* library, List& items);
    ~MBBatchRename() override;

    void handle(Message*) override;
    // Checks the increment, turns the form into the progress view and starts the worker.
    virtual void startRename();

    // The counter tag of a pattern: the first of "<0>" to "<" + 30 zeros + ">" found in it;
    // empty when the pattern holds "<>" or none of them.
    static String counterTagOf(const String& pattern);
    // The counter in decimal with at least `width` digits, zeros in front (after a sign).
    static String counterText(long long counter, int width);

    static const BatchJobLook look;

    TextField* newNameField { nullptr };
    TextField* counterStartField { nullptr };
    TextField* incrementField { nullptr };
    Button* renameButton { nullptr };

protected:
    void runBody(std::vector<String>& failures) override;

private:
    struct RenameEntry {
        String catalogPath;
        String oldPath;
        // The new name with the extension; the new path is empty when it is no plain name.
        String name;
        String newPath;
        String volume;
        bool isSequence { false };
    };

    void buildForm();
    void showForm(bool visible);
    // Why the names the form would give are refused (the first bad name, or the first target
    // taken at its turn); empty when the job may start.
    String refusalOfNames();
    // One entry per distinct item, in the items' order, named after the pattern.
    std::vector<RenameEntry> collectEntries(
        const String& pattern, const String& tag, long long counter, long long increment);
    // The entries in the order they are renamed: volume by volume, and with a rising counter
    // from the last entry to the first.
    static std::vector<RenameEntry*> moveOrder(std::vector<RenameEntry>& entries, long long increment);

    std::vector<View*> m_formViews;
};

} // namespace orvel
