// Items copied in the program and then pasted by another program once the program has quit:
// the desktop's clipboard manager keeps what the program hands it at the end, whole, however
// large; without a manager the clipboard ends with the program.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramUnderTest.h"
#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

// After the test's support, whose names the X macros (None, Status) would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/XWindowProperty.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// One connection of a client of the display with a window of its own.
struct XClient {
    XClient()
    {
        display = XOpenDisplay(VirtualDisplay::shared().name().c_str());
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
    }
    ~XClient()
    {
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // Hands each event to `wanted` until it answers true; false once `seconds` have passed.
    bool waitFor(const std::function<bool(XEvent&)>& wanted, int seconds = 15)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (wanted(event))
                    return true;
            }
            pollfd fd { ConnectionNumber(display), POLLIN, 0 };
            poll(&fd, 1, 20);
        }
        return false;
    }

    // The selection converted to `target`, read whole, also when its owner sends it in pieces
    // (INCR); nothing when the selection has no owner or refuses.
    std::optional<std::string> convert(Atom selection, Atom target)
    {
        Atom property = atom("QF_TEST_PASTED");
        Atom incremental = atom("INCR");
        XConvertSelection(display, selection, target, property, window, CurrentTime);
        XFlush(display);
        bool refused = false;
        bool answered = waitFor([&](XEvent& event) {
            if (event.type != SelectionNotify || event.xselection.selection != selection)
                return false;
            refused = event.xselection.property == None;
            return true;
        });
        if (!answered || refused)
            return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
        if (data)
            XFree(data);
        if (type != incremental)
            return orvel::test::takeWindowProperty(display, window, property);
        // Deleting the INCR property asks for the first piece; an empty piece ends the transfer.
        XDeleteProperty(display, window, property);
        XFlush(display);
        std::string whole;
        for (;;) {
            bool piece = waitFor([&](XEvent& event) {
                return event.type == PropertyNotify && event.xproperty.atom == property
                    && event.xproperty.state == PropertyNewValue;
            });
            if (!piece)
                return std::nullopt;
            std::string bytes = orvel::test::takeWindowProperty(display, window, property);
            XFlush(display);
            if (bytes.empty())
                return whole;
            whole += bytes;
        }
    }

    Display* display { nullptr };
    ::Window window {};
};

// The desktop's clipboard manager: owns CLIPBOARD_MANAGER; asked to SAVE_TARGETS by the
// clipboard's owner, it takes the clipboard's text and answers, and from then on owns the
// clipboard itself and gives that text to whoever pastes.
class KeepingClipboardManager {
public:
    KeepingClipboardManager()
    {
        if (!client.display)
            return;
        manager = client.atom("CLIPBOARD_MANAGER");
        clipboard = client.atom("CLIPBOARD");
        utf8 = client.atom("UTF8_STRING");
        targets = client.atom("TARGETS");
        saveTargets = client.atom("SAVE_TARGETS");
        XSetSelectionOwner(client.display, manager, client.window, CurrentTime);
        XSync(client.display, False);
        owner = XGetSelectionOwner(client.display, manager) == client.window;
        server = std::thread([this] { serve(); });
    }
    ~KeepingClipboardManager()
    {
        stopped = true;
        if (server.joinable())
            server.join();
    }

    bool ownsTheManagerSelection() const { return owner; }
    // Every text kept so far, in order.
    std::vector<std::string> kept()
    {
        std::lock_guard guard(mutex);
        return texts;
    }

private:
    void serve()
    {
        while (!stopped) {
            client.waitFor(
                [&](XEvent& event) {
                    if (event.type == SelectionRequest)
                        answer(event.xselectionrequest);
                    return stopped.load();
                },
                1);
        }
    }

    void answer(const XSelectionRequestEvent& request)
    {
        Atom property = None;
        if (request.selection == manager && request.target == saveTargets) {
            if (std::optional<std::string> text = client.convert(clipboard, utf8)) {
                std::lock_guard guard(mutex);
                texts.push_back(*text);
                current = *text;
                XSetSelectionOwner(client.display, clipboard, client.window, CurrentTime);
            }
            property = request.property != None ? request.property : request.target;
        } else if (request.selection == clipboard && request.property != None && current) {
            if (request.target == utf8) {
                XChangeProperty(client.display, request.requestor, request.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(current->data()), int(current->size()));
                property = request.property;
            } else if (request.target == targets) {
                Atom offered[] = { targets, utf8 };
                XChangeProperty(client.display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 2);
                property = request.property;
            }
        }
        orvel::test::answerSelectionRequest(client.display, request, property);
    }

    XClient client;
    Atom manager {}, clipboard {}, utf8 {}, targets {}, saveTargets {};
    bool owner { false };
    std::optional<std::string> current;
    std::atomic<bool> stopped { false };
    std::mutex mutex;
    std::vector<std::string> texts;
    std::thread server;
};

