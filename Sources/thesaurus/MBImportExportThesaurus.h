#pragma once

#include "core/Listener.h"
#include "core/String.h"
#include "ui/FloatingMessageView.h"

#include <string>

namespace orvel {

class Button;

// The dialog behind "Import Thesaurus..." and "Export Thesaurus...": the user picks one of the
// three text forms (and, for an import, whether to merge); the action button asks for the
// file with a system panel, whose answer comes back to the Listener part and starts the work
// on the process's thesaurus. Made once per command and kept; closing hides it, and the
// choices stay as the user left them. Main thread.
class MBImportExportThesaurus : public FloatingMessageView, public Listener {
public:
    static constexpr int actionButtonTag = -100;
    static constexpr float width = 450;
    static constexpr float height = 237;

    MBImportExportThesaurus(View* parent, bool isImport);
    ~MBImportExportThesaurus() override;

    // Hides the dialog, which stays in the tree for the next command.
    void close() override;
    // -8: the panel's answer; -2: Cancel closes, the action button asks for the file.
    void handle(Message*) override;
    // Imports from or exports to the file, then closes. A file that cannot be read or written,
    // or that is no thesaurus text, changes nothing and is reported in a message box.
    virtual void start(String path);

    // Owned by the view tree.
    Button* actionButton { nullptr };
    Button* cancelButton { nullptr };
    Button* tabButton { nullptr };
    Button* commaRootFirstButton { nullptr };
    Button* commaRootLastButton { nullptr };
    // Import dialogs only.
    Button* mergeButton { nullptr };
    bool isImport { false };

private:
    void askForFile();
    bool importFrom(const String& path, std::string& error);
    bool exportTo(const String& path, std::string& error);
    void report(const std::string& error);
};

} // namespace orvel
