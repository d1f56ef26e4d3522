/*
 * Changes the dialog's parent only when it differs from `root`; showing it again there just raises
 * and recentres it.
 */
#include "batch/BatchDialogSupport.h"

#include "ui/View.h"

namespace orvel {

void showDialogIn(View* dialog, View* root)
{
    if (dialog->superView() != root) {
        dialog->unlink();
        dialog->link(root);
    }
    dialog->moveToFront();
    dialog->center();
    dialog->setVisible(true);
}

} // namespace orvel
