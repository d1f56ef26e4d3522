/*
 * Runs real drags against the X server, with the test playing both the user's hand and the
 * receiving program. The drag blocks until it ends, so it runs in its own std::async thread while
 * the test's thread moves the pointer. Each drag test keeps one order: press the button, start the
 * drag, wait until it has grabbed the pointer, move if needed, release, then collect the outcome.
 * Where a receiver takes part it answers from a further thread, and its plain fields are read only
 * after that thread's future has been collected.
 */
#include "platform/linux/XdndDragSource.h"

#include "XdndTestPeers.h"

#include <chrono>
#include <future>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

TEST(XdndDragSourceTest, UriListEndsEveryLineWithCarriageReturnLineFeed)
{
    // The second address is already percent-encoded and must come through as it is: its %20 is not
    // encoded again.
    EXPECT_EQ(XdndDragSource::uriList({ "file:///a", "file:///b%20c" }), "file:///a\r\nfile:///b%20c\r\n");
    EXPECT_EQ(XdndDragSource::uriList({}), "");
}

TEST(XdndDragSourceTest, AnotherProgramsWindowReceivesTheFilesOrRefusesThem)
{
    // One row per receiver: whether it accepts, the type it asks for, and what must then arrive.
    // The first two rows drop the same files but get different text, encoded addresses for
    // text/uri-list and plain paths for UTF8_STRING.
    struct Case {
        bool accepts;
        const char* wanted;
        bool throughProxy;
        XdndDragSource::Outcome outcome;
        const char* messages;
        const char* received;
    } cases[] = {
        { true, "text/uri-list", false, XdndDragSource::Outcome::Dropped, "enter position drop",
            "file:///tmp/a%20b.jpg\r\nfile:///tmp/c.jpg\r\n" },
        { true, "UTF8_STRING", false, XdndDragSource::Outcome::Dropped, "enter position drop",
            "/tmp/a b.jpg\n/tmp/c.jpg" },
        { false, "text/uri-list", false, XdndDragSource::Outcome::Refused, "enter position leave", "" },
        { true, "text/uri-list", true, XdndDragSource::Outcome::Dropped, "enter position drop",
            "file:///tmp/a%20b.jpg\r\nfile:///tmp/c.jpg\r\n" },
    };
    for (const Case& c : cases) {
        // The proxy row asks for the same type as the first, so the trace names it by its proxy
        // instead.
        SCOPED_TRACE(c.throughProxy ? "through a proxy" : c.wanted);
        // Asked for at (300, 200) with a size of 200 x 150, so the later move to (350, 250) lands
        // inside it and the start at (20, 20) outside.
        DropTarget target(c.accepts, 300, 200, c.wanted, nullptr, c.throughProxy);
        Pointer hand;
        ASSERT_NE(target.display, nullptr);
        ASSERT_NE(hand.display, nullptr);
        // The button is down outside the target when the drag takes the pointer over.
        hand.moveTo(20, 20);
        hand.button(true);
        auto drag = std::async(std::launch::async, [] {
            return XdndDragSource::run("", { "file:///tmp/a%20b.jpg", "file:///tmp/c.jpg" }, "/tmp/a b.jpg\n/tmp/c.jpg",
                0, 20.0);
        });
        ASSERT_TRUE(hand.waitUntilTakenOver());
        hand.moveTo(350, 250);
        // Starting this after the move loses nothing: messages wait in the target's own connection
        // until they are read.
        auto served = std::async(std::launch::async, [&] { return target.serveDrag(); });
        // Release once the target has seen where the drag is.
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        // positionSeen is atomic because the serving thread sets it while this loop reads it. The
        // wait on the future serves as a pause of up to 10 ms.
        while (!target.positionSeen && Clock::now() < deadline)
            served.wait_for(std::chrono::milliseconds(10));
        hand.button(false);
        EXPECT_TRUE(served.get()) << c.wanted;
        EXPECT_EQ(drag.get(), c.outcome) << c.wanted;
        // The target logs "position" once however many it receives, so the text does not depend on
        // how often the drag reports.
        EXPECT_EQ(target.messages, c.messages);
        auto atom = [&](const char* name) { return XInternAtom(target.display, name, False); };
        EXPECT_EQ(target.offeredTypes,
            (std::vector<Atom> { atom("text/uri-list"), atom("text/plain;charset=utf-8"), atom("UTF8_STRING") }));
        EXPECT_EQ(target.uris, c.received) << c.wanted;
        // Through a proxy the messages go to another window, but must still name the target's own.
        EXPECT_EQ(target.addressedTo, target.window);
    }
}

