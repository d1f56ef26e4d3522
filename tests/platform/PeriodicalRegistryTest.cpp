/*
 * Drives the process-wide periodical registries of ApplicationService, with the test thread itself
 * calling the main-thread tick. The first group counts how often a registered object is called as
 * it is added, removed or destroyed before, between or during ticks. The second group broadcasts
 * messages and checks on which thread and in which render tick they arrive, once through a running
 * DisplayLink and once by a direct call. Because the registries outlive each test while the
 * registered objects are mostly locals, an object has to be out of its registry before its scope
 * ends.
 */
#include "core/Listener.h"
#include "core/Message.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/RenderThreadBroadcaster.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Counts its calls and then runs an optional action, which is handed the object itself so that it
// can unregister from inside its own call.
class Counting : public ApplicationMainThreadPeriodical {
public:
    void mainThreadSpendTime() override
    {
        ++calls;
        if (action)
            action(*this);
    }
    int calls { 0 };
    std::function<void(Counting&)> action;
};

void tick() { ApplicationService::mainThreadSpendTime(); }

TEST(PeriodicalRegistryTest, RegistrationAndQueuedRemovalTakeEffectAtTheNextTick)
{
    Counting periodical;
    // Both requests are still pending when the tick comes, and the later one wins: the count stays
    // 0.
    ApplicationService::registerMainThreadPeriodical(&periodical);
    ApplicationService::unregisterMainThreadPeriodical(&periodical);
    tick();
    EXPECT_EQ(periodical.calls, 0);

    // Twice registered is once in the set; one queued removal takes it out.
    ApplicationService::registerMainThreadPeriodical(&periodical);
    ApplicationService::registerMainThreadPeriodical(&periodical);
    tick();
    EXPECT_EQ(periodical.calls, 1);
    ApplicationService::unregisterMainThreadPeriodical(&periodical);
    // The queued removal has to be applied before this tick makes its calls, otherwise the count
    // would reach 2.
    tick();
    tick();
    EXPECT_EQ(periodical.calls, 1);
}

TEST(PeriodicalRegistryTest, APeriodicalRegisteredDuringATickIsFirstCalledInTheNext)
{
    Counting late;
    Counting early;
    // Both requests are made in the middle of tick one, where early reaches 1 and late stays at 0.
    // Tick two applies them first, so late reaches 1 and early is not called again.
    early.action = [&late](Counting& self) {
        ApplicationService::registerMainThreadPeriodical(&late);
        ApplicationService::unregisterMainThreadPeriodical(&self);
    };
    ApplicationService::registerMainThreadPeriodical(&early);
    tick();
    EXPECT_EQ(late.calls, 0);
    tick();
    EXPECT_EQ(early.calls, 1);
    EXPECT_EQ(late.calls, 1);
    // Removed at once, since no further tick runs here to apply a queued removal before the local
    // is destroyed.
    ApplicationService::unregisterMainThreadPeriodical(&late, true);
}

TEST(PeriodicalRegistryTest, AnImmediateRemovalCancelsAPendingRegistration)
{
    Counting periodical;
    ApplicationService::registerMainThreadPeriodical(&periodical);
    ApplicationService::unregisterMainThreadPeriodical(&periodical, true);
    tick();
    EXPECT_EQ(periodical.calls, 0);
}

TEST(PeriodicalRegistryTest, APeriodicalMayLeaveAtOnceFromItsOwnCallWithoutDisturbingTheOthers)
{
    // Several, so that whatever the address order, some run after the one that leaves.
    std::vector<Counting> periodicals(6);
    // The vector has its full size before this loop, so the registered addresses stay valid.
    for (size_t index = 0; index < periodicals.size(); ++index) {
        if (index % 2 == 0)
            periodicals[index].action = [](Counting& self) { ApplicationService::unregisterMainThreadPeriodical(&self, true); };
        ApplicationService::registerMainThreadPeriodical(&periodicals[index]);
    }
    tick();
    tick();
    // Even entries left during the first tick and show 1; odd ones were called in both ticks and
    // show 2.
    for (size_t index = 0; index < periodicals.size(); ++index)
        EXPECT_EQ(periodicals[index].calls, index % 2 == 0 ? 1 : 2) << index;
    // The even entries are removed a second time here, so removing an absent periodical has to be
    // harmless.
    for (Counting& periodical : periodicals)
        ApplicationService::unregisterMainThreadPeriodical(&periodical, true);
}

TEST(PeriodicalRegistryTest, ADestroyedPeriodicalIsNeverCalledAgain)
{
    auto* periodical = new Counting;
    ApplicationService::registerMainThreadPeriodical(periodical);
    tick();
    // Nothing unregisters the object explicitly; its destruction alone has to take it out of the
    // registry.
    delete periodical;
    tick(); // would call freed memory (AddressSanitizer)
}