// What another program pastes from the desktop's clipboard as text; nothing when no one owns it.
std::optional<std::string> pasteText()
{
    XClient reader;
    if (!reader.display)
        return std::nullopt;
    return reader.convert(reader.atom("CLIPBOARD"), reader.atom("UTF8_STRING"));
}

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class ClipboardAfterQuit : public ::testing::Test {
protected:
    // A folder of `count` pictures whose names are long, so that their paths make a large text.
    std::vector<std::string> makePictures(const fs::path& folder, int count)
    {
        fs::create_directories(folder);
        fs::path first = folder / "picture.png";
        makeTestPicture(first);
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            std::string number = std::to_string(1000 + i);
            fs::path path = folder / (number + std::string(200, 'x') + number + ".png");
            fs::copy_file(first, path);
            paths.push_back(path.string());
        }
        fs::remove(first);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    void start()
    {
        program.emplace(home);
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
        panels.emplace(*program, *window);
    }
    // Quits through the menu; the save dialog that a changed catalogue brings gets that answer.
    void quit(const std::string& answer = "Don't Save")
    {
        bool changed = panels->currentCatalogue()["dirty"].get<bool>();
        window->chooseMenuItem("Quillframe", "Quit Quillframe");
        if (changed) {
            auto isAnswer = [&](const json& view) {
                return view["class"] == "Button" && view.value("caption", "") == answer && view["visible"];
            };
            json views = program->waitForQuery({ { "command", "views" }, { "window", window->index() } },
                [&](const json& tree) { return !MainWindow::findViews(tree, isAnswer).empty(); }, "the save dialog");
            window->click(MainWindow::findViews(views, isAnswer).at(0)["frame"]);
        }
        EXPECT_EQ(program->waitForExit(), 0);
        panels.reset();
        window.reset();
        program.reset();
    }
    // Shows the folder's group in the grid and copies one item shown, or all of them.
    std::string copyItemsOf(const fs::path& folder, size_t count, bool all)
    {
        panels->clickNamed(folder.filename().string());
        program->waitUntil([&] { return panels->gridNames().size() == count; }, "the items in the grid");
        window->waitUntilDrawn();
        json shown = panels->grid();
        // The grid's first cell, at its top left: a cell of a long strip may lie out of view.
        json first = shown["objects"].at(0);
        auto before = [](const json& a, const json& b) {
            return std::pair(a["cell"]["x"].get<double>(), a["cell"]["y"].get<double>())
                < std::pair(b["cell"]["x"].get<double>(), b["cell"]["y"].get<double>());
        };
        for (const json& object : shown["objects"])
            if (before(object, first))
                first = object;
        panels->clickNamed(first["name"]);
        if (all)
            window->key("a", { "ctrl" });
        size_t selected = all ? count : 1;
        program->waitUntil([&] { return panels->grid()["selected"].size() == selected; }, "the items selected");
        window->key("c", { "ctrl" });
        program->waitForTicks(3);
        return first["name"];
    }

    ProgramHome home;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
};

// Several runs, each copying a few or many items and quitting: another program then pastes
// exactly the paths of the items copied, however large the text (the program hands it to the
// manager in pieces).
TEST_F(ClipboardAfterQuit, TheClipboardManagerKeepsWhatWasCopiedWholeAfterEachQuit)
{
    fs::path many = home.path() / "Many";
    std::vector<std::string> paths = makePictures(many, 1300);
    size_t bytes = 0;
    for (const std::string& path : paths)
        bytes += path.size() + 1;
    ASSERT_GT(bytes, 300000u) << "a text that the program must hand over in pieces";

    start();
    panels->dropFolder(many, 0);
    program->waitUntil([&] { return program->ask("previews")["stored"].get<int>() >= int(paths.size()); },
        "the previews stored");
    quit("Save");

    const bool copiesAll[] = { true, false, true, true, false, true };
    for (size_t run = 0; run < std::size(copiesAll); ++run) {
        KeepingClipboardManager manager;
        ASSERT_TRUE(manager.ownsTheManagerSelection());
        start();
        std::string clicked = copyItemsOf(many, paths.size(), copiesAll[run]);
        quit();
        std::string clickedPath = (many / (clicked + ".png")).string();
        std::vector<std::string> expected = copiesAll[run] ? paths : std::vector<std::string> { clickedPath };
        std::optional<std::string> pasted = pasteText();
        ASSERT_TRUE(pasted.has_value()) << "run " << run;
        EXPECT_EQ(pasted->size() + 1, copiesAll[run] ? bytes : clickedPath.size() + 1) << "run " << run;
        EXPECT_EQ(sortedLines(*pasted), expected) << "run " << run;
        EXPECT_EQ(manager.kept().size(), 1u) << "run " << run;
    }
}

// Without a clipboard manager nothing can keep the clip: the program ends at once and the
// clipboard has no owner any more, so a paste finds nothing.
TEST_F(ClipboardAfterQuit, WithoutAManagerTheClipboardEndsWithTheProgram)
{
    fs::path few = home.path() / "Few";
    std::vector<std::string> paths = makePictures(few, 2);
    start();
    panels->dropFolder(few, 0);
    copyItemsOf(few, paths.size(), true);
    quit();
    EXPECT_EQ(pasteText(), std::nullopt);
}

} // namespace
