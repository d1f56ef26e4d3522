#include "batch/BatchDialogSupport.h"

#include "platform/linux/Language.h"
#include "ui/View.h"

namespace orvel {

String localized(const char* english, const char* french, const char* german)
{
    switch (defaultLanguage()) {
    case orvel_French:
        return String(french);
    case orvel_German:
        return String(german);
    default:
        return String(english);
    }
}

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
