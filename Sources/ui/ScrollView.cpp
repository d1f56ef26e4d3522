/*
 * Keeps one content view, two scrollbars and the corner and border boxes in line with each other.
 * The bars are the source of the scroll position: the wheel, scrollTo, the rubber band and drag
 * auto-scroll all change a bar's value, the change comes back through handle, and calibrate then
 * moves the content's frame to match. Frame changes of the view or its sub-views lead to calibrate
 * as well. Rubber band and drag auto-scroll share one main-thread periodical and lastTickTime, and
 * the band takes precedence while it is active.
 */
#include "ui/ScrollView.h"

#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/ControlMessage.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

float width(const Rectangle& r)
{
    return r.right - r.left;
}

float height(const Rectangle& r)
{
    return r.bottom - r.top;
}

// A horizontal bar keeps to the bottom edge and follows the width; a vertical one keeps to
// the right edge and follows the height.
constexpr int horizontalBarFlags = FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight;
constexpr int verticalBarFlags = FrameLeftFollowsWidth | FrameRightFollowsWidth | FrameBottomFollowsHeight;

} // namespace

ScrollView::ScrollView()
    : cornerColor(&UIDarkColor)
{
}

ScrollView::~ScrollView()
{
    // The view can go away in the middle of a selection or a drag, while leftMouseDown or
    // enterDragAutoScroll still has it registered.
    ApplicationService::unregisterMainThreadPeriodical(this, true);
    // A bar somebody still holds must not report to a scroll view that is gone.
    for (Scrollbar* bar : { hScroller, vScroller }) {
        if (!bar)
            continue;
        // The handler is a bare pointer that makeBar sets under this same lock.
        WriteLockHold hold(bar->controlLock());
        bar->messageHandler = nullptr;
    }
}

// The pointer carries no reference and the lock ends with the call. Callers that already hold
// structLock(), such as calibrate, can use it as it is; retainedContent is for work done without
// the lock.
View* ScrollView::contentView() const
{
    ReadLockHold structHold(structLock());
    for (View* sub : subViews()) {
        // The boxes the framed look adds may come before content linked later.
        if (sub != hScroller && sub != vScroller && sub != cornerView && sub != borderView)
            return sub;
    }
    return nullptr;
}

View* ScrollView::retainedContent() const
{
    // Held across both the lookup and the retain, so that the content cannot be unlinked and freed
    // between them. The caller releases a non-null result.
    ReadLockHold structHold(structLock());
    View* content = contentView();
    if (content)
        content->retain();
    return content;
}

void ScrollView::calibrate()
{
    // The frame lock comes before the structure lock, in the same order as in mainThreadSpendTime.
    // Calls nest while both are held, so the locks have to admit their holder again.
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    // Setting a frame below comes back through notifySubviewFrameChanged. One nested pass may
    // react to it; a third would only go round in circles. The counter is a plain int because the
    // write lock guards it.
    if (calibrateDepth >= 2)
        return;
    ++calibrateDepth;
    if (View* content = contentView()) {
        Rectangle original = content->frame();
        // The steps below edit a copy, and the content gets one setFrame at the end, only if
        // something changed. An unconditional call would notify again on each pass.
        Rectangle contentFrame = original;
        Layout layout = decideBars(content, contentFrame);
        calibrateHorizontal(layout, contentFrame);
        calibrateVertical(layout, contentFrame);
        // Placed after both axes are settled, because it reads the visibility that the two steps
        // before it have just set.
        placeBars(layout);
        centreContent(layout, contentFrame);
        if (!(contentFrame == original))
            content->setFrame(contentFrame);
    }
    calibrateBorder();
    --calibrateDepth;
}