// No drop target is created here, so the release ends in the same outcome as a target that
// declines.
TEST(XdndDragSourceTest, ReleaseOverNothingThatTakesFilesIsRefused)
{
    Pointer hand;
    ASSERT_NE(hand.display, nullptr);
    hand.moveTo(5, 5);
    hand.button(true);
    auto drag = std::async(std::launch::async, [] { return XdndDragSource::run("", { "file:///tmp/a.jpg" }, "/tmp/a.jpg", 0, 20.0); });
    ASSERT_TRUE(hand.waitUntilTakenOver());
    hand.button(false);
    EXPECT_EQ(drag.get(), XdndDragSource::Outcome::Refused);
}

// The drag's picture is a window of its own above the others that follows the pointer, its
// lower-left corner left of the pointer at the pointer's height; it goes with the drag.
TEST(XdndDragSourceTest, TheDragImageFollowsThePointerAndGoesWithTheDrag)
{
    Pointer hand;
    ASSERT_NE(hand.display, nullptr);
    Display* watcher = hand.display;
    Window root = DefaultRootWindow(watcher);
    constexpr int width = 40;
    constexpr int height = 30;
    // The shown picture's window: mapped, override-redirect, of the image's size; its place.
    auto imageAt = [&](int& x, int& y) {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        bool found = false;
        if (!XQueryTree(watcher, root, &rootReturn, &parent, &children, &count))
            return false;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes {};
            if (!XGetWindowAttributes(watcher, children[i], &attributes))
                continue;
            // The size tells the picture from other override-redirect windows, so the test uses an
            // unusual 40 x 30.
            found = attributes.override_redirect && attributes.map_state == IsViewable && attributes.width == width
                && attributes.height == height && attributes.c_class == InputOutput;
            if (found) {
                x = attributes.x;
                y = attributes.y;
            }
        }
        if (children)
            XFree(children);
        return found;
    };
    auto waitForImageAt = [&](int wantedX, int wantedY) {
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        int x = 0;
        int y = 0;
        while (Clock::now() < deadline) {
            // Polls, because the drag moves its window from another thread some time after the
            // pointer has moved.
            if (imageAt(x, y) && x == wantedX && y == wantedY)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Reports the last place seen, or 0, 0 if no picture was ever found.
        ADD_FAILURE() << "the image is at " << x << ", " << y;
        return false;
    };

    XdndDragSource::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width * height), 0x80FF0000u);
    hand.moveTo(100, 100);
    hand.button(true);
    // The image is captured by reference and declared before the future, whose destructor waits
    // for the drag, so it outlives the drag even when an assertion returns early.
    auto drag = std::async(std::launch::async, [&image] {
        return XdndDragSource::run("", { "file:///tmp/a.jpg" }, "/tmp/a.jpg", 0, 20.0, image);
    });
    ASSERT_TRUE(hand.waitUntilTakenOver());
    hand.moveTo(200, 150);
    // X gives a window's top-left corner, so the height is subtracted: 150 - 30 puts the top at
    // 120.
    EXPECT_TRUE(waitForImageAt(200 - XdndDragSource::imageLeftOfPointer, 150 - height));
    hand.moveTo(260, 190);
    EXPECT_TRUE(waitForImageAt(260 - XdndDragSource::imageLeftOfPointer, 190 - height));
    hand.button(false);
    EXPECT_EQ(drag.get(), XdndDragSource::Outcome::Refused);
    int x = 0;
    int y = 0;
    XSync(watcher, False);
    // A single look without polling: the picture must already be gone when the drag returns.
    EXPECT_FALSE(imageAt(x, y)) << "the image went with the drag";
}

} // namespace
