#include "platform/linux/XdndDragSource.h"

#include "XdndTestPeers.h"

#include <future>

using namespace orvel;
using namespace orvel::test;

namespace {

TEST(XdndDragSourceTest, UriListEndsEveryLineWithCarriageReturnLineFeed)
{
    EXPECT_EQ(XdndDragSource::uriList({ "file:///a", "file:///b%20c" }), "file:///a\r\nfile:///b%20c\r\n");
    EXPECT_EQ(XdndDragSource::uriList({}), "");
}

TEST(XdndDragSourceTest, AnotherProgramsWindowReceivesTheFilesOrRefusesThem)
{
    struct Case {
        bool accepts;
        XdndDragSource::Outcome outcome;
        const char* messages;
        const char* uris;
    } cases[] = {
        { true, XdndDragSource::Outcome::Dropped, "enter position drop", "file:///tmp/a%20b.jpg\r\nfile:///tmp/c.jpg\r\n" },
        { false, XdndDragSource::Outcome::Refused, "enter position leave", "" },
    };
    for (const Case& c : cases) {
        DropTarget target(c.accepts);
        Pointer hand;
        ASSERT_NE(target.display, nullptr);
        ASSERT_NE(hand.display, nullptr);
        // The button is down outside the target when the drag takes the pointer over.
        hand.moveTo(20, 20);
        hand.button(true);
        auto drag = std::async(std::launch::async, [] {
            return XdndDragSource::run("", { "file:///tmp/a%20b.jpg", "file:///tmp/c.jpg" }, 0, 20.0);
        });
        ASSERT_TRUE(hand.waitUntilTakenOver());
        hand.moveTo(350, 250);
        auto served = std::async(std::launch::async, [&] { return target.serveDrag(); });
        // Release once the target has seen where the drag is.
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!target.positionSeen && Clock::now() < deadline)
            served.wait_for(std::chrono::milliseconds(10));
        hand.button(false);
        EXPECT_TRUE(served.get()) << c.accepts;
        EXPECT_EQ(drag.get(), c.outcome) << c.accepts;
        EXPECT_EQ(target.messages, c.messages);
        EXPECT_EQ(target.offeredType, XInternAtom(target.display, "text/uri-list", False));
        EXPECT_EQ(target.uris, c.uris);
    }
}

TEST(XdndDragSourceTest, ReleaseOverNothingThatTakesFilesIsRefused)
{
    Pointer hand;
    ASSERT_NE(hand.display, nullptr);
    hand.moveTo(5, 5);
    hand.button(true);
    auto drag = std::async(std::launch::async, [] { return XdndDragSource::run("", { "file:///tmp/a.jpg" }, 0, 20.0); });
    ASSERT_TRUE(hand.waitUntilTakenOver());
    hand.button(false);
    EXPECT_EQ(drag.get(), XdndDragSource::Outcome::Refused);
}

} // namespace
