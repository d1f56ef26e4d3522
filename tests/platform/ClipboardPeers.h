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

// Another program on the display that owns one selection and answers its requests on a thread
// of its own, through its own connection.
class SelectionPeer {
public:
    explicit SelectionPeer(const char* selectionName)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        selection = atom(selectionName);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, selection, window, CurrentTime);
        XSync(display, False);
        owner = XGetSelectionOwner(display, selection) == window;
    }
    virtual ~SelectionPeer() { stop(); }

    bool ownsTheSelection() const { return owner; }

protected:
    // Called by the subclass once it is built.
    void start()
    {
        if (display)
            server = std::thread([this] { serve(); });
    }
    // Called by the subclass before it goes.
    void stop()
    {
        if (!display)
            return;
        stopped = true;
        if (server.joinable())
            server.join();
        XDestroyWindow(display, window);
        XCloseDisplay(display);
        display = nullptr;
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    virtual void handle(const XEvent&) = 0;

    void answer(const XSelectionRequestEvent& request, Atom property) { answerSelectionRequest(display, request, property); }

    Display* display { nullptr };
    ::Window window { None };
    Atom selection {};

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

    bool owner { false };
    std::atomic<bool> stopped { false };
    std::thread server;
};

// A program that copied a text: it owns CLIPBOARD and gives its text as UTF8_STRING.
class ClipboardOwnerPeer : public SelectionPeer {
public:
    explicit ClipboardOwnerPeer(std::string text)
        : SelectionPeer("CLIPBOARD")
        , m_text(std::move(text))
    {
        if (!display)
            return;
        utf8 = atom("UTF8_STRING");
        start();
    }
    ~ClipboardOwnerPeer() override { stop(); }

private:
    void handle(const XEvent& event) override
    {
        if (event.type != SelectionRequest)
            return;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        if (request.target != utf8 || request.property == None) {
            answer(request, None);
            return;
        }
        XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(m_text.data()), int(m_text.size()));
        answer(request, request.property);
    }

    std::string m_text;
    Atom utf8 {};
};

// The desktop's clipboard manager: it owns CLIPBOARD_MANAGER and, when a clipboard owner asks it
// to SAVE_TARGETS, takes a copy of the clipboard's text, then answers.
class ClipboardManagerPeer : public SelectionPeer {
public:
    ClipboardManagerPeer()
        : SelectionPeer("CLIPBOARD_MANAGER")
    {
        if (!display)
            return;
        saveTargets = atom("SAVE_TARGETS");
        clipboard = atom("CLIPBOARD");
        utf8 = atom("UTF8_STRING");
        received = atom("SAVED_TEXT");
        start();
    }
    ~ClipboardManagerPeer() override { stop(); }

    // Every text stored so far, in order.
    std::vector<std::string> saved()
    {
        std::lock_guard guard(mutex);
        return texts;
    }

private:
    void handle(const XEvent& event) override
    {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            if (request.target == saveTargets && !waiting) {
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

    Atom saveTargets {}, clipboard {}, utf8 {}, received {};
    bool waiting { false };
    XSelectionRequestEvent pending {};
    std::mutex mutex;
    std::vector<std::string> texts;
};

} // namespace orvel::test
