/*
 * Ties a window's content to a native SDL window and its OpenGL view, and shares them between the
 * main thread and the render thread. Operations that go through runsHere() are done at once on the
 * main thread; from another thread they are queued as messages and replayed by handle(). Drawing
 * runs from renderThreadPeriodical() through render() and drawContent() to flushBuffer(). The
 * render lock keeps drawing apart from resizing, context changes and closing, m_windowLock guards
 * the content pointer, and the global lock guards the window list.
 */
#include "platform/linux/Window.h"
#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/PointerState.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/WindowContent.h"
#include "platform/linux/WindowFrameLogic.h"
#include "render/RenderLock.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace orvel {

namespace {

// The real button: a press that only an event claims (pushed by a program) moves nothing.
bool leftButtonDown()
{
    int x;
    int y;
    return PointerState::global(x, y) & SDL_BUTTON_LMASK;
}

// Before the application service runs (tests, tools) the thread that made the first window
// stands for the main thread.
std::atomic<std::thread::id> firstWindowThread {};

bool onMainThread() { return ApplicationService::isMainThreadOr(firstWindowThread.load()); }

WindowFrameLogic systemLogic()
{
    return WindowFrameLogic(ScreenList::system());
}

bool anyWindowEditsText()
{
    std::lock_guard guard(Window::globalLock());
    return std::any_of(Window::windowList().begin(), Window::windowList().end(),
        [](Window* window) { return window->textInputClient() != nullptr; });
}

} // namespace

Lock& Window::globalLock()
{
    // Allocated and not freed, so that it still stands for windows that go while the program's
    // static objects are being destroyed. The window list is kept the same way.
    static Lock& lock = *new Lock;
    return lock;
}

std::vector<Window*>& Window::windowList()
{
    static auto& windows = *new std::vector<Window*>;
    return windows;
}

// Makes only the content; there is no native window until init() has run on the main thread, and
// the methods that need one return early until then.
Window::Window()
    : minWidth(WindowFrameLogic::defaultMinimumSize)
    , minHeight(WindowFrameLogic::defaultMinimumSize)
    , m_fullscreenRestoreFrame(WindowFrameLogic::defaultFullscreenRestoreFrame)
{
    std::thread::id none {};
    // Succeeds only while no thread is stored, so later windows do not change which thread it is.
    firstWindowThread.compare_exchange_strong(none, std::this_thread::get_id());
    setContent(WindowContent::make());
    std::lock_guard guard(globalLock());
    // Listed after the content is set, since the render thread may pick the window up from here
    // on.
    windowList().push_back(this);
}

Window::~Window()
{
    // The focus ends here, on this thread and while the window stands, not on the thread that
    // deletes the content later: a field that loses it still ends the window's text input and
    // may send its value.
    if (WindowContent* shown = content())
        shown->windowClosing();
    setVisible(false);
    {
        // This lock is released before the render lock is taken below. renderThreadPeriodical()
        // takes the global lock while holding the render lock, so holding them here in the
        // opposite order could deadlock.
        std::lock_guard guard(globalLock());
        std::erase(windowList(), this);
    }
    std::lock_guard renderHold(renderLock());
    m_dead = true;
    close();
    setContent(nullptr);
    deleteRepresentations();
    // The queued operations of a dead window are dropped unrun.
    clearAll();
}

WindowContent* Window::content()
{
    ReadLockHold hold(m_windowLock);
    return m_content;
}

RootView* Window::rootView()
{
    WindowContent* shown = content();
    return shown ? shown->asRootView() : nullptr;
}

// The new content is retained before it is attached, and the old one detached before its hold is
// released.
void Window::setContent(WindowContent* content)
{
    WriteLockHold hold(m_windowLock);
    // Setting the same content again must stop here: it would otherwise be released before being
    // retained, and could be gone by then.
    if (content == m_content)
        return;
    if (m_content) {
        m_content->attachToWindow(nullptr);
        m_content->releaseContent();
    }
    m_content = content;
    if (content) {
        content->retainContent();
        content->attachToWindow(this);
    }
}

