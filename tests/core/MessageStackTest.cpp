/*
 * Checks messages that retain their sender, and a stack that takes messages from any thread and
 * hands them to handle() when its owner calls processAll(). The stack owns what is added: a
 * message is deleted right after its handling, or undelivered by clearAll() or the destructor.
 * CountedMessage reports each deletion to a shared counter, and RecordingStack notes that counter
 * during each handling, which makes the moment of deletion visible.
 */
#include "core/MenuMessage.h"
#include "core/Message.h"
#include "core/MessageStack.h"
#include "core/Object.h"
#include "core/StringMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace orvel;

namespace {

// Counts its deletions, so that tests see who deleted a message and when.
class CountedMessage : public Message {
public:
    // Keeps a reference to the counter, which must therefore outlive the message.
    CountedMessage(int id, std::atomic<int>& deletions)
        : Message(id, nullptr)
        , m_deletions(deletions)
    {
    }
    ~CountedMessage() override { ++m_deletions; }

private:
    std::atomic<int>& m_deletions;
};

class RecordingStack : public MessageStack {
public:
    // Only the id is stored, because the message is deleted once this returns.
    void handle(Message* message) override
    {
        handled.push_back(message->id());
        deletionsSeenWhileHandling.push_back(deletions.load());
        if (onHandle)
            onHandle(message);
    }

    CountedMessage* makeMessage(int id) { return new CountedMessage(id, deletions); }

    std::atomic<int> deletions { 0 };
    std::vector<int> handled;
    std::vector<int> deletionsSeenWhileHandling;
    std::function<void(Message*)> onHandle;
};

TEST(MessageTest, RetainsItsSenderForItsLife)
{
    auto* sender = new Object;
    sender->retain(); // keeps it alive through the test whatever a sweep does
    auto* message = new Message(7, sender);
    EXPECT_EQ(message->id(), 7);
    EXPECT_EQ(message->sender(), sender);
    // One count is the test's own and one is the message's.
    EXPECT_EQ(sender->retainCount(), 2);

    auto* other = new Object;
    other->retain();
    message->setSender(other);
    EXPECT_EQ(sender->retainCount(), 1);
    EXPECT_EQ(other->retainCount(), 2);
    message->setSender(other);
    EXPECT_EQ(other->retainCount(), 2) << "setting the same sender again must not release it";

    delete message;
    EXPECT_EQ(other->retainCount(), 1);
    sender->release();
    other->release();
}

TEST(MessageTest, KindsCarryTheirIdsAndDefaults)
{
    Message plain;
    EXPECT_EQ(plain.id(), 0);
    EXPECT_EQ(plain.sender(), nullptr);

    StringMessage text;
    EXPECT_EQ(text.id(), -1);
    EXPECT_EQ(text.sender(), nullptr);
    EXPECT_TRUE(text.text.isEmpty());

    MenuMessage menu;
    EXPECT_EQ(menu.id(), -3);
    EXPECT_EQ(menu.identifier, 0);
    EXPECT_EQ(menu.index, 0);
    EXPECT_EQ(menu.tag, -1);
}

TEST(MessageStackTest, ProcessAllHandlesInArrivalOrderAndDeletesEachAfterItsHandling)
{
    RecordingStack stack;
    for (int id : { 3, 1, 2 })
        stack.add(stack.makeMessage(id));
    EXPECT_EQ(stack.deletions, 0);

    stack.processAll();
    EXPECT_EQ(stack.handled, (std::vector<int> { 3, 1, 2 }));
    // The first message sees 0 deletions, the second 1 and the third 2: each was deleted before
    // the next was handled, not all together at the end.
    EXPECT_EQ(stack.deletionsSeenWhileHandling, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(stack.deletions, 3);
    EXPECT_TRUE(stack.isEmpty());
}

TEST(MessageStackTest, MessageAddedByAHandlerWaitsForTheNextProcessAll)
{
    RecordingStack stack;
    // Message 2 is added while processAll() is running. Handling it in the same call would let a
    // handler that keeps adding hold its caller forever.
    stack.onHandle = [&](Message* message) {
        if (message->id() == 1)
            stack.add(stack.makeMessage(2));
    };
    stack.add(stack.makeMessage(1));

    stack.processAll();
    EXPECT_EQ(stack.handled, (std::vector<int> { 1 }));
    EXPECT_FALSE(stack.isEmpty());

    stack.processAll();
    EXPECT_EQ(stack.handled, (std::vector<int> { 1, 2 }));
}

TEST(MessageStackTest, ClearAllAndTheDestructorDeleteUndelivered)
{
    // The counter lives outside the stack because message 3 is deleted by the base class
    // destructor, when the members of RecordingStack, its own counter among them, are already
    // gone.
    std::atomic<int> deletions { 0 };
    {
        RecordingStack stack;
        stack.add(new CountedMessage(1, deletions));
        stack.add(new CountedMessage(2, deletions));
        stack.clearAll();
        EXPECT_EQ(deletions, 2);
        stack.processAll();
        EXPECT_TRUE(stack.handled.empty());

        stack.add(new CountedMessage(3, deletions));
    }
    EXPECT_EQ(deletions, 3);
}

TEST(MessageStackTest, CollectsFromManyThreadsKeepingEachThreadsOrder)
{
    constexpr int threadCount = 4;
    constexpr int perThread = 500;
    RecordingStack stack;

    std::vector<std::thread> senders;
    for (int t = 0; t < threadCount; ++t) {
        // The thread number t is captured by value, since the loop changes it while the threads
        // run.
        senders.emplace_back([&stack, t] {
            for (int i = 0; i < perThread; ++i)
                stack.add(stack.makeMessage(t * perThread + i));
        });
    }
    // The owner empties the queue while the others are still adding.
    while (stack.handled.size() < threadCount * perThread)
        stack.processAll();
    // The handled list needs no lock: handle() runs inside processAll(), which this thread alone
    // calls.
    for (auto& sender : senders)
        sender.join();

    std::vector<int> lastSeen(threadCount, -1);
    for (int id : stack.handled) {
        // Ids are t * 500 + i, so division gives back the sender: id 1203 is message 203 of thread
        // 2. Order is checked within a thread only, as messages of different threads may
        // interleave freely.
        int thread = id / perThread;
        EXPECT_LT(lastSeen[thread], id);
        lastSeen[thread] = id;
    }
    EXPECT_EQ(stack.deletions, threadCount * perThread);
}

} // namespace
