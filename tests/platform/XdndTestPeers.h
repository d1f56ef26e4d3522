#pragma once

// Before the X headers, whose macros (None, Status) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/XWindowProperty.h"

#include <atomic>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace orvel::test {

using Clock = std::chrono::steady_clock;

// The X server resets once its last client has gone, and refuses connections meanwhile: one
// connection stays open for the whole run, so that each test's own ones always get through.
inline Display* keptConnection()
{
    static Display* kept = XOpenDisplay(nullptr);
    return kept;
}

// A window of another program that takes XDND drops: it answers every position with its
// decision and, on the drop, reads the offered "text/uri-list".
class DropTarget {
public:
    // A window of 200 x 150 at (x, y) on the screen, which asks for the drop in `wanted`; on
    // the display of $DISPLAY unless one is named. Through a proxy, the window names in
    // "XdndProxy" another, unmapped one that takes drops and the messages, as GTK's do.
    explicit DropTarget(bool accepts, int x = 300, int y = 200, const char* wanted = "text/uri-list",
        const char* displayName = nullptr, bool throughProxy = false)
        : m_accepts(accepts)
    {
        keptConnection();
        display = XOpenDisplay(displayName);
        if (!display)
            return;
        auto atom = [this](const char* name) { return XInternAtom(display, name, False); };
        aware = atom("XdndAware");
        enter = atom("XdndEnter");
        position = atom("XdndPosition");
        status = atom("XdndStatus");
        leave = atom("XdndLeave");
        drop = atom("XdndDrop");
        finished = atom("XdndFinished");
        selection = atom("XdndSelection");
        uriList = atom(wanted);
        received = atom("RECEIVED_URIS");
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 200, 150, 0, 0, 0);
        ::Window speaker = window;
        if (throughProxy) {
            speaker = XCreateSimpleWindow(display, DefaultRootWindow(display), -100, -100, 1, 1, 0, 0, 0);
            Atom proxy = atom("XdndProxy");
            for (::Window named : { window, speaker })
                XChangeProperty(display, named, proxy, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&speaker), 1);
        }
        unsigned long version = 5;
        XChangeProperty(display, speaker, aware, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&version), 1);
        XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
        XMapRaised(display, window);
        XFlush(display);
        waitFor([&](const XEvent& e) { return e.type == MapNotify; });
    }
    ~DropTarget()
    {
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    // Serves the drag until it leaves, or drops and is finished; false when it took too long.
    bool serveDrag()
    {
        return waitFor([&](const XEvent& e) {
            if (e.type == SelectionNotify) {
                readURIs();
                sendFinished(true);
                return true;
            }
            if (e.type != ClientMessage)
                return false;
            const XClientMessageEvent& m = e.xclient;
            source = ::Window(m.data.l[0]);
            addressedTo = m.window;
            if (m.message_type == enter) {
                messages += "enter ";
                for (int i = 2; i < 5; ++i)
                    offeredTypes.push_back(Atom(m.data.l[i]));
            } else if (m.message_type == position) {
                if (!positionSeen.exchange(true))
                    messages += "position ";
                sendStatus();
            } else if (m.message_type == leave) {
                messages += "leave";
                return true;
            } else if (m.message_type == drop) {
                messages += "drop";
                XConvertSelection(display, selection, uriList, received, window, Time(m.data.l[2]));
                XFlush(display);
            }
            return false;
        });
    }

    Display* display { nullptr };
    ::Window window { None };
    ::Window source { None };
    // The window the last message named: the target's own, also through a proxy.
    ::Window addressedTo { None };
    std::vector<Atom> offeredTypes;
    std::string messages;
    std::string uris;
    std::atomic<bool> positionSeen { false };

private:
    template <typename Done> bool waitFor(Done done)
    {
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (done(event))
                    return true;
            }
            pollfd connection { ConnectionNumber(display), POLLIN, 0 };
            poll(&connection, 1, 50);
        }
        return false;
    }
    void reply(Atom type, long l1, long l2)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = source;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[4] = long(XInternAtom(display, "XdndActionCopy", False));
        XSendEvent(display, source, False, NoEventMask, &event);
        XFlush(display);
    }
    void sendStatus() { reply(status, m_accepts ? 1 : 0, 0); }
    void sendFinished(bool accepted) { reply(finished, accepted ? 1 : 0, 0); }
    void readURIs() { uris = takeWindowProperty(display, window, received); }

    bool m_accepts;
    Atom aware, enter, position, status, leave, drop, finished, selection, uriList, received;
};

// The user's hand: the pointer and its first button, through the XTEST extension.
class Pointer {
public:
    Pointer()
    {
        keptConnection();
        display = XOpenDisplay(nullptr);
    }
    ~Pointer()
    {
        if (display) {
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
            XCloseDisplay(display);
        }
    }
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    }
    // Until another client holds the pointer: a grab of our own succeeds only while none does.
    bool waitUntilTakenOver()
    {
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            int answer = XGrabPointer(display, DefaultRootWindow(display), False, ButtonReleaseMask, GrabModeAsync,
                GrabModeAsync, None, None, CurrentTime);
            if (answer == AlreadyGrabbed)
                return true;
            XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            std::this_thread::yield();
        }
        return false;
    }
    Display* display { nullptr };
};

} // namespace orvel::test
