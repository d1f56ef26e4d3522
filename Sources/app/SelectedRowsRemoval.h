#pragma once

namespace orvel {

class ColumnListView;
class List;
class Lock;

// Removes the list view's selected rows from the list that feeds it, under the source lock,
// leaving the caller to store the list and clear the selection. Rows go by index, so that one
// object listed twice loses only the selected row.
void removeSelectedRows(ColumnListView* view, List& rows, Lock& sourceLock);

} // namespace orvel
