#pragma once

#include "core/String.h"
#include "core/Rectangle.h"

#include <map>

namespace orvel {

class BoxView;
class ColumnListView;
class Control;
class List;
class Message;
class LineView;
class Caption;
class View;
struct Color;

// The views every pane builds alike.

// The control that reports, for a control message; null for any other message.
Control* reportingControl(Message* message);

// The zone's frame, read under its lock.
Rectangle paneFrameOf(View* zone);
// The bar along the top of a pane and the one along its bottom, `bottomHeight` high.
void addPaneBars(View* zone, Rectangle frame, float bottomHeight, BoxView** bottomBar = nullptr);
// A fixed caption in the panes' font and the palette colour, linked into parent.
Caption* newPaneCaption(View* parent, Rectangle frame, const String& text, Color* color);

// Takes the rows selected in the list view out of the list that feeds it and clears the
// selection.
void removeSelectedRows(List& items, ColumnListView* list);

// The heading caption and line of each metadata group 0 to 7, made hidden into `fieldsView`.
void addGroupHeadings(View* fieldsView, std::map<int, Caption*>& captions, std::map<int, LineView*>& lines);
void hideGroupHeadings(std::map<int, Caption*>& captions, std::map<int, LineView*>& lines);
// Shows group g's heading at the row top y, its line reaching to `right`.
void placeGroupHeading(Caption* caption, LineView* line, float y, float right);

} // namespace orvel
