#pragma once

#include "ui/FloatingMessageView.h"

#include <vector>

namespace orvel {

class MBPreviewController;
class MediaBrowserFile;

// The two dialogs of the grid's "Move To Trash": the question, with the number of files,
// before anything moves; and the list of the files that could not be moved. Shown when made,
// in parent. Main thread.
class MBMoveToTrashDialog : public FloatingMessageView {
public:
    static constexpr int trashTag = 1001;
    static constexpr int cancelTag = 1002;
    static constexpr int okTag = 1003;
    // The report names at most this many paths, then how many more there are.
    static constexpr int listedFailures = 8;

    // The question. The items are retained until the dialog goes; Move To Trash hands them to
    // the grid's `moveItemsToTrash`.
    MBMoveToTrashDialog(View* parent, MBPreviewController* grid, const std::vector<MediaBrowserFile*>& items);
    // The report of the paths that stayed.
    MBMoveToTrashDialog(View* parent, const std::vector<String>& failures);
    ~MBMoveToTrashDialog() override;

    void handle(Message*) override;
    // The grid is going: the question then only closes.
    void forgetGrid() { m_grid = nullptr; }

    static String questionText(size_t count);
    static String failureText(size_t count);

private:
    void trashAndClose();

    MBPreviewController* m_grid { nullptr };
    // Retained.
    std::vector<MediaBrowserFile*> m_items;
};

} // namespace orvel
