#pragma once

// Before the X headers, whose macros (None, Status) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/XWindowProperty.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace orvel::test {

// The desktop's clipboard manager, as another program on the display: it owns the
// CLIPBOARD_MANAGER selection and, when a clipboard owner asks it to SAVE_TARGETS, takes a copy of
// the clipboard's text, then answers.
class ClipboardManagerPeer {
public:
    ClipboardManagerPeer()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        auto atom = [this](const char* name) { return XInternAtom(display, name, False); };
        manager = atom("CLIPBOARD_MANAGER");
        saveTargets = atom("SAVE_TARGETS");
        clipboard = atom("CLIPBOARD");
        utf8 = atom("UTF8_STRING");
        received = atom("SAVED_TEXT");
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, manager, window, CurrentTime);
        XSync(display, False);
        owner = XGetSelectionOwner(display, manager) == window;
        server = std::thread([this] { serve(); });
    }
    ~ClipboardManagerPeer()
    {
        if (!display)
            return;
        stopped = true;
        server.join();
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    bool ownsTheSelection() const { return owner; }

    // Every text stored so far, in order.
    std::vector<std::string> saved()
    {
        std::lock_guard guard(mutex);
        return texts;
    }

private:
    void serve()
    {
        while (!stopped) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            pollfd connection { ConnectionNumber(display), POLLIN, 0 };
            poll(&connection, 1, 20);
        }
    }

    void handle(const XEvent& event)
    {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            if (request.selection == manager && request.target == saveTargets && !waiting) {
                pending = request;
                waiting = true;
                XConvertSelection(display, clipboard, utf8, received, window, CurrentTime);
                XFlush(display);
            } else {
                answer(request, None);
            }
        } else if (event.type == SelectionNotify && event.xselection.selection == clipboard && waiting) {
            if (event.xselection.property != None) {
                std::lock_guard guard(mutex);
                texts.push_back(takeWindowProperty(display, window, received));
            }
            waiting = false;
            answer(pending, pending.property != None ? pending.property : pending.target);
        }
    }

    void answer(const XSelectionRequestEvent& request, Atom property)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = property;
        reply.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    Display* display { nullptr };
    ::Window window { None };
    Atom manager {}, saveTargets {}, clipboard {}, utf8 {}, received {};
    bool owner { false };
    bool waiting { false };
    XSelectionRequestEvent pending {};
    std::atomic<bool> stopped { false };
    std::mutex mutex;
    std::vector<std::string> texts;
    std::thread server;
};

} // namespace orvel::test
