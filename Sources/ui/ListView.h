#pragma once

#include "ui/ColumnListView.h"

namespace orvel {

// A column list whose objects all stay in one column: it grows downwards and scrolls
// vertically. Everything else is the column list's.
class ListView : public ColumnListView {
public:
    ListView() = default;

    // Places list, or a new ListView when it is null, in a new ScrollView linked into parent.
    static ListView* createListView(View* parent, ColumnListSource* source, int rowHeight, int columnWidth,
        Rectangle frame, int frameFlags, bool zoneSelection, ScrollbarSkin skin, ListView* list);

    int nRows(TableView*) override;
    bool superScrollViewCanShowVScroller() override;
};

} // namespace orvel
