/*
 * Builds and updates the pieces that panes have in common: a top and a bottom bar, captions, and a
 * heading with a line for each metadata group. addGroupHeadings() makes the headings hidden and
 * without a frame, and files them by group in two maps. placeGroupHeading() later gives one its
 * frame and shows it, and hideGroupHeadings() hides the whole set.
 */
#include "browser/panes/PaneViews.h"

#include "core/List.h"
#include "core/RWLockGuards.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/LineView.h"

#include <set>
#include <vector>

namespace orvel {

Control* reportingControl(Message* message)
{
    // The id is what vouches for the static_cast below, which checks nothing itself.
    if (message->id() != ControlMessage::controlActionID)
        return nullptr;
    return static_cast<ControlMessage*>(message)->control;
}

Rectangle paneFrameOf(View* zone)
{
    ReadLockHold hold(zone->viewLock());
    return zone->frame();
}

void addPaneBars(View* zone, Rectangle frame, float bottomHeight, BoxView** bottomBar)
{
    // The bars are placed in the zone's own coordinates, so only the size of the frame counts: a
    // frame from 10, 20 to 810, 620 with a bottomHeight of 40 puts the bottom bar at 0, 560 to
    // 800, 600.
    float w = frame.right - frame.left;
    float h = frame.bottom - frame.top;
    BoxView::createBoxView(zone, { 0, 0, w, 32 }, FrameRightFollowsWidth, BoxStyleBarLineBottom);
    BoxView* bottom = BoxView::createBoxView(zone, { 0, h - bottomHeight, w, h },
        FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight, BoxStyleBarLineTop);
    if (bottomBar)
        *bottomBar = bottom;
}

Caption* newPaneCaption(View* parent, Rectangle frame, const String& text, Color* color)
{
    auto* caption = new Caption;
    caption->link(parent);
    caption->setFrame(frame);
    caption->setCaption(text, orvel_LanguageAny);
    {
        WriteLockHold hold(caption->captionLock());
        caption->colorRef = color;
        caption->font = GetDefaultFont(DefaultFontLarge);
    }
    caption->refresh(false);
    return caption;
}

void removeSelectedRows(List& items, ColumnListView* list)
{
    std::set<int> rows;
    list->getMultiSelection(rows);
    // The items are collected before any is removed, because a removal moves the later rows up:
    // with rows 1 and 3 selected, removing row 1 first would leave the item wanted from row 3 at
    // row 2.
    std::vector<Object*> doomed;
    for (int row : rows)
        if (Object* item = items.objectAtPos(row))
            doomed.push_back(item);
    for (Object* item : doomed) {
        items.remove(item);
        item->release();
    }
    list->deselectAll();
}

void addGroupHeadings(View* fieldsView, std::map<int, Caption*>& captions, std::map<int, LineView*>& lines)
{
    for (int group = 0; group < 8; ++group) {
        Caption* heading = newPaneCaption(fieldsView, { }, metadataGroupName(group), &UILightColor);
        heading->setVisible(false);
        captions[group] = heading;
        LineView* line = LineView::createLineView(
            fieldsView, LineViewLongFadeDots, LineViewHorizontal, { }, &UILightColor, &UILightColorZeroAlpha);
        line->setFrameFlags(FrameRightFollowsWidth);
        line->setVisible(false);
        lines[group] = line;
    }
}

void hideGroupHeadings(std::map<int, Caption*>& captions, std::map<int, LineView*>& lines)
{
    for (auto& [group, line] : lines)
        line->setVisible(false);
    for (auto& [group, caption] : captions)
        caption->setVisible(false);
}

void placeGroupHeading(Caption* caption, LineView* line, float y, float right)
{
    caption->setFrame({ 18, y + 8, 108, y + 23 });
    caption->setVisible(true);
    line->setFrame({ 0, y + 20, right, y + 22 });
    line->setVisible(true);
}

} // namespace orvel
