#pragma once

#include "core/Rectangle.h"

#include <vector>

namespace orvel {

class Object;
class RenderContext;
class RootView;
class Timer;
class Window;
struct Event;
struct MenuItem;

// What a Window shows and hands its input to: the toolkit's root of a view tree, which
// decides which view gets each event and what a drag may drop on. The window keeps the
// native side (buttons held, the Control-click, the key spies, the system's drags) and calls
// these on the main thread, except the drawing calls, which come from the render thread.
class WindowContent {
public:
    // A window's new content, or null when no toolkit is linked.
    using Factory = WindowContent* (*)();
    static void setFactory(Factory);
    static WindowContent* make();

    // The window holds one reference from attach to detach.
    virtual void retainContent() = 0;
    virtual void releaseContent() = 0;
    virtual void attachToWindow(Window*) = 0;
    // The window is about to go, on the thread that deletes it and with none of its locks held:
    // whatever the content lets go of now is let go of while the window still stands, not later
    // on whichever thread deletes the content.
    virtual void windowClosing() = 0;
    // The toolkit's own type of this content, for the toolkit's callers of Window::rootView.
    virtual RootView* asRootView() = 0;

    virtual Rectangle contentFrame() = 0;
    virtual void setContentFrame(Rectangle) = 0;
    // Everything is drawn again at the next render pass.
    virtual void refreshContent() = 0;
    virtual bool contentNeedsRender() = 0;
    // Under the render lock, with the context locked.
    virtual void renderContent(RenderContext*) = 0;
    // Each render tick, whether or not it draws: animations advance.
    virtual void spendRenderThreadTime() = 0;

    // Views that watch every mouse event see it first; true when one of them took it.
    virtual bool interceptMouseEvent(Event&) = 0;
    virtual void pointerMoved(int x, int y) = 0;
    // A press goes to the view that holds the mouse, else to the view under the pointer,
    // which then holds it.
    virtual void deliverPress(Event&) = 0;
    // To the view that holds the mouse; only seen by it when deliver is true.
    virtual void deliverRelease(Event&, bool deliver) = 0;
    virtual void deliverDrag(Event&) = 0;
    virtual void letMouseGo() = 0;
    virtual void deliverScroll(Event&) = 0;
    virtual void deliverKey(Event&) = 0;
    // A named key before its normal road (KeyDown), or the release of the left Alt key pressed
    // alone (KeyUp named altAloneKeyName): true when the content took it.
    virtual bool interceptKey(Event&) = 0;

    // The in-window drag, in window coordinates: whether the view under the pointer accepts
    // it; whether the release aborted it (nothing dropped).
    virtual bool dragInProgress() const = 0;
    virtual bool dragUpdate(int x, int y) = 0;
    virtual bool dragRelease(int x, int y) = 0;
    // Files dragged in from other programs: an invisible drag without a source.
    virtual void beginDragFromOutside(const std::vector<Object*>& objects, int x, int y) = 0;
    virtual void abortDrag() = 0;
    // A drag was let go at (x, y), where no view took it: the view there may say why.
    virtual void dropRefusedAt(int, int) { }
    // The program stops being the active one: an in-window drag of what other programs take
    // (files) goes on as the system's drag; true when it did.
    virtual bool handOverDragToSystem() = 0;

    virtual void timeForTooltip() = 0;
    virtual void removeTooltip() = 0;
    // Running while a tooltip is shown.
    virtual const Timer& tooltipClock() const = 0;

    // The command chain from the first responder: the item's enabled state and check mark,
    // then the command itself.
    virtual void validateMenuItem(MenuItem&) = 0;
    virtual void performMenuCommand(int menuID) = 0;

protected:
    virtual ~WindowContent() = default;
};

} // namespace orvel
