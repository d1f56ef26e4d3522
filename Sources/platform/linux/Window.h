#pragma once

#include "core/Lock.h"
#include "core/MessageStack.h"
#include "core/RWLock.h"
#include "core/Rectangle.h"
#include "core/String.h"
#include "core/Timer.h"
#include "platform/linux/TextInputServerProtocole.h"
#include "platform/linux/WindowInternMessage.h"
#include "render/RenderContext.h"

#include <atomic>
#include <set>
#include <vector>

namespace orvel {

class Object;
class OrvelNSWindow;
class OrvelOpenGLView;
class RootView;
class TextInputClientProtocole;
class WindowContent;
class WindowKeyEventSpy;
struct Event;

// A top-level window of the framework: one borderless native window filled by one OpenGL
// view, whose context is the window's drawing context, and its content: the toolkit's tree
// of views, which the framework draws itself.
//
// Frames are in y-down screen coordinates relative to the top edge of a screen. Native calls
// run on the main thread only: init, setFrame, close, setVisible, minimize and zoom called
// on another thread are queued on the window's message stack and run at the next main tick.
// A window is never deleted directly: die() marks it, and the next main tick deletes it.
//
// Input arrives on the main thread: the window keeps which buttons are down and turns a
// Control-click into a right click, the content decides which view gets each event, the
// views what it means. A press goes to the front-most view under the pointer that wants it,
// which then holds the mouse until every button is up; keys go to the spies, then to the
// content's first responder.
class Window : public RenderContext, public MessageStack, public TextInputServerProtocole {
public:
    // init flags: centre on the screen; a drop shadow for a window above everything.
    static constexpr int initCentre = 0x1;
    static constexpr int initShadow = 0x8;

    Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual void die();
    virtual void init(Rectangle frame, String title, WindowType type, bool show, int flags, int screenIndex);
    virtual void close();
    virtual void changeWindowType(WindowType);
    virtual void enterFullscreen();
    virtual void exitFullscreen();
    // On: covers the whole screen as the desktop's full-screen window (the display mode stays);
    // off: back to an ordinary window of the same frame.
    virtual void setDesktopFullScreen(bool on, int screenIndex);
    // The screen that holds the window's centre, or -1.
    virtual int screen();
    virtual Rectangle frame();
    virtual void setFrame(Rectangle frame, int screenIndex);
    virtual void size(int& width, int& height);
    virtual void setVisible(bool);
    virtual bool visible();
    virtual bool keyWindow();
    // Draws the root view's dirty areas; true when it drew.
    virtual bool render(bool flush);
    // Draws the dirty areas of a window not shown yet into its own buffers, showing nothing:
    // the renderer then has what the first frame needs ready when the window appears. False,
    // nothing drawn, for a window already shown.
    bool rehearseFrame();
    virtual void flushBuffer();
    // The window was shown, uncovered or resized: it is drawn whole now and after each of its
    // next swaps. Mesa's software renderer may give a window new, empty buffers at the first
    // swaps after it shows, and the frames that follow draw only their dirty areas: what the
    // whole frame drew before stayed black.
    void drawWholeOverNextSwaps();
    // The window takes a reference; the one it had is let go.
    virtual void setContent(WindowContent*);
    virtual void setScreenSync(bool);
    virtual bool screenSync();
    // From a press in a title bar or a resize grip: the pointer moves or resizes the window
    // until the button is released.
    virtual void startDragging();
    virtual void startResize();
    virtual void minimize();
    virtual void zoom();
    // Runs a queued window operation.
    void handle(Message*) override;

