#pragma once

#include "ui/FloatingView.h"

namespace orvel {

class MBThesaurus;
class MBThesaurusTreeView;

// The thesaurus window: a floating panel of the main window showing the whole thesaurus in a
// tree view that edits (rename, remove, copy, cut, paste, with undo). Made once at start-up,
// hidden; closing only hides it. Main thread.
class MBThesaurusFloatingView : public FloatingView {
public:
    static constexpr int addButtonTag = 2000;

    MBThesaurusFloatingView(View* parent, MBThesaurus* thesaurus);
    ~MBThesaurusFloatingView() override;

    // The "Add" button's clicks stop here; the rest is the panel's.
    void handle(Message*) override;

    // Not counted.
    MBThesaurus* thesaurus { nullptr };
    // Owned by the view tree.
    MBThesaurusTreeView* treeView { nullptr };
};

} // namespace orvel