// Off the main thread the operation goes to the message stack; true when it may run here.
bool Window::runsHere(WindowInternMessage* message)
{
    // Takes over the message in both cases, deleting it or handing it to the queue, so the caller
    // must not touch it afterwards. A caller that gets true works from its own arguments instead.
    if (onMainThread()) {
        delete message;
        return true;
    }
    add(message);
    return false;
}

// Replays a queued operation by calling the same public method again, this time on the main
// thread, where runsHere() lets it through. Messages of other kinds are ignored.
void Window::handle(Message* message)
{
    auto* operation = dynamic_cast<WindowInternMessage*>(message);
    if (!operation)
        return;
    switch (operation->id()) {
    case WindowInternMessage::Init:
        init(operation->frame, operation->title, operation->type, operation->flag, operation->flags,
            operation->screenIndex);
        break;
    case WindowInternMessage::SetFrame:
        setFrame(operation->frame, operation->screenIndex);
        break;
    case WindowInternMessage::Close:
        close();
        break;
    case WindowInternMessage::SetVisible:
        setVisible(operation->flag);
        break;
    case WindowInternMessage::Minimize:
        minimize();
        break;
    case WindowInternMessage::Zoom:
        zoom();
        break;
    case WindowInternMessage::DesktopFullScreen:
        setDesktopFullScreen(operation->flag, operation->screenIndex);
        break;
    default:
        break;
    }
}

// Only marks the window. mainThreadPeriodical() deletes it on a later pass, so a caller still
// inside one of its methods can return first.
void Window::die()
{
    if (m_nsWindow)
        m_nsWindow->forgetWindow();
    m_dead = true;
}

// The content fills the window, so its origin is 0, 0 whatever the window's place on the screen.
void Window::setRootFrame(int width, int height)
{
    ReadLockHold hold(m_windowLock);
    if (m_content)
        m_content->setContentFrame({ 0, 0, float(width), float(height) });
}

void Window::init(Rectangle frame, String title, WindowType type, bool show, int flags, int screenIndex)
{
    auto* message = new WindowInternMessage(WindowInternMessage::Init);
    message->frame = frame;
    message->title = title;
    message->type = type;
    message->flag = show;
    message->flags = flags;
    message->screenIndex = screenIndex;
    // Off the main thread the native window does not exist yet when this returns; it is made when
    // the queued message is handled.
    if (!runsHere(message))
        return;

    // A second init() replaces the native window and view of the first.
    close();
    WindowFrameLogic logic = systemLogic();
    int screen = logic.screenIndex(screenIndex);
    NativeRect screenFrame = logic.screenFrame(screen);
    NativeRect content = WindowFrameLogic::initialRect(frame, flags & initCentre, screenFrame);
    setRootFrame(int(content.width), int(content.height));

    m_nsWindow = new OrvelNSWindow(content, this, title);
    // If SDL made no window, the wrapper is dropped again and m_nsWindow stays null, which the
    // other methods take as having no native window.
    if (!m_nsWindow->sdlWindow()) {
        delete m_nsWindow;
        m_nsWindow = nullptr;
        return;
    }
    m_nsWindow->prepare();
    // SDL starts text input with the video: it waits for a field to edit.
    if (!anyWindowEditsText())
        sdl().SDL_StopTextInput();
    // A borderless X11 window casts no shadow without a compositor: the shadow flag has
    // nothing to act on.
    if (type == WindowTypeAboveAll)
        sdl().SDL_SetWindowAlwaysOnTop(m_nsWindow->sdlWindow(), SDL_TRUE);

    m_nsView = new OrvelOpenGLView(*m_nsWindow);
    m_nsView->setWindow(this);
    // Without a context the window is kept, but drawContent() draws nothing into it.
    if (m_nsView->hasContext()) {
        setNativeContext(m_nsView->nativeContext());
        adoptViewContext();
    }

    // The first zoom has no earlier frame to go back to, so it starts with the screen's visible
    // area.
    m_unzoomFrame = logic.visibleArea(screen);
    // Last, because showing needs the window and the view to be in place.
    if (show)
        setVisible(true);
}

// Needed for each new context, the first in init() and those made by remakeViewContext():
// capabilities and cached state belong to a context, and what was noted for an earlier one does
// not hold for the next.
void Window::adoptViewContext()
{
    lock();
    // The render thread paces itself; a blocking swap would stall every other window.
    sdl().SDL_GL_SetSwapInterval(0);
    initCaps();
    resetCachedState();
    unlock();
}

