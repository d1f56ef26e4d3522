/*
 * Runs a Broadcaster through registration, queued messages, priorities and teardown, by hand and
 * on its own thread. Registrations, queued removals and messages wait in the broadcaster until
 * dispatch() applies them, so the single-threaded tests queue some work, dispatch, and then look
 * at who heard what. Recording listeners write their deliveries to a shared, locked journal, which
 * the tests compare with the expected order. The threaded tests call startThread() instead, and
 * wait on the journal or on atomic counters before judging the result. The last two tests destroy
 * listeners and broadcasters while other threads are still using them.
 */
#include "core/Broadcaster.h"
#include "core/Listener.h"
#include "core/Message.h"
#include "core/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace orvel;

namespace {

// Who received which message, in delivery order, from any thread.
class Journal {
public:
    void record(const Listener* listener, int id)
    {
        // Deliveries may come from the broadcaster's own thread while the test thread reads or
        // waits, so the append and the wake-up happen under the lock.
        std::lock_guard lock(m_mutex);
        m_entries.emplace_back(listener, id);
        m_changed.notify_all();
    }

    std::vector<std::pair<const Listener*, int>> entries() const
    {
        // Returns a copy, so the caller can walk the entries without the lock while further
        // deliveries are recorded.
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

    std::vector<int> idsReceivedBy(const Listener* listener) const
    {
        std::vector<int> ids;
        // The lock is taken inside entries() and must not be held here as well, because std::mutex
        // is not recursive.
        for (const auto& [receiver, id] : entries()) {
            if (receiver == listener)
                ids.push_back(id);
        }
        return ids;
    }

    void waitForEntries(size_t count) const
    {
        std::unique_lock lock(m_mutex);
        // The count is a minimum over the entries of all listeners together, and it is checked
        // again after each wake-up. There is no time limit, so a count that is never reached keeps
        // the test waiting.
        m_changed.wait(lock, [&] { return m_entries.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // The pointers serve as identities for comparison and are not followed, so an entry may
    // outlast its listener.
    std::vector<std::pair<const Listener*, int>> m_entries;
};

class RecordingListener : public Listener {
public:
    // Leaves here rather than in a base destructor: by then onHandle would be destroyed and a
    // delivery on another thread could no longer reach this class's handle().
    ~RecordingListener() override { removeFromAllBroadcasters(); }

    void handle(Message* message) override
    {
        // The journal has to be set before the first delivery. Recording comes before the hook, so
        // a message still counts as received when the hook takes this listener out of the
        // audience.
        journal->record(this, message->id());
        if (onHandle)
            onHandle(message);
    }

    Journal* journal { nullptr };
    std::function<void(Message*)> onHandle;
};

class CountedMessage : public Message {
public:
    CountedMessage(int id, std::atomic<int>& deletions)
        : Message(id, nullptr)
        , m_deletions(deletions)
    {
    }
    ~CountedMessage() override { ++m_deletions; }

private:
    // A reference to the test's own counter, which has to outlive the messages. It is atomic
    // because a message may be deleted on the broadcaster's thread while the test runs on another.
    std::atomic<int>& m_deletions;
};

// Listeners side by side in one array, so that address order is their index order.
class BroadcasterTest : public testing::Test {
protected:
    BroadcasterTest()
    {
        for (auto& listener : listeners)
            listener.journal = &journal;
    }

    using Entries = std::vector<std::pair<const Listener*, int>>;

    // Members are destroyed in reverse order: the broadcaster first, then the listeners, and the
    // journal they point to last.
    Journal journal;
    RecordingListener listeners[3];
    Broadcaster broadcaster;
};

TEST_F(BroadcasterTest, DeliversEachMessageToAllListenersInAddressOrderBeforeTheNext)
{
    for (auto& listener : listeners)
        broadcaster.registerListener(&listener);
    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.broadcast(new Message(2, nullptr));
    broadcaster.dispatch();

    auto* a = &listeners[0];
    auto* b = &listeners[1];
    auto* c = &listeners[2];
    EXPECT_EQ(journal.entries(), (Entries { { a, 1 }, { b, 1 }, { c, 1 }, { a, 2 }, { b, 2 }, { c, 2 } }));
}

TEST_F(BroadcasterTest, OrderedBroadcasterDeliversByPriorityHighestFirst)
{
    // With priorities 5, 1 and 9 the delivery order is index 2, 0, 1, which differs from both
    // address order and registration order.
    int priorities[] = { 5, 1, 9 };
    for (int i = 0; i < 3; ++i) {
        listeners[i].priority = priorities[i];
        broadcaster.registerListener(&listeners[i]);
    }
    broadcaster.orderByPriority = true;
    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.dispatch();

    EXPECT_EQ(journal.entries(), (Entries { { &listeners[2], 1 }, { &listeners[0], 1 }, { &listeners[1], 1 } }));
    // Here priority 1 is compared with 5, so the lower priority counts as less, although delivery
    // starts from the highest. A listener is not less than itself, as a strict ordering requires.
    EXPECT_TRUE(compareListeners(&listeners[1], &listeners[0]));
    EXPECT_FALSE(compareListeners(&listeners[0], &listeners[0]));
}

TEST_F(BroadcasterTest, OperationsQueuedBeforeADispatchApplyBeforeItsMessages)
{
    auto& stays = listeners[0];
    auto& joins = listeners[1];
    auto& leaves = listeners[2];
    broadcaster.registerListener(&stays);
    broadcaster.registerListener(&leaves);
    // Makes the first two registrations take effect, so that the removal below concerns a listener
    // already in the audience.
    broadcaster.dispatch();

    // The message is queued ahead of the registration and the removal, yet the joining listener
    // gets it and the leaving one does not: order within the queue does not decide this.
    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.registerListener(&joins);
    broadcaster.unregisterListener(&leaves);
    EXPECT_TRUE(broadcaster.hasListener(&leaves)) << "a queued removal waits for the dispatch";
    EXPECT_FALSE(broadcaster.hasListener(&joins)) << "a registration waits for the dispatch";
    // The two sides differ until the dispatch: the listener already counts itself as registered,
    // while hasListener() still says no.
    EXPECT_TRUE(joins.isRegisteredWith(&broadcaster));
    broadcaster.dispatch();

    EXPECT_EQ(journal.idsReceivedBy(&stays), std::vector<int> { 1 });
    EXPECT_EQ(journal.idsReceivedBy(&joins), std::vector<int> { 1 });
    EXPECT_TRUE(journal.idsReceivedBy(&leaves).empty());
    EXPECT_FALSE(leaves.isRegisteredWith(&broadcaster));
}

TEST_F(BroadcasterTest, ImmediateRemovalCancelsAPendingRegistration)
{
    auto& listener = listeners[0];
    EXPECT_FALSE(broadcaster.hasAudience());
    broadcaster.registerListener(&listener);
    EXPECT_TRUE(broadcaster.hasAudience()) << "a registration on its way hears the next message";
    // The second argument asks for removal at once, so both sides change without a dispatch, and
    // the pending registration must not come back in the dispatch below.
    broadcaster.unregisterListener(&listener, true);
    EXPECT_FALSE(listener.isRegisteredWith(&broadcaster));
    EXPECT_FALSE(broadcaster.hasAudience());

    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.dispatch();
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FALSE(broadcaster.hasListener(&listener));
}

TEST_F(BroadcasterTest, ListenerDestroyedFirstLeavesItsBroadcasters)
{
    Broadcaster second;
    {
        // Dies at the end of the block while one broadcaster holds it as a member and the other as
        // a pending registration. Both must forget it, or the dispatches below would call a
        // destroyed object.
        RecordingListener doomed;
        doomed.journal = &journal;
        broadcaster.registerListener(&doomed);
        broadcaster.dispatch();
        second.registerListener(&doomed); // still pending when it dies
        EXPECT_TRUE(broadcaster.hasListener(&doomed));
    }
    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.dispatch();
    second.broadcast(new Message(2, nullptr));
    second.dispatch();
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(BroadcasterTest, QueuedRemovalOfAnUnregisteredListenerIsIgnored)
{
    // Queued for a listener that never knew the broadcaster, the removal would outlive it.
    {
        RecordingListener stranger;
        broadcaster.unregisterListener(&stranger);
    }
    broadcaster.registerListener(&listeners[0]);
    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.dispatch();
    EXPECT_EQ(journal.idsReceivedBy(&listeners[0]), std::vector<int> { 1 });
}

TEST_F(BroadcasterTest, DestroyingTheBroadcasterDeletesQueuedMessagesAndLeavesItsListeners)
{
    std::atomic<int> deletions { 0 };
    {
        Broadcaster doomed;
        doomed.registerListener(&listeners[0]);
        doomed.dispatch();
        doomed.registerListener(&listeners[1]); // pending
        doomed.broadcast(new CountedMessage(1, deletions));
        doomed.broadcast(new CountedMessage(2, deletions));
        // A pending registration already links the listener to the broadcaster, so the
        // broadcaster's destructor has to undo that link too, not just those of dispatched
        // registrations.
        EXPECT_TRUE(listeners[1].isRegisteredWith(&doomed));
    }
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(journal.entries().empty());
    // Their sets no longer name it: leaving their broadcasters must not reach the dead one.
    for (auto& listener : listeners)
        listener.removeFromAllBroadcasters();
}

TEST_F(BroadcasterTest, HandlersMayChangeTheAudienceDuringADelivery)
{
    auto& first = listeners[0];
    auto& second = listeners[1];
    auto& third = listeners[2];
    // The first leaves by the queued form; the second removes the third at once, which must
    // not be called for the message being delivered.
    first.onHandle = [&](Message*) { broadcaster.unregisterListener(&first); };
    second.onHandle = [&](Message* message) {
        if (message->id() == 1)
            broadcaster.unregisterListener(&third, true);
    };
    for (auto& listener : listeners)
        broadcaster.registerListener(&listener);
    // Address order puts the second listener before the third, so the third is removed from
    // message 1 before its turn comes. Both messages go out in one dispatch, which is why the
    // first listener still gets message 2.
    broadcaster.broadcast(new Message(1, nullptr));
    broadcaster.broadcast(new Message(2, nullptr));
    broadcaster.dispatch();

    EXPECT_EQ(journal.idsReceivedBy(&first), (std::vector<int> { 1, 2 })) << "queued removal applies at the next dispatch";
    EXPECT_EQ(journal.idsReceivedBy(&second), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(journal.idsReceivedBy(&third).empty());

    broadcaster.broadcast(new Message(3, nullptr));
    broadcaster.dispatch();
    EXPECT_EQ(journal.idsReceivedBy(&first), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(journal.idsReceivedBy(&second), (std::vector<int> { 1, 2, 3 }));
}

TEST_F(BroadcasterTest, OwnThreadDeliversMessagesOfManySendersInEachSendersOrder)
{
    constexpr int senderCount = 3;
    constexpr int perSender = 300;
    broadcaster.registerListener(&listeners[0]);
    broadcaster.registerListener(&listeners[1]);
    broadcaster.startThread();

    std::vector<std::thread> senders;
    for (int s = 0; s < senderCount; ++s) {
        // Sender s uses the ids from s * 300 to s * 300 + 299, so an id tells its sender: 605 /
        // 300 is 2, and 605 is that sender's sixth message.
        senders.emplace_back([this, s] {
            for (int i = 0; i < perSender; ++i)
                broadcaster.broadcast(new Message(s * perSender + i, nullptr));
        });
    }
    for (auto& sender : senders)
        sender.join();
    // Two listeners times 900 messages make 1800 entries. Waiting for them before stopping the
    // thread means nothing is left undelivered when the ids are checked.
    journal.waitForEntries(2 * senderCount * perSender);
    broadcaster.stopThread();

    for (auto& listener : { &listeners[0], &listeners[1] }) {
        // Starts at -1 so that id 0, the first of sender 0, also counts as an increase. Messages
        // of different senders may interleave freely; order is checked per sender.
        std::vector<int> lastSeen(senderCount, -1);
        auto ids = journal.idsReceivedBy(listener);
        EXPECT_EQ(ids.size(), size_t(senderCount * perSender));
        for (int id : ids) {
            EXPECT_LT(lastSeen[id / perSender], id);
            lastSeen[id / perSender] = id;
        }
    }
}

TEST_F(BroadcasterTest, StoppingTheThreadLosesNoMessage)
{
    std::atomic<int> deletions { 0 };
    broadcaster.registerListener(&listeners[0]);
    broadcaster.startThread();
    for (int i = 0; i < 50; ++i)
        broadcaster.broadcast(new CountedMessage(i, deletions));
    broadcaster.stopThread();
    // Whatever the thread had not yet delivered went out in its last dispatch or stays
    // queued; none is lost without being deleted.
    broadcaster.dispatch();
    EXPECT_EQ(journal.idsReceivedBy(&listeners[0]).size(), size_t(50));
    EXPECT_EQ(deletions, 50);
}

// A listener that is also an Object, as the program's controllers are: it leaves its
// broadcasters in willBeDeleted(), while it is still whole.
class ObjectListener : public Object, public Listener {
public:
    explicit ObjectListener(std::atomic<int>& callsAfterLeaving, std::atomic<bool>& left)
        : m_callsAfterLeaving(callsAfterLeaving)
        , m_left(left)
    {
    }

    void willBeDeleted() override
    {
        // Leaves before the flag is set, so a delivery still running during the removal is not
        // counted as one after leaving.
        removeFromAllBroadcasters();
        m_left = true;
        Object::willBeDeleted();
    }

    void handle(Message*) override
    {
        ++calls;
        if (m_left)
            ++m_callsAfterLeaving;
    }

    std::atomic<int> calls { 0 };

private:
    // The counter and the flag belong to the test, which reads the counter after this object has
    // been deleted.
    std::atomic<int>& m_callsAfterLeaving;
    std::atomic<bool>& m_left;
};

TEST(BroadcasterLifetimeTest, DeletedListenerIsNeverCalledAgainWhileDeliveriesGoOn)
{
    std::atomic<int> callsAfterLeaving { 0 };
    std::atomic<bool> left { false };
    Broadcaster broadcaster;
    auto* listener = new ObjectListener(callsAfterLeaving, left);
    broadcaster.registerListener(listener);
    broadcaster.startThread();

    std::atomic<bool> sending { true };
    std::thread sender([&] {
        while (sending)
            broadcaster.broadcast(new Message(1, nullptr));
    });
    // Waits for 100 deliveries, so that the thread is known to be calling the listener when the
    // deletion starts. The sender goes on broadcasting throughout and is stopped afterwards.
    while (listener->calls < 100)
        std::this_thread::yield();
    deleteObject(listener);

    sending = false;
    sender.join();
    broadcaster.stopThread();
    EXPECT_EQ(callsAfterLeaving, 0);
}

TEST(BroadcasterLifetimeTest, ListenerAndBroadcasterMayDieAtTheSameTimeOnTwoThreads)
{
    // Each side reaches the other through its own set; neither may touch the other freed.
    for (int round = 0; round < 200; ++round) {
        auto broadcaster = std::make_unique<Broadcaster>();
        auto listener = std::make_unique<RecordingListener>();
        Journal journal;
        listener->journal = &journal;
        broadcaster->registerListener(listener.get());
        // Odd rounds make the listener a full member first; even rounds leave its registration
        // pending, so both states meet the simultaneous destruction 100 times each.
        if (round % 2)
            broadcaster->dispatch();

        std::thread listenerSide([&] { listener.reset(); });
        broadcaster.reset();
        listenerSide.join();
    }
}

} // namespace
