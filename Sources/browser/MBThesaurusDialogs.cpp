/*
 * Makes the import and export dialogs on demand and keeps a reference to each until destruction. A
 * menu command selects one of the two pointers, fills it when null and raises its dialog.
 */
#include "browser/MBThesaurusDialogs.h"

#include "thesaurus/MBImportExportThesaurus.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

void showInFront(View* dialog)
{
    if (!dialog->isVisible()) {
        WriteLockHold hold(View::structLock());
        dialog->setVisible(true);
        dialog->refresh(true);
    }
    dialog->moveToFront();
}

} // namespace

MBThesaurusDialogs::~MBThesaurusDialogs()
{
    for (MBImportExportThesaurus* dialog : { importDialog, exportDialog }) {
        if (!dialog)
            continue;
        // Unlinked first, while the reference held here is still valid.
        dialog->unlink();
        dialog->release();
    }
}

bool MBThesaurusDialogs::handleMenuMessage(int id, RootView* root)
{
    if (id != importCommand && id != exportCommand)
        return false;
    if (!root)
        return true;
    // A reference to the member, so a new dialog is kept there.
    MBImportExportThesaurus*& dialog = id == importCommand ? importDialog : exportDialog;
    if (!dialog) {
        dialog = new MBImportExportThesaurus(root, id == importCommand);
        dialog->retain();
    }
    showInFront(dialog);
    return true;
}

} // namespace orvel