// Both under the render lock: the render thread asks the view for its context.
void Window::releaseViewContext()
{
    if (!m_nsView || !m_nsView->hasContext())
        return;
    std::lock_guard renderHold(renderLock());
    // As in close(), the representations go while the context still exists.
    deleteRepresentations();
    m_nsView->releaseContext();
}

void Window::remakeViewContext()
{
    // Showing a window that still has its context changes nothing here.
    if (!m_nsView || m_nsView->hasContext())
        return;
    std::lock_guard renderHold(renderLock());
    if (m_nsView->remakeContext())
        adoptViewContext();
}

void Window::close()
{
    if (!runsHere(new WindowInternMessage(WindowInternMessage::Close)))
        return;
    // Makes repeated calls harmless, such as the one at the start of init() or in the destructor
    // after an earlier close.
    if (!m_nsWindow)
        return;
    std::lock_guard renderHold(renderLock());
    deleteRepresentations();
    setNativeContext(nullptr);
    // The view was built on the native window and goes before it.
    delete m_nsView;
    m_nsView = nullptr;
    delete m_nsWindow;
    m_nsWindow = nullptr;
}

Rectangle Window::frame()
{
    if (!m_nsWindow)
        return {};
    NativeRect native = m_nsWindow->frame();
    int screen = m_nsWindow->screen();
    // A window on no screen is placed against screen 0.
    return WindowFrameLogic::toFrame(native, systemLogic().screenFrame(std::max(screen, 0)));
}

void Window::size(int& width, int& height)
{
    // Set first, so that a window without a native one reports 0 by 0.
    width = 0;
    height = 0;
    if (!m_nsWindow)
        return;
    NativeRect native = m_nsWindow->frame();
    width = int(native.width);
    height = int(native.height);
}

void Window::setFrame(Rectangle frame, int screenIndex)
{
    auto* message = new WindowInternMessage(WindowInternMessage::SetFrame);
    message->frame = frame;
    message->screenIndex = screenIndex;
    if (!runsHere(message))
        return;
    // The work sits in applyFrame() so that zoom() and setDesktopFullScreen(), already on the main
    // thread, can use it without another message.
    applyFrame(frame, screenIndex);
}

void Window::applyFrame(Rectangle frame, int screenIndex)
{
    if (!m_nsWindow)
        return;
    WindowFrameLogic logic = systemLogic();
    NativeRect native = WindowFrameLogic::toNative(frame, logic.screenFrame(screenIndex));
    // Held over both the content's and the native window's change, so that the render thread draws
    // no frame between the two sizes.
    std::lock_guard renderHold(renderLock());
    setRootFrame(int(native.width), int(native.height));
    if (WindowContent* shown = content())
        shown->refreshContent();
    m_nsWindow->setFrame(native, true);
    if (WindowContent* shown = content())
        shown->refreshContent();
}

void Window::zoom()
{
    if (!runsHere(new WindowInternMessage(WindowInternMessage::Zoom)))
        return;
    if (!m_nsWindow)
        return;
    WindowFrameLogic logic = systemLogic();
    int screen = std::max(m_nsWindow->screen(), 0);
    Rectangle area = logic.visibleArea(screen);
    // Taken before the window moves: it is stored at the end as the frame handed to the next
    // zoomTarget(), which lets a second zoom lead back.
    Rectangle current = frame();
    Rectangle target = WindowFrameLogic::zoomTarget(current, m_unzoomFrame, area);
    applyFrame(target, 0);
    if (!m_nsWindow->frameInsideScreens(m_nsWindow->frame()))
        m_nsWindow->moveWindowInsideScreens();
    m_unzoomFrame = current;
}

void Window::enterFullscreen()
{
    // Has to be read before setFrame() changes it, as exitFullscreen() returns to this frame.
    m_fullscreenRestoreFrame = frame();
    setFrame({}, 0);
    changeWindowType(WindowTypeAboveAll);
}

void Window::exitFullscreen()
{
    setFrame(m_fullscreenRestoreFrame, 0);
    changeWindowType(WindowTypeNormal);
}