// Only computes and changes nothing. The visible size is the view's own size less barWidth for
// each bar that crosses that axis.
ScrollView::Layout ScrollView::decideBars(View* content, Rectangle contentFrame) const
{
    Rectangle own = frame();
    float cw = width(contentFrame);
    float ch = height(contentFrame);
    Layout layout;
    layout.width = width(own);
    layout.height = height(own);
    layout.visibleWidth = layout.width;
    layout.visibleHeight = layout.height;

    // Content under 18 wide gets no bar, and neither does fitted content, which takes the visible
    // width and so has nothing to scroll. The view and the content must both allow the bar.
    bool hPossible = cw >= barWidth && hScrollerAllowed && content->superScrollViewCanShowHScroller()
        && !fitContentWidth;
    bool vPossible = ch >= barWidth && vScrollerAllowed && content->superScrollViewCanShowVScroller()
        && !fitContentHeight;
    layout.wantH = hPossible && layout.width < cw;
    layout.wantV = vPossible && layout.height < ch;

    // One bar narrows the visible area, which may then call for the other.
    if (layout.wantH && layout.wantV) {
        layout.visibleWidth = layout.width - barWidth;
        layout.visibleHeight = layout.height - barWidth;
    } else if (layout.wantV) {
        layout.visibleWidth = layout.width - barWidth;
        // In a 100 by 100 view, content of 90 by 300 first wants only the vertical bar. That
        // leaves 82 of the width, less than 90, so the horizontal bar is wanted too and the
        // visible height also drops to 82.
        if (layout.visibleWidth < cw && hPossible) {
            layout.wantH = true;
            layout.visibleHeight = layout.height - barWidth;
        }
    } else if (layout.wantH) {
        layout.visibleHeight = layout.height - barWidth;
        if (layout.visibleHeight < ch && vPossible) {
            layout.wantV = true;
            layout.visibleWidth = layout.width - barWidth;
        }
    }
    return layout;
}

Scrollbar* ScrollView::makeBar(int orientation, int flags)
{
    auto* bar = new Scrollbar;
    bar->skin = scrollbarSkin;
    bar->orientation = orientation;
    {
        WriteLockHold hold(bar->controlLock());
        bar->messageHandler = this;
    }
    // The flags let the bar follow the view's edges on a resize; link then hands it to the tree,
    // which owns it from here on.
    bar->setFrameFlags(flags);
    bar->link(this);
    return bar;
}

// A bar that is no longer needed is kept for later use. Size 1 and value 0 mean that everything is
// visible from the start, so scrollCoords yields 0 for this axis.
void ScrollView::hideBar(Scrollbar* bar)
{
    bar->setVisible(false);
    bar->setSize(1.0);
    bar->setDoubleValue(0, 0, false);
}

// Turns the bar's value into the content's left edge, or settles the content without a bar. Only
// the passed rectangle changes; calibrate applies it.
void ScrollView::calibrateHorizontal(const Layout& layout, Rectangle& content)
{
    float cw = width(content);
    // wantH implies a width of at least barWidth, so the divisions by cw below cannot meet a zero.
    if (layout.wantH && !isEmptyRect(content)) {
        if (!hScroller)
            hScroller = makeBar(0, horizontalBarFlags);
        else if (!hScroller->isVisible())
            hScroller->setVisible(true);
        // Chosen on each pass, since the other bar may have come or gone since the last one.
        if (framedLook == 1)
            hScroller->skin = layout.wantV ? ScrollbarSkinFramedCorner : ScrollbarSkinFramed;
        hScroller->setSize(double(layout.visibleWidth) / cw);
        double value = hScroller->doubleValue(0);
        if (double(content.left) / cw != -value) {
            // With content 400 wide and a value of 0.5 the left edge goes to -200 and the right
            // edge to 200.
            content.left = float(-value * cw);
            content.right = content.left + cw;
            // Scrolled to the end of content that the view has outgrown.
            if (content.right < layout.visibleWidth) {
                // Say content 400 wide was scrolled to 0.75 and the visible width grows from 100
                // to 200. The value gives left -300 and right 100, which would leave a gap of 100,
                // so the content moves to left -200 and right 200.
                content.right = layout.visibleWidth;
                content.left = content.right - cw;
            }
        }
        return;
    }
    if (hScroller)
        hideBar(hScroller);
    float visible = isShown(vScroller) ? layout.width - barWidth : layout.width;
    if (fitContentWidth && cw != visible) {
        content.left = 0;
        content.right = visible;
    } else if (content.left < 0) {
        // A negative left is what scrolling left behind, and without a bar the user could not get
        // back. A positive left stays, because that is where centring puts small content.
        content.left = 0;
        content.right = cw;
    }
}

