#pragma once

#include "batch/MBBatchJob.h"

namespace orvel {

class TextField;

// Renames several catalogue items at once after a name pattern with a counter tag ("<",
// 1 to 30 zeros, ">"; the zeros give the least number of digits), a counter start and an
// increment. Each file (an image sequence: its folder) is renamed inside its own folder,
// keeping its extension and taking its ".xmp" sidecar along; the items keep their URL ids,
// previews and metadata records. A name that would leave the file's folder or that is taken
// renames nothing and is listed.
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
    void buildForm();
    void showForm(bool visible);

    std::vector<View*> m_formViews;
};

} // namespace orvel
