/*
 * Uses one button from two threads at a time: first while other members join and leave its
 * exclusion group, then while one thread draws it and another sends it mouse events. Reports go to
 * a shared counter, which is atomic because group members report from both threads. The totals are
 * checked after the threads are joined, when nothing can change them any more.
 */
#include "core/MessageHandler.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

class CountingHandler : public MessageHandler {
public:
    void handle(Message*) override { ++reports; }
    std::atomic<int> reports { 0 };
};

// Returns the button already retained; the caller has to release it.
Button* makeMember(const char* group, MessageHandler* handler)
{
    auto* button = new Button;
    button->retain();
    button->messageHandler = handler;
    button->setMutualExclusionGroup(group);
    return button;
}

// Members come and go on one thread while another keeps pressing one member: the walk over
// the group must only ever reach members that are still in it.
TEST(ButtonConcurrencyTest, GroupMembersLeavingWhileAnotherGoesDownAreNeverLost)
{
    constexpr int rounds = 300;
    const char* group = "ButtonConcurrencyTest.group";
    CountingHandler handler;
    Button* pressed = makeMember(group, &handler);

    std::thread presser([&] {
        for (int i = 0; i < rounds; ++i)
            pressed->setDown(true, true);
    });
    std::thread churner([&] {
        for (int i = 0; i < rounds; ++i) {
            Button* passing = makeMember(group, &handler);
            passing->setDown(i % 2 == 0, false);
            passing->release();
        }
    });
    presser.join();
    churner.join();

    // Every press reported itself; what the others reported depends on the interleaving.
    EXPECT_GE(handler.reports.load(), rounds);
    handler.reports = 0;
    // With the passing members gone, one more press must give exactly one report and leave this
    // button as the group's pressed member.
    pressed->setDown(true, true);
    EXPECT_EQ(handler.reports.load(), 1);
    EXPECT_EQ(Button::findGroupDown(group), pressed);
    pressed->release();
}

TEST(ButtonConcurrencyTest, DrawingWhileTheMouseChangesTheButtonIsSafe)
{
    auto* button = new Button;
    button->retain();
    button->setFrame({ 0, 0, 80, 24 });
    button->sendOnPress = true;
    CountingHandler handler;
    button->messageHandler = &handler;
    std::atomic<bool> done { false };

    std::thread renderer([&] {
        test::DrawCallRecorder recorder;
        while (!done.load()) {
            recorder.calls.clear();
            button->drawContent(&recorder, { 0, 0, 80, 24 });
        }
    });
    Event event;
    event.localX = 10;
    event.localY = 10;
    for (int i = 0; i < 300; ++i) {
        event.type = LeftMouseDown;
        button->leftMouseDown(event);
        event.type = LeftMouseUp;
        button->leftMouseUp(event);
        button->simulateClick();
        // A time just after the flash began is passed in, so the test need not wait for a real
        // one.
        button->finishFlashIfDue(button->flashStartTime() + 1);
    }
    // The renderer loops until this is set, so it has to come before the join.
    done = true;
    renderer.join();
    // Each round must report exactly twice, 300 * 2 = 600; a lost or doubled report changes the
    // total.
    EXPECT_EQ(handler.reports.load(), 600);
    button->release();
}

} // namespace