// The same steps as calibrateHorizontal, for the top edge and the height.
void ScrollView::calibrateVertical(const Layout& layout, Rectangle& content)
{
    float ch = height(content);
    if (layout.wantV && !isEmptyRect(content)) {
        if (!vScroller)
            vScroller = makeBar(1, verticalBarFlags);
        else if (!vScroller->isVisible())
            vScroller->setVisible(true);
        if (framedLook == 1)
            vScroller->skin = layout.wantH ? ScrollbarSkinFramedCorner : ScrollbarSkinFramed;
        vScroller->setSize(double(layout.visibleHeight) / ch);
        double value = vScroller->doubleValue(0);
        if (double(content.top) / ch != -value) {
            content.top = float(-value * ch);
            content.bottom = content.top + ch;
            if (content.bottom < layout.visibleHeight) {
                content.bottom = layout.visibleHeight;
                content.top = content.bottom - ch;
            }
        }
        return;
    }
    if (vScroller)
        hideBar(vScroller);
    // calibrateHorizontal has already run in this pass, so the horizontal bar's visibility is up
    // to date here.
    float visible = isShown(hScroller) ? layout.height - barWidth : layout.height;
    if (fitContentHeight && ch != visible) {
        content.top = 0;
        content.bottom = visible;
    } else if (content.top < 0) {
        content.top = 0;
        content.bottom = ch;
    }
}

void ScrollView::placeBars(const Layout& layout)
{
    float w = layout.width;
    float h = layout.height;
    bool both = isShown(hScroller) && isShown(vScroller);
    // In a 200 by 150 view with both bars shown, the horizontal one gets (0, 132, 182, 150) and
    // the vertical one (182, 0, 200, 132). The square left over, (182, 132, 200, 150), goes to the
    // corner box.
    Rectangle hFrame { 0, h - barWidth, both ? w - barWidth : w, h };
    Rectangle vFrame { w - barWidth, 0, w, both ? h - barWidth : h };

    if (both) {
        if (!cornerView) {
            cornerView = new BoxView;
            cornerView->setStyle(BoxStyleFilled);
            cornerView->link(this);
        }
        {
            // Colour and corner styles are written on each pass with both bars, so a later change
            // of cornerColor reaches a box that already exists.
            WriteLockHold hold(cornerView->boxLock());
            cornerView->colorRefs[0] = cornerColor;
            for (int corner = 0; corner < 4; ++corner)
                cornerView->cornerStyles[corner] = CornerSquare;
            if (framedLook == 1)
                cornerView->cornerStyles[2] = CornerHard;
        }
        float inset = framedLook == 1 ? 1 : 0;
        cornerView->setFrame({ w - barWidth, h - barWidth, w - inset, h - inset });
        if (!cornerView->isVisible())
            cornerView->setVisible(true);
    } else if (cornerView && cornerView->isVisible()) {
        cornerView->setVisible(false);
    }

    // The framed look keeps the bars inside its one-pixel outline.
    if (framedLook == 1) {
        // A lone horizontal bar in a 200 by 150 view goes from (0, 132, 200, 150) to (1, 131, 199,
        // 149). With both bars shown, the end next to the corner box is not shortened.
        hFrame = { 1, hFrame.top - 1, hFrame.right - (both ? 0 : 1), hFrame.bottom - 1 };
        vFrame = { vFrame.left - 1, 1, vFrame.right - 1, vFrame.bottom - (both ? 0 : 1) };
    }
    // Hidden bars are placed too. In a view smaller than the bars a frame can come out empty, and
    // the bar then keeps its old one.
    if (hScroller && !isEmptyRect(hFrame))
        hScroller->setFrame(hFrame);
    if (vScroller && !isEmptyRect(vFrame))
        vScroller->setFrame(vFrame);
}

void ScrollView::centreContent(const Layout& layout, Rectangle& content) const
{
    if (centerHorizontally) {
        float w = width(content);
        // Applies to content smaller than the visible area, and to larger content that starts
        // right of the edge and runs past the far side; the latter ends up at 0 through the max
        // below.
        if (w < layout.visibleWidth || (content.left > 0 && content.right > layout.visibleWidth)) {
            // Content 51 wide in a visible 200 gives 74.5, cut to 74, so that the content sits on
            // whole pixels.
            float x = std::max(std::trunc(layout.visibleWidth * 0.5f - w * 0.5f), 0.0f);
            if (x != std::trunc(content.left)) {
                content.left = x;
                content.right = x + std::trunc(w);
            }
        }
    }
    if (centerVertically) {
        float h = height(content);
        if (h < layout.visibleHeight || (content.top > 0 && content.bottom > layout.visibleHeight)) {
            float y = std::max(std::trunc(layout.visibleHeight * 0.5f - h * 0.5f), 0.0f);
            if (y != std::trunc(content.top)) {
                content.top = y;
                content.bottom = y + std::trunc(h);
            }
        }
    }
}