    // Events of types 0 to 10; movements go to handleMouseMoved.
    virtual void handleEvent(Event&);
    virtual void handleMouseMoved(Event&, int x, int y);
    virtual void mouseDownEvent(Event&);
    virtual void mouseUpEvent(Event&);
    virtual void mouseDragEvent(Event&);
    virtual void mouseScrollWheelEvent(Event&);
    virtual void keyEvent(Event&);
    // Named keys seen before the key's normal road, also while a text field edits: true when
    // the content took it (an open menu, the key that opens the menu bar).
    virtual bool interceptKeyEvent(Event&);
    // The in-window drag's share of drags and releases, in window coordinates
    // (WindowDragAndDrop.cpp). dragUpdate answers whether the view under the pointer accepts
    // the drag, dragRelease whether the drag was aborted (nothing was dropped).
    virtual bool dragUpdate(int x, int y);
    virtual bool dragRelease(int x, int y);
    // Files dragged in from other programs, as an in-window drag of an invisible image that
    // carries the objects and has no source. sysDraggingUpdate answers whether the view
    // under the pointer accepts them, sysDraggingPerform whether they were dropped.
    virtual void sysDraggingEntered(std::vector<Object*>& objects, int x, int y);
    virtual bool sysDraggingUpdate(int x, int y);
    virtual bool sysDraggingPerform(int x, int y);
    virtual void sysDraggingExited();
    // The files were let go where no view takes them.
    virtual void sysDraggingRefused(int x, int y);
    // A drag of this window's own items that left the window goes on as a drag of the system
    // towards other programs; false, changing nothing, when the objects are no files. The
    // press belongs to that drag then: no view of the window follows it.
    virtual bool beginSystemDrag(const std::vector<Object*>& objects);
    // Whether no other program's window lies over this one at its point (x, y). Main thread.
    virtual bool isTopmostAt(int x, int y) const;
    // The program stops being the active one: every window's in-window drag that other
    // programs can take, with its button still held, becomes the system's drag. Main thread.
    static void convertAnyDragToSystemDrag();
    // A spy is subscribed at most once.
    virtual void subscribeKeyEventSpy(WindowKeyEventSpy*);
    virtual void unsubscribeKeyEventSpy(WindowKeyEventSpy*);
    virtual void timeForTooltip();
    virtual void removeTooltip();
    // Each main tick: shows a tooltip once the pointer rested, hides one shown too long.
    virtual void processTooltip();

    // While a client is set, keys reach it through the input method instead of the views.
    void startTextEdit(TextInputClientProtocole* client) override;
    void endTextEdit() override;
    TextInputClientProtocole* textInputClient() const { return m_textInputClient; }
    // Tells the input method where the client's selection is, for its candidate window.
    void updateTextInputRect();

    int getVirtualScreenID() override;

    WindowContent* content();
    // The content as the toolkit's root view, or null.
    RootView* rootView();
    bool isDead() const { return m_dead.load(); }
    RWLock& windowLock() { return m_windowLock; }
    OrvelNSWindow* nativeWindow() const { return m_nsWindow; }
    OrvelOpenGLView* nativeView() const { return m_nsView; }
    // The frame the zoom toggle goes back to; main thread.
    Rectangle unzoomFrame() const { return m_unzoomFrame; }
    void setUnzoomFrame(Rectangle frame) { m_unzoomFrame = frame; }
    Rectangle fullscreenRestoreFrame() const { return m_fullscreenRestoreFrame; }

    // The main tick's share: dead windows are deleted, the others run their queued messages.
    static void mainThreadPeriodical();
    // The render tick's share: every window that needs it draws, then all drawn windows swap.
    static void renderThreadPeriodical();
    // The framework window of the window with the keyboard focus, or null; the caller
    // holds globalLock().
    static Window* frontWindow();
    // The window whose native window SDL knows by this id, or null; under globalLock().
    static Window* windowForSDLID(uint32_t id);

    // Restarted by every event and movement of any window: how long the pointer rested.
    static Timer& tooltipTimer();

    // Guards windowList(), which holds every window in creation order.
    static Lock& globalLock();
    static std::vector<Window*>& windowList();

    // The smallest size resizing with the mouse allows.
    int minWidth;
    int minHeight;

protected:
    // Only the main tick deletes a window.
    ~Window() override;

private:
    bool runsHere(WindowInternMessage*);
    // Under the render lock: the content's dirty areas into the window's back buffer.
    bool drawContent();
    void applyFrame(Rectangle frame, int screenIndex);
    void setRootFrame(int width, int height);
    // The view's context becomes this window's: caps read, cached state its defaults.
    void adoptViewContext();
    // A hidden window holds no context; it makes a new one when it shows again.
    void releaseViewContext();
    void remakeViewContext();

    RWLock m_windowLock;
    std::atomic<bool> m_dead { false };
    // Whole frames still owed after swaps (drawWholeOverNextSwaps).
    std::atomic<int> m_wholeFramesOwed { 0 };
    Rectangle m_unzoomFrame {};
    WindowContent* m_content { nullptr };
    OrvelOpenGLView* m_nsView { nullptr };
    OrvelNSWindow* m_nsWindow { nullptr };
    Rectangle m_fullscreenRestoreFrame;

    RWLock m_keySpyLock;
    std::set<WindowKeyEventSpy*> m_keySpies;
    // Buttons down: 0 left, 1 right (a Control-click counts as right), 2 middle.
    std::set<int> m_pressedButtons;
    bool m_leftButtonDown { false };
    bool m_controlClick { false };
    TextInputClientProtocole* m_textInputClient { nullptr };
};

} // namespace orvel
