/*
 * Converts window rectangles between frames, whose y runs down from a screen's top edge, and
 * native rectangles, whose y runs up, and decides where a window may go. Placement looks only at a
 * strip along the window's top edge, which must touch a screen and keep off the menu bar strip of
 * screen 0. Callers hold the drag anchor and the unzoom frame and pass them in again at each step.
 */
#include "platform/linux/WindowFrameLogic.h"

namespace orvel {

int WindowFrameLogic::screenIndex(int index) const
{
    // With no screens this still gives 0, which names nothing, so callers test count() first.
    return index >= 0 && index < m_screens.count() ? index : 0;
}

NativeRect WindowFrameLogic::screenFrame(int index) const
{
    return m_screens.count() > 0 ? m_screens.frame(screenIndex(index)) : NativeRect {};
}

NativeRect WindowFrameLogic::screenVisibleFrame(int index) const
{
    return m_screens.count() > 0 ? m_screens.visibleFrame(screenIndex(index)) : NativeRect {};
}

Rectangle WindowFrameLogic::toFrame(const NativeRect& native, const NativeRect& screen)
{
    // On a screen at y 0 and 1080 high, native y 200 with height 480 gives top 400 and bottom 880;
    // toNative turns that bottom back into 200.
    float frameTop = top(screen) - (native.y + native.height);
    return { native.x, frameTop, native.x + native.width, frameTop + native.height };
}

NativeRect WindowFrameLogic::toNative(const Rectangle& frame, const NativeRect& screen)
{
    if (frame.right <= frame.left || frame.bottom <= frame.top)
        return screen;
    return { frame.left, top(screen) - frame.bottom, frame.right - frame.left, frame.bottom - frame.top };
}

NativeRect WindowFrameLogic::initialRect(const Rectangle& frame, bool centre, const NativeRect& screen)
{
    NativeRect r = toNative(frame, screen);
    if (centre) {
        r.x = screen.x + (screen.width - r.width) / 2;
        r.y = screen.y + (screen.height - r.height) / 2;
    }
    return r;
}

Rectangle WindowFrameLogic::visibleArea(int index) const
{
    return toFrame(screenVisibleFrame(index), screenFrame(index));
}

Rectangle WindowFrameLogic::zoomTarget(const Rectangle& current, Rectangle& unzoomFrame, const Rectangle& area)
{
    if (current == area) {
        // Only sizes are compared: a stored frame larger than the area is not restored, and the
        // window keeps filling the area.
        bool fits = unzoomFrame.right - unzoomFrame.left <= area.right - area.left
            && unzoomFrame.bottom - unzoomFrame.top <= area.bottom - area.top;
        return fits ? unzoomFrame : area;
    }
    unzoomFrame = current;
    return area;
}

NativeRect WindowFrameLogic::titleStrip(const NativeRect& frame)
{
    return { frame.x + 44, frame.y + frame.height - 22, frame.width - 66, 22 };
}

NativeRect WindowFrameLogic::menuBarStrip() const
{
    NativeRect zero = screenFrame(0);
    return { zero.x, zero.y + zero.height - menuBarHeight, zero.width, menuBarHeight };
}

bool WindowFrameLogic::onSomeScreen(const NativeRect& strip) const
{
    for (int i = 0; i < m_screens.count(); ++i) {
        if (!intersection(strip, m_screens.frame(i)).isEmpty())
            return true;
    }
    return false;
}

bool WindowFrameLogic::frameInsideScreens(const NativeRect& frame) const
{
    if (m_screens.count() == 0)
        return false;
    NativeRect strip = titleStrip(frame);
    if (!intersection(strip, menuBarStrip()).isEmpty())
        return false;
    return onSomeScreen(strip);
}

bool WindowFrameLogic::moveInsideScreens(NativeRect& frame) const
{
    if (m_screens.count() == 0)
        return false;
    NativeRect zero = screenFrame(0);
    bool moved = false;
    if (!intersection(titleStrip(frame), menuBarStrip()).isEmpty()) {
        frame.y = zero.height - (menuBarHeight + frame.height);
        moved = true;
    }
    // The first pass changes only y; x is given up only if the strip is still on no screen. With
    // screen 0 1080 high and a frame 480 high, y becomes 584.
    for (int attempt = 0; attempt < 2 && !onSomeScreen(titleStrip(frame)); ++attempt) {
        frame.y = zero.height - 16 - menuBarHeight - frame.height;
        if (attempt == 1)
            frame.x = 16;
        moved = true;
    }
    return moved;
}

NativePoint WindowFrameLogic::moveInsideScreensAtPos(const NativeRect& current, NativeRect wanted) const
{
    NativePoint origin { current.x, current.y };
    if (frameInsideScreens(wanted))
        origin = { wanted.x, wanted.y };
    NativeRect bar = menuBarStrip();
    if (!intersection(titleStrip(wanted), bar).isEmpty())
        wanted.y = bar.y - wanted.height;
    // Tested again because lowering may have made the place acceptable; if both tests fail, origin
    // is still the current one.
    if (frameInsideScreens(wanted))
        origin = { wanted.x, wanted.y };
    return origin;
}

NativeRect WindowFrameLogic::resizeStep(const NativeRect& frame, NativePoint& anchor, NativePoint pointer,
    int minWidth, int minHeight)
{
    float dx = pointer.x - anchor.x;
    float dy = pointer.y - anchor.y;
    anchor = pointer;
    NativeRect r { frame.x, frame.y + dy, frame.width + dx, frame.height - dy };
    if (r.width < float(minWidth)) {
        // Width 140 dragged 30 to the left would be 110; with a minimum of 128 the anchor moves 18
        // right of the pointer, so the window grows again only once the pointer has come back
        // those 18.
        anchor.x += float(minWidth) - r.width;
        r.width = float(minWidth);
    }
    if (r.height < float(minHeight)) {
        anchor.y += r.height - float(minHeight);
        r.y += r.height - float(minHeight);
        r.height = float(minHeight);
    }
    return r;
}

NativeRect WindowFrameLogic::dragStep(const NativeRect& frame, NativePoint& anchor, NativePoint pointer) const
{
    NativePoint wanted { frame.x + pointer.x - anchor.x, frame.y + pointer.y - anchor.y };
    anchor = pointer;
    NativePoint reached = moveInsideScreensAtPos(frame, { wanted.x, wanted.y, frame.width, frame.height });
    // A refused move puts the anchor back to its old value, so the next step measures the whole
    // distance again.
    anchor.x += reached.x - wanted.x;
    anchor.y += reached.y - wanted.y;
    return { reached.x, reached.y, frame.width, frame.height };
}

} // namespace orvel