void ScrollView::calibrateBorder()
{
    if (framedLook != 1)
        return;
    if (!borderView) {
        borderView = new BoxView;
        borderView->setStyle(BoxStyleOutlined);
        {
            WriteLockHold hold(borderView->boxLock());
            borderView->colorRefs[0] = &UILightColor;
            for (BoxCornerStyle& corner : borderView->cornerStyles)
                corner = CornerHard;
        }
        // The member is set before linking, so contentView already skips the box if linking calls
        // back.
        borderView->link(this);
    }
    Rectangle own = frame();
    borderView->setFrame({ 0, 0, width(own) + 1, height(own) + 1 });
}

// More than a read: it may create bars and move the content, since it calibrates. The result comes
// from the bars, not from the content's frame; a value of 0.25 on content 400 wide gives x = -100.
void ScrollView::scrollCoords(float& x, float& y)
{
    if (!hScroller || !vScroller)
        calibrate();
    x = 0;
    y = 0;
    if (View* content = retainedContent()) {
        Rectangle c = content->frame();
        // Content that fits may have no bar even after calibrate; that axis stays 0.
        if (hScroller)
            x = float(-hScroller->doubleValue(0) * width(c));
        if (vScroller)
            y = float(-vScroller->doubleValue(0) * height(c));
        content->release();
    }
    calibrate();
}

// The inverse of scrollCoords: x = -100 on content 400 wide sets the value to 0.25. An axis
// without a bar is ignored, and a value set on a bar that is not wanted is put back to 0 by the
// closing calibrate.
void ScrollView::scrollTo(float x, float y)
{
    View* content = retainedContent();
    if (!content)
        return;
    if (!hScroller || !vScroller)
        calibrate();
    Rectangle c = content->frame();
    content->release();
    if (hScroller && width(c) != 0)
        hScroller->setDoubleValue(-double(x) / width(c), 0, true);
    if (vScroller && height(c) != 0)
        vScroller->setDoubleValue(-double(y) / height(c), 0, true);
    calibrate();
}

bool ScrollView::notifySubviewShouldScrollTo(float x, float y)
{
    scrollTo(x, y);
    return true;
}

void ScrollView::setCenterHorizontally(bool on)
{
    centerHorizontally = on;
    // calibrate only corrects a negative left, so content that was centred would stay where it is
    // unless it is moved back here.
    if (!on) {
        if (View* content = retainedContent()) {
            Rectangle c = content->frame();
            content->setFrame({ 0, c.top, width(c), c.bottom });
            content->release();
        }
    }
    refresh(false);
}

void ScrollView::setCenterVertically(bool on)
{
    centerVertically = on;
    if (!on) {
        if (View* content = retainedContent()) {
            Rectangle c = content->frame();
            content->setFrame({ c.left, 0, c.right, height(c) });
            content->release();
        }
    }
    refresh(false);
}

void ScrollView::handle(Message* message)
{
    auto* report = dynamic_cast<ControlMessage*>(message);
    if (!report)
        return;
    // The null check matters because a bar not made yet is null too, and a report without a
    // control would match it.
    if (report->control && (report->control == hScroller || report->control == vScroller))
        calibrate();
}

float ScrollView::widthWithoutScroller()
{
    float w = width(frame());
    return isShown(vScroller) ? w - barWidth : w;
}

float ScrollView::heightWithoutScroller()
{
    float h = height(frame());
    return isShown(hScroller) ? h - barWidth : h;
}

void ScrollView::notifySubviewFrameChanged(View*)
{
    calibrate();
}

void ScrollView::notifyFrameChanged()
{
    calibrate();
}

bool ScrollView::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown || event.type == RightMouseDown || event.type == ScrollWheel;
}

void ScrollView::moveBarBy(Scrollbar* bar, double delta)
{
    bar->setDoubleValue(bar->doubleValue(0) + delta, 0, true);
}

void ScrollView::scrollWheel(const Event& event)
{
    double horizontal = event.deltaX;
    // The same deltaY still scrolls vertically below if the vertical bar is shown.
    if (wheelScrollsHorizontally && horizontal == 0)
        horizontal = event.deltaY;
    if (horizontal != 0 && isShown(hScroller)) {
        float visible = widthWithoutScroller();
        if (visible != 0)
            moveBarBy(hScroller, -horizontal / visible);
    }
    if (event.deltaY != 0 && isShown(vScroller)) {
        // The delta is divided by the visible height, while the bar's value is a fraction of the
        // content, so longer content moves further per wheel unit. A deltaY of 2 with 200 visible
        // changes the value by -0.01, which is 10 pixels on content 1000 high.
        float visible = heightWithoutScroller();
        if (visible != 0)
            moveBarBy(vScroller, -event.deltaY / visible);
    }
}

