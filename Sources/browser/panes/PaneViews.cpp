#include "browser/panes/PaneViews.h"

#include "render/DefaultFont.h"
#include "ui/BoxView.h"
#include "ui/Caption.h"
#include "ui/FrameFlags.h"
#include "ui/RWLockGuards.h"

namespace orvel {

Rectangle paneFrameOf(View* zone)
{
    ReadLockHold hold(zone->viewLock());
    return zone->frame();
}

void addPaneBars(View* zone, Rectangle frame, float bottomHeight, BoxView** bottomBar)
{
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

} // namespace orvel
