/*
 * Builds a one-column list inside a new ScrollView and reports the source's objects as its rows.
 * createListView links the scroller to the parent and the list to the scroller, then sizes the
 * list from the scroller's frame and calibrates the list before the scroller.
 */
#include "ui/ListView.h"

#include "ui/ScrollView.h"
#include "ui/TableLocalLockHold.h"

namespace orvel {

ListView* ListView::createListView(View* parent, ColumnListSource* listSource, int rowHeight, int columnWidth,
    Rectangle frame, int frameFlags, bool zoneSelection, ScrollbarSkin skin, ListView* list)
{
    auto* scroll = new ScrollView;
    scroll->link(parent);
    scroll->scrollbarSkin = skin;
    scroll->setFrame(frame);
    scroll->setFrameFlags(frameFlags);
    scroll->setCenterVertically(true);
    scroll->zoneSelectionEnabled = zoneSelection;
    if (!list)
        list = new ListView;
    list->link(scroll);
    list->defaultColumnWidth = columnWidth;
    list->setColumnListSource(listSource);
    Rectangle f = scroll->frame();
    // A scroller frame 200 wide and 100 high gives { 1, 1, 201, 101 }: the same size, offset by 1.
    list->setFrame({ 1, 1, f.right - f.left + 1, f.bottom - f.top + 1 });
    list->setRowsHeight(rowHeight);
    list->setFrameFlags(FrameBottomFollowsHeight);
    list->calibrate();
    scroll->calibrate();
    return list;
}

// No limit from the visible height: every object is a row of the one column.
int ListView::nRows(TableView* table)
{
    TableLocalReadHold hold(*this);
    ColumnListSource* data = listSource;
    if (!data)
        return 0;
    SourceLockHold<ColumnListSource> dataHold(data);
    // For another table the count comes straight from the source, under the source's lock.
    return table == this ? nObjects() : data->nObjects(nullptr);
}

bool ListView::superScrollViewCanShowVScroller()
{
    return true;
}

} // namespace orvel