Rectangle ScrollView::zoneRect() const
{
    // Each coordinate is read once, so that min and max work on the same value even if it changes
    // meanwhile. A drag from (50, 20) to (10, 60) gives (10, 20, 50, 60).
    int startX = zoneStartX;
    int startY = zoneStartY;
    int currentX = zoneCurrentX;
    int currentY = zoneCurrentY;
    return { float(std::min(startX, currentX)), float(std::min(startY, currentY)), float(std::max(startX, currentX)),
        float(std::max(startY, currentY)) };
}

void ScrollView::sendZoneSelection(ZoneSelectionMessage phase, int modifiers)
{
    if (View* content = retainedContent()) {
        content->handleZoneSelection(phase, zoneRect(), modifiers);
        content->release();
    }
}

void ScrollView::leftMouseDown(const Event& event)
{
    zoneSelecting = false;
    if (!zoneSelectionEnabled)
        return;
    if (View* content = retainedContent()) {
        Rectangle c = content->frame();
        content->release();
        // Kept in the content's coordinates, so the starting corner stays with the content as it
        // scrolls: a press at 30 with the content's left at -100 is stored as 130.
        zoneStartX = zoneCurrentX = int(event.localX - c.left);
        zoneStartY = zoneCurrentY = int(event.localY - c.top);
        // Set after the coordinates, because drawing reads them without a lock once it sees this
        // flag.
        zoneSelecting = true;
        lastTickTime = Timer::timeStamp();
        // A pointer resting outside the view sends no drag events; the periodical keeps the
        // content scrolling then.
        ApplicationService::registerMainThreadPeriodical(this);
        sendZoneSelection(ZoneSelectionStart, event.modifiers);
    }
    refresh(false);
}

void ScrollView::mouseDrag(const Event& event)
{
    if (!zoneSelecting)
        return;
    if (View* content = retainedContent()) {
        Rectangle c = content->frame();
        content->release();
        zoneCurrentX = int(event.localX - c.left);
        zoneCurrentY = int(event.localY - c.top);
    }
    sendZoneSelection(ZoneSelectionUpdate, event.modifiers);
    refresh(false);
}

void ScrollView::leftMouseUp(const Event& event)
{
    if (!zoneSelecting)
        return;
    // Stops the periodic steps from moving the band further; the coordinates remain, so the end
    // message still carries the final rectangle.
    zoneSelecting = false;
    if (View* content = retainedContent()) {
        Rectangle c = content->frame();
        content->release();
        zoneCurrentX = int(event.localX - c.left);
        zoneCurrentY = int(event.localY - c.top);
    }
    sendZoneSelection(ZoneSelectionEnd, event.modifiers);
    ApplicationService::unregisterMainThreadPeriodical(this);
    refresh(false);
}

void ScrollView::forwardRightClick(const Event& event, bool down)
{
    View* content = retainedContent();
    if (!content)
        return;
    // absRect already includes the scroll offset, so an event at x = 250 over content whose
    // absolute left is -60 arrives with localX = 310.
    Rectangle abs = content->absRect();
    Event local = event;
    local.localX = event.x - abs.left;
    local.localY = event.y - abs.top;
    if (down)
        content->rightMouseDown(local);
    else
        content->rightMouseUp(local);
    content->release();
}

void ScrollView::rightMouseDown(const Event& event)
{
    forwardRightClick(event, true);
}

void ScrollView::rightMouseUp(const Event& event)
{
    forwardRightClick(event, false);
}

View* ScrollView::redirectFirstResponderTo()
{
    View* content = contentView();
    return content ? content : this;
}

// Either result carries a reference for the caller to release, unlike that of
// redirectFirstResponderTo.
View* ScrollView::dropRedirectToView()
{
    View* content = retainedContent();
    return content ? content : static_cast<View*>(retain());
}

bool ScrollView::handleDropZoneForSubView()
{
    return true;
}

void ScrollView::enterDropHighlight(float, float, const TypeSet&)
{
    // The exchange lets only the call that switches the flag ask for a redraw; repeated calls
    // during one drag cost nothing.
    if (dropHighlighted.exchange(true))
        return;
    refresh(false);
}

void ScrollView::exitDropHighlight()
{
    if (!dropHighlighted.exchange(false))
        return;
    refresh(false);
}