TEST(PeriodicalRegistryTest, AnImmediateRemovalFromAnotherThreadWaitsForTheRunningTick)
{
    std::atomic<bool> inTick { false };
    std::atomic<bool> tickOver { false };
    std::atomic<bool> removed { false };
    Counting periodical;
    periodical.action = [&](Counting&) {
        inTick = true;
        // Hold the tick until the other thread is waiting to remove; it cannot finish meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(removed);
        tickOver = true;
    };
    ApplicationService::registerMainThreadPeriodical(&periodical);
    std::thread remover([&] {
        // Spins until the tick is inside the action, so that the removal is asked for while the
        // periodical is being called.
        while (!inTick)
            std::this_thread::yield();
        ApplicationService::unregisterMainThreadPeriodical(&periodical, true);
        // Holds only if the removal returned after the action had set its last flag.
        EXPECT_TRUE(tickOver);
        removed = true;
    });
    tick();
    remover.join();
    tick();
    EXPECT_EQ(periodical.calls, 1);
}

// Records each delivery under a mutex, since messages may arrive on another thread than the one
// that waits for them.
class RecordingListener : public Listener {
public:
    void handle(Message* message) override
    {
        std::lock_guard locker(mutex);
        ids.push_back(message->id());
        threads.push_back(std::this_thread::get_id());
        // Sampled during delivery because the time stamp is there only within a render tick; the
        // test sees null before and after.
        hadTimeStamp.push_back(ApplicationService::getOSRenderTimeSync() != nullptr);
        delivered.notify_all();
    }

    bool waitFor(size_t count)
    {
        std::unique_lock locker(mutex);
        // The predicate also covers messages delivered before the wait began; after ten seconds
        // without enough of them the result is false.
        return delivered.wait_for(locker, std::chrono::seconds(10), [&] { return ids.size() >= count; });
    }

    std::mutex mutex;
    std::condition_variable delivered;
    // The three vectors grow together, so one index describes one delivery in all of them.
    std::vector<int> ids;
    std::vector<std::thread::id> threads;
    std::vector<bool> hadTimeStamp;
};

TEST(RenderThreadBroadcasterTest, DeliversOnTheRenderThreadAtTheNextRenderTick)
{
    EXPECT_EQ(ApplicationService::getOSRenderTimeSync(), nullptr);

    std::atomic<std::thread::id> renderThread {};
    struct ThreadSpy : ApplicationRenderThreadPeriodical {
        std::atomic<std::thread::id>* thread;
        void renderThreadSpendTime() override { *thread = std::this_thread::get_id(); }
    } spy;
    spy.thread = &renderThread;
    ApplicationService::registerRenderThreadPeriodical(&spy);

    RecordingListener listener;
    {
        RenderThreadBroadcaster broadcaster;
        broadcaster.registerListener(&listener);
        DisplayLink link(ApplicationService::renderThreadSpendTime);
        link.start(1.0 / 60.0);
        // From threads that are not the render thread.
        broadcaster.broadcast(new Message(7, nullptr));
        // Joined at once, so message 8 is broadcast after message 7 and the expected order is
        // fixed.
        std::thread([&broadcaster] { broadcaster.broadcast(new Message(8, nullptr)); }).join();
        ASSERT_TRUE(listener.waitFor(2));
        link.stop();
        listener.removeFromAllBroadcasters();
    }
    ApplicationService::unregisterRenderThreadPeriodical(&spy, true);

    EXPECT_EQ(listener.ids, (std::vector<int> { 7, 8 }));
    for (size_t index = 0; index < listener.threads.size(); ++index) {
        EXPECT_EQ(listener.threads[index], renderThread.load());
        EXPECT_TRUE(listener.hadTimeStamp[index]);
    }
    // An id that was never set would pass this too; the comparison with the recorded threads above
    // rules that out.
    EXPECT_NE(renderThread.load(), std::this_thread::get_id());
    EXPECT_EQ(ApplicationService::getOSRenderTimeSync(), nullptr);
}

TEST(RenderThreadBroadcasterTest, LeavesTheRenderTickWhenItHasNothingToDeliver)
{
    RecordingListener listener;
    RenderThreadBroadcaster broadcaster;
    broadcaster.registerListener(&listener);
    broadcaster.broadcast(new Message(1, nullptr));
    auto isRegistered = [&broadcaster] {
        // The set is handed out locked, so the answer is copied into a bool before unlocking, and
        // the lock is released before the render tick runs.
        auto& set = ApplicationService::lockGetRenderThreadPeriodicals();
        bool found = set.contains(&broadcaster);
        ApplicationService::unlockRenderThreadPeriodicals();
        return found;
    };
    EXPECT_TRUE(isRegistered());
    // Runs the render tick on the test thread, so the delivery is complete on return and no wait
    // is needed.
    ApplicationService::renderThreadSpendTime();
    EXPECT_EQ(listener.ids, std::vector<int> { 1 });
    EXPECT_FALSE(isRegistered());
    listener.removeFromAllBroadcasters();
}

} // namespace