void Window::setDesktopFullScreen(bool on, int screenIndex)
{
    auto* message = new WindowInternMessage(WindowInternMessage::DesktopFullScreen);
    message->flag = on;
    message->screenIndex = screenIndex;
    if (!runsHere(message))
        return;
    if (!m_nsWindow)
        return;
    // SDL's desktop full screen takes the display the window is on, so the window is first placed
    // on the wanted screen. Leaving full screen needs no such move.
    if (on)
        applyFrame({}, screenIndex);
    std::lock_guard renderHold(renderLock());
    sdl().SDL_SetWindowFullscreen(m_nsWindow->sdlWindow(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int Window::screen() { return m_nsWindow ? m_nsWindow->screen() : -1; }

void Window::changeWindowType(WindowType type)
{
    if (m_nsWindow)
        sdl().SDL_SetWindowAlwaysOnTop(m_nsWindow->sdlWindow(), type == WindowTypeAboveAll ? SDL_TRUE : SDL_FALSE);
}

void Window::minimize()
{
    if (!runsHere(new WindowInternMessage(WindowInternMessage::Minimize)))
        return;
    if (m_nsWindow)
        sdl().SDL_MinimizeWindow(m_nsWindow->sdlWindow());
}

void Window::setVisible(bool show)
{
    auto* message = new WindowInternMessage(WindowInternMessage::SetVisible);
    message->flag = show;
    if (!runsHere(message))
        return;
    if (!m_nsWindow)
        return;
    SDL_Window* native = m_nsWindow->sdlWindow();
    if (show) {
        // The context is remade before the window shows, so that it can be drawn from the start.
        // Hiding goes the other way round: the window disappears first, then its context is
        // released.
        remakeViewContext();
        sdl().SDL_ShowWindow(native);
        sdl().SDL_RaiseWindow(native);
        m_nsWindow->updateDisplayLinkSync();
        // A window shown again may draw with a new context, and the server may have kept
        // nothing of it without saying so: all of it is drawn again.
        if (WindowContent* shown = content())
            shown->refreshContent();
    } else {
        sdl().SDL_HideWindow(native);
        releaseViewContext();
    }
}

bool Window::visible()
{
    return m_nsWindow && (sdl().SDL_GetWindowFlags(m_nsWindow->sdlWindow()) & SDL_WINDOW_SHOWN);
}

bool Window::keyWindow()
{
    if (m_dead || !m_nsWindow)
        return false;
    return sdl().SDL_GetKeyboardFocus() == m_nsWindow->sdlWindow();
}

int Window::getVirtualScreenID()
{
    return RenderContext::getVirtualScreenID();
}

// True when the content was drawn. With `flush` false the frame waits in the back buffer until
// flushBuffer() is called.
bool Window::render(bool flush)
{
    if (!m_nsWindow || !m_nsView)
        return false;
    std::lock_guard renderHold(renderLock());
    if (!m_nsView->canDraw())
        return false;
    bool drawn = drawContent();
    if (drawn && flush)
        flushBuffer();
    return drawn;
}

// Draws a frame without swapping it, for a window that has a context but cannot be drawn to yet.
// False for a window that render() can handle.
bool Window::rehearseFrame()
{
    if (!m_nsWindow || !m_nsView)
        return false;
    std::lock_guard renderHold(renderLock());
    // A shown window draws on the render thread, as always.
    if (m_nsView->canDraw())
        return false;
    return drawContent();
}

// Both callers hold the render lock, which keeps the view and its context in place while this
// runs.
bool Window::drawContent()
{
    if (!m_nsView->hasContext())
        return false;
    bool drawn = false;
    // Held until the drawing ends, so that setContent(), which needs the write lock, cannot
    // release the content in the middle of a frame.
    ReadLockHold hold(m_windowLock);
    if (m_content) {
        int width = 0;
        int height = 0;
        size(width, height);
        Rectangle wanted { 0, 0, float(width), float(height) };
        // Catches a native size that changed without applyFrame(): content at 800 by 600 in a
        // window now 1000 by 700 is resized before it is drawn.
        if (m_content->contentFrame() != wanted)
            m_content->setContentFrame(wanted);
    }
    if (!m_dead && m_content) {
        lock();
        m_content->renderContent(this);
        unlock();
        drawn = true;
    }
    return drawn;
}

void Window::flushBuffer()
{
    if (!m_nsWindow || !m_nsView || !m_nsView->hasContext())
        return;
    // render() and renderThreadPeriodical() get here with the render lock already held, so that
    // lock has to be recursive.
    std::lock_guard renderHold(renderLock());
    lock();
    sdl().SDL_GL_SwapWindow(m_nsWindow->sdlWindow());
    unlock();
    // Counts the owed frames down: from 2, the next swap leaves 1 and the one after leaves 0, each
    // asking for a whole redraw. The load before the subtraction keeps later swaps from taking the
    // count below 0.
    if (m_wholeFramesOwed.load() > 0 && m_wholeFramesOwed.fetch_sub(1) > 0) {
        if (WindowContent* shown = content())
            shown->refreshContent();
    }
}

void Window::drawWholeOverNextSwaps()
{
    // Two: the new buffers may come at the first swap or the one after.
    m_wholeFramesOwed.store(2);
    // Asks for the first whole frame now; flushBuffer() asks again after each of the next two
    // swaps.
    if (WindowContent* shown = content())
        shown->refreshContent();
}

void Window::setScreenSync(bool on)
{
    if (!m_nsWindow)
        return;
    // The wish is stored first and then applied; setVisible() applies the stored one again when
    // the window is shown.
    m_nsWindow->setDisplayLinkSync(on);
    m_nsWindow->updateDisplayLinkSync();
}

bool Window::screenSync()
{
    return m_nsWindow && m_nsWindow->displayLinkSync();
}

void Window::startDragging()
{
    if (m_nsView && leftButtonDown())
        m_nsView->startDragging(OrvelOpenGLView::pointerLocation());
}

void Window::startResize()
{
    if (m_nsView && leftButtonDown())
        m_nsView->startResize(OrvelOpenGLView::pointerLocation());
}

// Null when no window of the program has the keyboard focus, or when the focused one belongs to no
// listed window.
Window* Window::frontWindow()
{
    SDL_Window* focused = sdl().SDL_GetKeyboardFocus();
    if (!focused)
        return nullptr;
    for (Window* window : windowList()) {
        if (window->m_nsWindow && window->m_nsWindow->sdlWindow() == focused)
            return window;
    }
    return nullptr;
}

Window* Window::windowForSDLID(uint32_t id)
{
    SDL_Window* native = sdl().SDL_GetWindowFromID(id);
    // An event can outlive its window: SDL no longer knows the id of a destroyed one.
    if (!native)
        return nullptr;
    for (Window* window : windowList()) {
        if (window->m_nsWindow && window->m_nsWindow->sdlWindow() == native)
            return window;
    }
    return nullptr;
}

void Window::mainThreadPeriodical()
{
    std::vector<Window*> windows;
    {
        // The list is copied and the lock released before the loop, because deleting a window
        // takes this lock and erases it from the list, which would upset a loop over the list
        // itself.
        std::lock_guard guard(globalLock());
        windows = windowList();
    }
    for (Window* window : windows) {
        if (window->isDead()) {
            // Here a window marked by die() is deleted, and its destructor drops the operations
            // still queued.
            delete window;
        } else {
            window->processAll();
            window->processTooltip();
        }
    }
}

void Window::renderThreadPeriodical()
{
    // The render lock before the copy: a window that the main tick deletes meanwhile waits
    // for this lock inside its destructor, so no window of the copy is freed under the pass.
    std::lock_guard renderHold(renderLock());
    std::vector<Window*> windows;
    {
        std::lock_guard guard(globalLock());
        windows = windowList();
    }
    std::vector<Window*> drawn;
    for (Window* window : windows) {
        if (window->isDead())
            continue;
        WindowContent* shown = window->content();
        if (!shown)
            continue;
        // Given before asking whether a render is needed, so that a change the content makes in
        // this time is drawn in the same pass.
        shown->spendRenderThreadTime();
        if (shown->contentNeedsRender() && window->render(false))
            drawn.push_back(window);
    }
    // Swapped in a loop of their own, once all windows are drawn, so that their new frames appear
    // close together. The render lock is still held, which keeps these pointers valid.
    for (Window* window : drawn)
        window->flushBuffer();
}

} // namespace orvel