View* ScrollView::doAutoScrollDragModeView(float x, float y)
{
    Rectangle abs = absRect();
    if (x >= abs.left && x < abs.right && y >= abs.top && y < abs.bottom) {
        autoScrollX = 0;
        autoScrollY = 0;
        // With the view's left at 100 and 282 visible, x = 105 scrolls left and x = 375 scrolls
        // right. A pointer over the vertical bar also scrolls right, as the remaining distance is
        // negative there. In a very narrow view the left band wins.
        if (x - abs.left < autoScrollEdge)
            autoScrollX = -1;
        else if (abs.left + widthWithoutScroller() - x < autoScrollEdge)
            autoScrollX = 1;
        if (y - abs.top < autoScrollEdge)
            autoScrollY = -1;
        else if (abs.top + heightWithoutScroller() - y < autoScrollEdge)
            autoScrollY = 1;
        if (autoScrollX != 0 || autoScrollY != 0)
            return static_cast<View*>(retain());
    }
    // Away from its own edges the view passes the question outwards, so with nested scroll views
    // the inner one has first say.
    ReadLockHold structHold(structLock());
    View* super = superView();
    return super ? super->doAutoScrollDragModeView(x, y) : nullptr;
}

void ScrollView::enterDragAutoScroll()
{
    // The wait before scrolling starts afresh for each entry.
    autoScrollDelay = 0;
    lastTickTime = Timer::timeStamp();
    ApplicationService::registerMainThreadPeriodical(this);
}

void ScrollView::exitDragAutoScroll()
{
    autoScrollX = 0;
    autoScrollY = 0;
    ApplicationService::unregisterMainThreadPeriodical(this);
}

void ScrollView::mainThreadSpendTime()
{
    double now = Timer::timeStamp();
    double elapsed = now - lastTickTime;
    // Limits the work to about 30 runs a second, however often the periodical is called.
    if (elapsed < tickInterval)
        return;
    lastTickTime = now;
    bool zoneMoved = false;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        View* content = contentView();
        if (!content)
            return;
        if (zoneSelecting)
            zoneMoved = stepZoneSelection(content);
        else
            stepDragAutoScroll(content, elapsed);
    }
    // The content hears of it outside the tree locks.
    if (zoneMoved)
        sendZoneSelection(ZoneSelectionUpdate, 0);
}

bool ScrollView::stepZoneSelection(View* content)
{
    Rectangle before = content->frame();
    float cw = width(before);
    float ch = height(before);
    Rectangle abs = absRect();
    Rectangle visible = absVisibleRect();
    // From the content's coordinates back to absolute ones, to compare the point with the visible
    // rectangle.
    int px = int(zoneCurrentX + abs.left + before.left);
    int py = int(zoneCurrentY + abs.top + before.top);
    float dx = px < visible.left ? px - visible.left : px > visible.right ? px - visible.right : 0;
    float dy = py < visible.top ? py - visible.top : py > visible.bottom ? py - visible.bottom : 0;
    if ((dx == 0 && dy == 0) || cw == 0 || ch == 0)
        return false;
    // Half the overshoot per run: faster the further the pointer is outside.
    if (hScroller && dx != 0)
        moveBarBy(hScroller, dx / cw * 0.5);
    // With content 1000 high and the pointer 40 below the visible area, the value grows by 0.02,
    // which is 20 pixels.
    if (vScroller && dy != 0)
        moveBarBy(vScroller, dy / ch * 0.5);
    Rectangle after = content->frame();
    // Moving the bar has moved the content by now, through handle and calibrate. If its left went
    // from 0 to -20, the band's moving corner gains 20 and so stays under the resting pointer.
    zoneCurrentX += int(before.left - after.left);
    zoneCurrentY += int(before.top - after.top);
    return true;
}

void ScrollView::stepDragAutoScroll(View* content, double elapsed)
{
    if (autoScrollX == 0 && autoScrollY == 0)
        return;
    // A drag passing over the edge on its way elsewhere does not scroll.
    if (autoScrollDelay < autoScrollWait) {
        // Adds up real time rather than runs, so late calls do not lengthen the wait.
        autoScrollDelay += elapsed;
        return;
    }
    Rectangle c = content->frame();
    // Keeps the divisions below from meeting a zero width or height.
    if (isEmptyRect(c))
        return;
    if (hScroller && autoScrollX != 0)
        moveBarBy(hScroller, autoScrollX / width(c) * autoScrollStep);
    // Dividing by the height makes the step the same for any content: at 800 high, 16 pixels are a
    // value of 0.02.
    if (vScroller && autoScrollY != 0)
        moveBarBy(vScroller, autoScrollY / height(c) * autoScrollStep);
}

} // namespace orvel
