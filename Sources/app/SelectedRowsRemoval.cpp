#include "app/SelectedRowsRemoval.h"

#include "core/List.h"
#include "core/Lock.h"
#include "ui/ColumnListView.h"

#include <mutex>
#include <set>

namespace orvel {

void removeSelectedRows(ColumnListView* view, List& rows, Lock& sourceLock)
{
    std::set<int> selection;
    view->getMultiSelection(selection);
    std::lock_guard<Lock> hold(sourceLock);
    // From the last row back, so that the indices still to go keep their rows.
    for (auto index = selection.rbegin(); index != selection.rend(); ++index) {
        if (*index >= 0 && *index < rows.length())
            rows.remove(*index);
    }
}

} // namespace orvel
