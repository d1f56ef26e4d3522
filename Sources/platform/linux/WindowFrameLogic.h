#pragma once

#include "core/Rectangle.h"
#include "platform/linux/ScreenList.h"

namespace orvel {

// A pointer position in native coordinates.
struct NativePoint {
    float x { 0 };
    float y { 0 };
};

// The geometry of native windows, apart from any window: frames in y-down screen terms and
// their native rectangles, centring, zoom, full screen, and the rules that keep a window's
// title strip on the screens and off the menu bar. The window layer runs it against the
// system's screens; tests run it against screens of their own.
class WindowFrameLogic {
public:
    // The smallest size resizing with the mouse allows unless the application sets another.
    static constexpr int defaultMinimumSize = 128;
    // The frame exitFullscreen restores when the window never went full screen.
    static constexpr Rectangle defaultFullscreenRestoreFrame { 32, 64, 672, 512 };
    // There is no menu bar across the top of the screen here: the strip has no height.
    static constexpr float menuBarHeight = 0;

    explicit WindowFrameLogic(const ScreenList& screens)
        : m_screens(screens)
    {
    }

    // index when it names a screen, else screen 0.
    int screenIndex(int index) const;
    NativeRect screenFrame(int index) const;
    NativeRect screenVisibleFrame(int index) const;

    static float top(const NativeRect& screen) { return screen.y + screen.height; }
    // A native rectangle as a frame, y down from the top edge of screen.
    static Rectangle toFrame(const NativeRect& native, const NativeRect& screen);
    // A frame as a native rectangle; an empty frame stands for the whole screen.
    static NativeRect toNative(const Rectangle& frame, const NativeRect& screen);
    // The content rectangle a new window gets, centred on the screen with centre set.
    static NativeRect initialRect(const Rectangle& frame, bool centre, const NativeRect& screen);
    // The visible area of the screen as a frame.
    Rectangle visibleArea(int index) const;

    // The frame a zoom goes to; unzoomFrame is what a second zoom restores.
    static Rectangle zoomTarget(const Rectangle& current, Rectangle& unzoomFrame, const Rectangle& visibleArea);

    static NativeRect titleStrip(const NativeRect& frame);
    NativeRect menuBarStrip() const;
    bool frameInsideScreens(const NativeRect& frame) const;
    // Moves frame back under the menu bar and onto a screen; true when it moved.
    bool moveInsideScreens(NativeRect& frame) const;
    // The origin a window at current gets when asked to go to wanted: wanted, lowered below
    // the menu bar, or current when wanted is on no screen.
    NativePoint moveInsideScreensAtPos(const NativeRect& current, NativeRect wanted) const;

    // One pointer step of resizing by the bottom-right corner: the top edge stays; below
    // the minimum size the anchor moves, so that the window does not jump when the pointer
    // comes back.
    static NativeRect resizeStep(const NativeRect& frame, NativePoint& anchor, NativePoint pointer, int minWidth,
        int minHeight);
    // One pointer step of moving: the window follows the pointer as far as the screens let
    // it, and the anchor keeps its place under the pointer.
    NativeRect dragStep(const NativeRect& frame, NativePoint& anchor, NativePoint pointer) const;

private:
    bool onSomeScreen(const NativeRect& strip) const;

    const ScreenList& m_screens;
};

} // namespace orvel
