// The XDND source: one drag, start to end, on a connection of its own. The pointer grab is on
// the root window, so every motion and the release come here wherever the pointer is; the
#include "platform/linux/SdlLibrary.h"

// selection "XdndSelection" is owned by a small window of this connection, which answers the
// target's requests for the list of URIs.

#include "platform/linux/XdndDragSource.h"

#include "core/SignalStack.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <chrono>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>

namespace orvel {

namespace {

// The newest version announced to a target. One that speaks less is spoken to in its own version,
// see `pointerMoved`.
constexpr long protocolVersion = 5;

using Clock = std::chrono::steady_clock;

// The protocol's names as atoms, looked up once per drag, since an atom's number means something
// only to the X server that gave it. The False passed to `XInternAtom` makes the server create a
// name it does not know yet, so a first drag in a fresh session gets valid atoms too.
struct Atoms {
    explicit Atoms(Display* display)
    {
        auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
        aware = atom("XdndAware");
        proxy = atom("XdndProxy");
        selection = atom("XdndSelection");
        enter = atom("XdndEnter");
        position = atom("XdndPosition");
        status = atom("XdndStatus");
        leave = atom("XdndLeave");
        drop = atom("XdndDrop");
        finished = atom("XdndFinished");
        actionCopy = atom("XdndActionCopy");
        uriList = atom("text/uri-list");
        plainText = atom("text/plain;charset=utf-8");
        utf8String = atom("UTF8_STRING");
        targets = atom("TARGETS");
    }
    Atom aware, proxy, selection, enter, position, status, leave, drop, finished, actionCopy, uriList, plainText, utf8String,
        targets;
};

// The one 32-bit value of the window's property of that type, 0 without one.
unsigned long propertyValue(Display* display, Window window, Atom property, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // Xlib hands out items of format 32 as unsigned longs, also where a long has 64 bits, hence
    // the cast. With a property of another type the call still succeeds, but tells the real type
    // and no items, so type, format and count are all compared before the data is read.
    if (XGetWindowProperty(display, window, property, 0, 1, False, wanted, &type, &format, &count, &after, &data)
            == Success
        && type == wanted && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    // Xlib may allocate the buffer even when the value was not usable, so it is freed on both
    // paths.
    if (data)
        XFree(data);
    return value;
}

// The XDND version a window speaks, 0 when it takes no drops.
long awareVersion(Display* display, const Atoms& atoms, Window window)
{
    return long(propertyValue(display, window, atoms.aware, XA_ATOM));
}

// The window that takes the messages meant for `window`: the one its "XdndProxy" names when
// that one names itself too, else the window itself.
Window proxyOf(Display* display, const Atoms& atoms, Window window)
{
    Window speaker = Window(propertyValue(display, window, atoms.proxy, XA_WINDOW));
    // A proxy's window can be gone while the property that names it stays behind. Its number then
    // leads nowhere or to a window that does not name itself, and the messages go to `window` as
    // if it had no proxy.
    return speaker != None && Window(propertyValue(display, speaker, atoms.proxy, XA_WINDOW)) == speaker ? speaker
                                                                                                      : window;
}

// One drag as a state machine fed by X events. Motion picks the target and sends it positions, its
// status sets `m_accepted`, the release turns that into a drop or a leave, and the target's
// finished message ends the loop. Between drop and finish the target asks for the data, so the
// same loop has to go on answering selection requests. All calls come from the thread that calls
// `run`, so nothing here is locked.
class Drag {
public:
    Drag(Display* display, const std::vector<std::string>& uris, const std::string& text, Window origin,
        const XdndDragSource::Image& image)
        : m_display(display)
        , m_origin(origin)
        , m_atoms(display)
        , m_root(DefaultRootWindow(display))
        , m_list(XdndDragSource::uriList(uris))
        , m_text(text)
        , m_dragCursor(XCreateFontCursor(display, XC_fleur))
        , m_acceptedCursor(XCreateFontCursor(display, XC_hand2))
    {
        // The source window is never mapped: it is there to own the selection and to be the sender
        // named in each message. Override-redirect keeps the window manager away from it.
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        m_source = XCreateWindow(display, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
            CWOverrideRedirect, &attributes);
        // Owned before the first enter message goes out, as a target may ask for the data as soon
        // as it knows of the drag.
        XSetSelectionOwner(display, m_atoms.selection, m_source, CurrentTime);
        if (!image.empty())
            makeImageWindow(image);
    }
    ~Drag()
    {
        // On the usual path the release has already let the pointer go, and a second ungrab does
        // nothing. After a timeout this is the call that frees it.
        XUngrabPointer(m_display, CurrentTime);
        XDestroyWindow(m_display, m_source);
        if (m_image) {
            XDestroyWindow(m_display, m_image);
            XFreeColormap(m_display, m_imageColormap);
        }
        // Frees the pixel buffer as well: `XDestroyImage` releases the data handed to
        // `XCreateImage`.
        if (m_imageBits)
            XDestroyImage(m_imageBits);
        XFreeCursor(m_display, m_dragCursor);
        XFreeCursor(m_display, m_acceptedCursor);
        XFlush(m_display);
    }

    // One deadline covers everything: waiting for the grab, the drag itself and the target's
    // answers. With 60 seconds, a drag released after 50 leaves the target 10 to take the data and
    // report back.
    XdndDragSource::Outcome run(double timeoutSeconds)
    {
        Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(timeoutSeconds));
        if (!grabPointer(deadline))
            return XdndDragSource::Outcome::NotStarted;
        followPointerToStart();
        // `m_finished` is set in three places: a release over no target, a release over one that
        // refuses, and the finished message after a drop.
        while (!m_finished) {
            // Time is up: a target still under the pointer is told that the drag has left, so that
            // it does not go on waiting for it.
            if (!nextEvent(deadline)) {
                leaveTarget();
                return XdndDragSource::Outcome::Refused;
            }
        }
        return m_dropped ? XdndDragSource::Outcome::Dropped : XdndDragSource::Outcome::Refused;
    }

private:
    // An override-redirect window of the image's size that follows the pointer. With a visual
    // of 32 bits its transparent parts show through under a compositor; otherwise the image is
    // laid over the desktop's grey.
    void makeImageWindow(const XdndDragSource::Image& image)
    {
        int screen = DefaultScreen(m_display);
        XVisualInfo info {};
        bool withAlpha = XMatchVisualInfo(m_display, screen, 32, TrueColor, &info);
        Visual* visual = withAlpha ? info.visual : DefaultVisual(m_display, screen);
        int depth = withAlpha ? 32 : DefaultDepth(m_display, screen);
        m_imageColormap = XCreateColormap(m_display, m_root, visual, AllocNone);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.colormap = m_imageColormap;
        // With a depth other than the parent's, the window needs a colormap and a border pixel of
        // its own: the defaults are taken from the parent, and the server would answer with
        // BadMatch.
        attributes.border_pixel = 0;
        attributes.background_pixel = 0;
        attributes.event_mask = ExposureMask;
        // Created wholly beyond the screen's upper-left corner, so that it does not flash up there
        // before the first `moveImage`.
        m_image = XCreateWindow(m_display, m_root, -image.width - 10, -image.height - 10, unsigned(image.width),
            unsigned(image.height), 0, depth, InputOutput, visual,
            CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
        m_imageHeight = image.height;
        size_t count = image.pixels.size();
        // From `malloc` and not `new`, because `XDestroyImage` gives the buffer back with `free`.
        // If this or the next step fails, the window stays unmapped, `m_imageBits` stays null and
        // the drag runs with the cursor alone.
        auto* bits = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
        if (!bits)
            return;
        for (size_t i = 0; i < count; ++i)
            bits[i] = withAlpha ? premultiplied(image.pixels[i]) : overGrey(image.pixels[i]);
        m_imageBits = XCreateImage(m_display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(bits),
            unsigned(image.width), unsigned(image.height), 32, 0);
        // Without an image nothing has taken over the buffer, so it is freed by hand.
        if (!m_imageBits) {
            std::free(bits);
            return;
        }
        // Nothing is drawn yet: mapping brings an Expose event, and `nextEvent` paints then.
        XMapRaised(m_display, m_image);
    }

    // Compositors expect colours already multiplied by their alpha. The 127 rounds to the nearest
    // value: for 0x80FF0000 the red becomes (255 * 128 + 127) / 255 = 128, which gives 0x80800000.
    static uint32_t premultiplied(uint32_t argb)
    {
        uint32_t a = argb >> 24;
        auto scaled = [a](uint32_t c) { return (c * a + 127) / 255; };
        return a << 24 | scaled((argb >> 16) & 0xFF) << 16 | scaled((argb >> 8) & 0xFF) << 8 | scaled(argb & 0xFF);
    }

    // Blends each channel with grey by its alpha and makes the result opaque. For 0x80FF0000 the
    // red becomes (255 * 128 + 128 * 127 + 127) / 255 = 192 and green and blue 64, which gives
    // 0xFFC04040.
    static uint32_t overGrey(uint32_t argb)
    {
        constexpr uint32_t grey = 0x80;
        uint32_t a = argb >> 24;
        auto over = [a](uint32_t c) { return (c * a + grey * (255 - a) + 127) / 255; };
        return 0xFF000000u | over((argb >> 16) & 0xFF) << 16 | over((argb >> 8) & 0xFF) << 8 | over(argb & 0xFF);
    }

    void paintImage()
    {
        if (!m_image || !m_imageBits)
            return;
        GC context = XCreateGC(m_display, m_image, 0, nullptr);
        XPutImage(m_display, m_image, context, m_imageBits, 0, 0, 0, 0, unsigned(m_imageBits->width),
            unsigned(m_imageBits->height));
        XFreeGC(m_display, context);
        XFlush(m_display);
    }

    // Its lower-left corner left of the pointer at the pointer's height, so that the pointer
    // never lies over it and the window under the pointer stays the target.
    void moveImage(int x, int y)
    {
        // For a pointer at (500, 400) and an image 80 high the window goes to (468, 320) and
        // covers the rows 320 to 399, so that the pointer's row 400 stays free.
        if (m_image)
            XMoveWindow(m_display, m_image, x - XdndDragSource::imageLeftOfPointer, y - m_imageHeight);
    }

    // Swaps the cursor of the running grab. Once the button is up there is no grab left to change,
    // so the callers ask `m_released` first.
    void showAccepted(bool accepted)
    {
        XChangeActivePointerGrab(m_display, ButtonReleaseMask | PointerMotionMask,
            accepted ? m_acceptedCursor : m_dragCursor, CurrentTime);
        XFlush(m_display);
    }

    // The window's own grab is let go just before: take the pointer as soon as it is free.
    bool grabPointer(Clock::time_point deadline)
    {
        while (true) {
            // With owner events off, the events are reported to the root window, also over this
            // connection's own windows. The try comes before the look at the clock, so even a
            // timeout of 0 tries once.
            int answer = XGrabPointer(m_display, m_root, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                GrabModeAsync, None, m_dragCursor, CurrentTime);
            if (answer == GrabSuccess)
                return true;
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The pointer may already be over a target: no motion is needed to find it.
    void followPointerToStart()
    {
        Window root = None;
        Window child = None;
        int x = 0;
        int y = 0;
        int localX = 0;
        int localY = 0;
        unsigned int mask = 0;
        // Feeds the position in as if it were a motion. The query fails when the pointer is on
        // another screen, and then the first motion starts the search for a target.
        if (XQueryPointer(m_display, m_root, &root, &child, &x, &y, &localX, &localY, &mask))
            pointerMoved(x, y, CurrentTime);
    }

    // Handles one event, waiting for it if need be; false once the deadline has passed with
    // nothing queued. The clock is read only while the queue is empty, so a release that has
    // already arrived still counts after the deadline.
    bool nextEvent(Clock::time_point deadline)
    {
        // `XPending` also sends what is buffered and reads what has arrived. Polling the socket
        // without it could sleep on events that Xlib already holds in its queue.
        while (!XPending(m_display)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd connection { ConnectionNumber(m_display), POLLIN, 0 };
            // A wait lasts 100 ms at most, then the loop looks at queue and clock again. An
            // interrupted or failed poll needs no handling of its own for the same reason.
            poll(&connection, 1, int(std::min<long long>(left, 100)));
        }
        XEvent event;
        XNextEvent(m_display, &event);
        switch (event.type) {
        case MotionNotify:
            pointerMoved(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
            break;
        case ButtonRelease:
            released(event.xbutton.time);
            break;
        case ClientMessage:
            clientMessage(event.xclient);
            break;
        case Expose:
            // Exposed areas come as a series whose `count` falls to 0. The whole image is painted
            // once, at the last of them.
            if (event.xexpose.window == m_image && event.xexpose.count == 0)
                paintImage();
            break;
        case SelectionRequest:
            answerRequest(event.xselectionrequest);
            break;
        default:
            break;
        }
        return true;
    }

    // The top-most window under the point that takes drops, or None.
    Window targetAt(int x, int y)
    {
        Window window = m_root;
        while (true) {
            Window child = None;
            int localX = 0;
            int localY = 0;
            // Also tells which child of `window` holds the point, and that leads one level down on
            // each pass: from the root to a window manager's frame, then to the program's window
            // in it.
            if (!XTranslateCoordinates(m_display, m_root, window, x, y, &localX, &localY, &child))
                return None;
            // Tested before awareness, as the program's own window may take drops itself. The
            // search ends there and does not go on to what lies inside or beneath it.
            if (window == m_origin)
                return None;
            // It is the proxy's version that counts, since the proxy is the one that reads the
            // messages. The window returned is still the one under the pointer.
            if (window != m_root && awareVersion(m_display, m_atoms, proxyOf(m_display, m_atoms, window)) >= 3)
                return window;
            if (child == None)
                return None;
            window = child;
        }
    }

    // The source window always goes in the first of the five values, and the caller fills the
    // other four.
    void send(Window target, Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        // A proxy gets the message meant for the target as it is.
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        // The proxy is known for the current target only, so `m_target` and `m_targetProxy` have
        // to be set before an enter and kept until the leave is sent. With no event mask the
        // server delivers to the client that created the window.
        XSendEvent(m_display, target == m_target ? m_targetProxy : target, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Called for each motion and once for the starting position. A change of target sends leave to
    // the old one, then enter to the new one, and only then a position, the order in which a
    // target expects them.
    void pointerMoved(int x, int y, Time time)
    {
        m_x = x;
        m_y = y;
        m_time = time;
        moveImage(x, y);
        Window target = targetAt(x, y);
        if (target != m_target) {
            leaveTarget();
            m_target = target;
            if (m_target) {
                m_targetProxy = proxyOf(m_display, m_atoms, m_target);
                // The lower of both versions: a target of version 4 gets 4 from min(5, 4).
                // `clientMessage` needs it again to read the finished message.
                long version = std::min(protocolVersion, awareVersion(m_display, m_atoms, m_targetProxy));
                m_version = version;
                // The version goes in the top byte, so 5 is sent as 0x05000000. The lowest bit
                // stays 0, which says that the three types that follow are the whole list; a
                // fourth type would need that bit and a property on the source window.
                send(m_target, m_atoms.enter, version << 24, long(m_atoms.uriList), long(m_atoms.plainText),
                    long(m_atoms.utf8String));
            }
        }
        if (m_target)
            sendPosition();
    }

    // One position at a time: the next waits for the target's status.
    void sendPosition()
    {
        // Motions that come while the target is busy leave just a flag. When its status arrives,
        // `m_x` and `m_y` hold the newest point, so ten motions may cost one message.
        if (m_waitingForStatus) {
            m_positionPending = true;
            return;
        }
        m_waitingForStatus = true;
        m_positionPending = false;
        // Root coordinates share one value: (500, 400) goes out as 0x01F40190. The mask keeps the
        // sign bits of a negative y out of the half that holds x.
        send(m_target, m_atoms.position, 0, (long(m_x) << 16) | (m_y & 0xffff), long(m_time), long(m_atoms.actionCopy));
    }

    // Forgets the target together with all that was agreed with it, so that the next one starts
    // without an acceptance or an open status. Harmless when there is no target.
    void leaveTarget()
    {
        // Sent while `m_target` is still set, or `send` would miss the proxy.
        if (m_target)
            send(m_target, m_atoms.leave, 0, 0, 0, 0);
        m_target = None;
        if (m_accepted && !m_released)
            showAccepted(false);
        m_accepted = false;
        m_waitingForStatus = false;
        m_positionPending = false;
    }

    void released(Time time)
    {
        m_released = true;
        // Let go at once, not at the end of the drag: the user can work on while a slow target
        // reads the data.
        XUngrabPointer(m_display, CurrentTime);
        if (!m_target) {
            m_finished = true;
            return;
        }
        if (m_waitingForStatus) {
            // The drop goes once the target said whether it takes the files.
            m_dropTime = time;
            return;
        }
        dropOrLeave(time);
    }

    // Reached from `released` when the target's answer is already known, otherwise from
    // `clientMessage` when it comes in. A drop does not end the drag yet, as the target still has
    // to fetch the data and say that it is finished.
    void dropOrLeave(Time time)
    {
        if (m_accepted) {
            send(m_target, m_atoms.drop, 0, long(time), 0, 0);
            m_dropSent = true;
        } else {
            leaveTarget();
            m_finished = true;
        }
    }

    void clientMessage(const XClientMessageEvent& message)
    {
        // Both kinds of answer name their window in the first value. A late status from a window
        // the pointer has left is dropped here; the second test keeps a 0 there from matching an
        // empty target.
        if (Window(message.data.l[0]) != m_target || !m_target)
            return;
        if (message.message_type == m_atoms.status) {
            m_waitingForStatus = false;
            bool accepted = message.data.l[1] & 1;
            if (accepted != m_accepted && !m_released)
                showAccepted(accepted);
            m_accepted = accepted;
            // `m_dropSent` keeps a further status after the drop from sending a second one.
            if (m_released && !m_dropSent)
                dropOrLeave(m_dropTime);
            else if (m_positionPending && !m_released)
                sendPosition();
        } else if (message.message_type == m_atoms.finished && m_dropSent) {
            // Only from version 5 on does the finished message tell whether the drop succeeded.
            // From older targets its arrival counts as success.
            m_dropped = m_version < 5 || (message.data.l[1] & 1);
            m_finished = true;
        }
    }

    // Writes the data into a property of the asking window, then notifies it. The property has to
    // be there first, because the notice is the sign to read it. Anything not offered is answered
    // too, with property None, so that the asker does not wait in vain.
    void answerRequest(const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = m_display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        // Old clients may leave the property out; by convention the target's atom then serves as
        // its name.
        Atom property = request.property == None ? request.target : request.property;
        bool ours = request.selection == m_atoms.selection;
        bool text = request.target == m_atoms.plainText || request.target == m_atoms.utf8String;
        if (ours && (request.target == m_atoms.uriList || text)) {
            const std::string& bytes = text ? m_text : m_list;
            XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
            reply.xselection.property = property;
        } else if (ours && request.target == m_atoms.targets) {
            Atom offered[] = { m_atoms.targets, m_atoms.uriList, m_atoms.plainText, m_atoms.utf8String };
            // Format 32 wants an array of longs, and `Atom` is an unsigned long, so the array can
            // be passed as it is. The count is in items, not bytes.
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(offered), 4);
            reply.xselection.property = property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display;
    Window m_origin;
    Atoms m_atoms;
    Window m_root;
    Window m_source { None };
    std::string m_list;
    std::string m_text;
    // The window under the pointer that takes drops, None over anything else. `m_targetProxy` and
    // `m_version` mean something only while it is set.
    Window m_target { None };
    Window m_targetProxy { None };
    long m_version { 0 };
    int m_x { 0 };
    int m_y { 0 };
    Time m_time { CurrentTime };
    // The release's time, kept while the drop waits for a status.
    Time m_dropTime { CurrentTime };
    Cursor m_dragCursor;
    Cursor m_acceptedCursor;
    Window m_image { None };
    Colormap m_imageColormap { None };
    XImage* m_imageBits { nullptr };
    int m_imageHeight { 0 };
    bool m_accepted { false };
    // A position is out and its status is not back yet.
    bool m_waitingForStatus { false };
    bool m_positionPending { false };
    bool m_released { false };
    bool m_dropSent { false };
    bool m_dropped { false };
    bool m_finished { false };
};

// The drag that `begin` started.
struct Running {
    std::mutex lock;
    std::thread thread;
    XdndDragSource::Outcome outcome { XdndDragSource::Outcome::NotStarted };
    // From `begin` to the end of the drag's thread.
    std::atomic<bool> active { false };
};

Running& running()
{
    // Never deleted: destroying a `std::thread` that was not joined ends the program, and the
    // drag's thread keeps a reference to this state.
    static Running* state = new Running;
    return *state;
}

constexpr double dragTimeoutSeconds = 60.0;

} // namespace

std::string XdndDragSource::uriList(const std::vector<std::string>& uris)
{
    std::string list;
    for (const std::string& uri : uris)
        list += uri + "\r\n";
    return list;
}

XdndDragSource::Outcome XdndDragSource::run(const std::string& displayName, const std::vector<std::string>& uris,
    const std::string& text, unsigned long origin, double timeoutSeconds, const Image& image)
{
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return Outcome::NotStarted;
    // The `Drag` is a temporary that is gone at the end of this statement. Its destructor still
    // talks to the server, so it has to run before the display is closed.
    Outcome outcome = Drag(display, uris, text, Window(origin), image).run(timeoutSeconds);
    XCloseDisplay(display);
    return outcome;
}

bool XdndDragSource::begin(SDL_Window* window, std::vector<std::string> uris, std::string text, Image image)
{
    SDL_SysWMinfo info;
    // SDL reads the version in `info` to learn which layout the caller was built with, so it is
    // filled in before the call.
    SDL_VERSION(&info.version);
    if (!window || uris.empty() || !sdl().SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    Window origin = info.info.x11.window;
    std::string name = DisplayString(display);
    Running& state = running();
    // A drag still waiting for its target's answer is not waited for on the main thread.
    if (state.active)
        return false;
    // The earlier thread is past its work but may still be joinable, and assigning a new thread
    // over a joinable one ends the program.
    waitForEnd();
    // The pressed button's grab belongs to the window's connection: let it go to the drag's.
    XUngrabPointer(display, CurrentTime);
    // Without the flush the ungrab could stay in this connection's buffer, and the drag's thread
    // would try for a pointer that is still held.
    XFlush(display);
    std::lock_guard hold(state.lock);
    state.outcome = Outcome::NotStarted;
    // Set before the thread exists: a drag that ends at once clears it again, and setting it
    // afterwards would leave it true for good.
    state.active = true;
    Uint32 windowID = sdl().SDL_GetWindowID(window);
    state.thread = std::thread([name, uris = std::move(uris), text = std::move(text), image = std::move(image), origin,
                                   windowID, &state] {
        SignalStack::provideForThisThread();
        Outcome outcome = run(name, uris, text, origin, dragTimeoutSeconds, image);
        // The release went to the drag's connection: the window is told that the button is up.
        SDL_Event up {};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.windowID = windowID;
        up.button.button = SDL_BUTTON_LEFT;
        up.button.state = SDL_RELEASED;
        up.button.x = -1;
        up.button.y = -1;
        // Pushed for each outcome, also when the drag never got the pointer, as the window's grab
        // was given up either way.
        sdl().SDL_PushEvent(&up);
        {
            std::lock_guard done(state.lock);
            state.outcome = outcome;
        }
        state.active = false;
    });
    return true;
}

XdndDragSource::Outcome XdndDragSource::waitForEnd()
{
    Running& state = running();
    std::thread finishing;
    {
        std::lock_guard hold(state.lock);
        // Taken out under the lock but joined outside it: the thread needs the same lock to store
        // its outcome, and joining while holding it would block both for ever. A second call finds
        // no thread and returns the last outcome again.
        finishing.swap(state.thread);
    }
    if (finishing.joinable())
        finishing.join();
    std::lock_guard hold(state.lock);
    return state.outcome;
}

} // namespace orvel
