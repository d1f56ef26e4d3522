/*
 * Measures message throughput in two setups with four listeners each: queueing a full batch and
 * then dispatching it on the calling thread, and broadcasting while the broadcaster's own thread
 * delivers. In the second, a specially numbered final message makes one listener wake the sender,
 * which ends the iteration.
 */
#include "core/Broadcaster.h"
#include "core/Listener.h"
#include "core/Message.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace orvel;

namespace {

constexpr int messageCount = 1'000'000;
constexpr int listenerCount = 4;

class CountingListener : public Listener {
public:
    ~CountingListener() override { removeFromAllBroadcasters(); }

    void handle(Message* message) override { received.fetch_add(message->id(), std::memory_order_relaxed); }

    std::atomic<long> received { 0 };
};

// The last listener tells the sender when the last message has reached everyone.
class FinishingListener : public CountingListener {
public:
    void handle(Message* message) override
    {
        CountingListener::handle(message);
        if (message->id() != lastMessageID)
            return;
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    void waitForTheLast()
    {
        std::unique_lock lock(m_mutex);
        // The predicate also covers a finish signalled before the wait begins, which a bare wait
        // would miss.
        m_changed.wait(lock, [&] { return m_finished; });
        // Cleared under the same lock, so the next iteration waits for its own final message.
        m_finished = false;
    }

    static constexpr int lastMessageID = 2;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finished { false };
};

// Queues a million messages and delivers them on the calling thread.
void BM_BroadcastThenDispatch(benchmark::State& state)
{
    Broadcaster broadcaster;
    CountingListener listeners[listenerCount];
    for (auto& listener : listeners)
        broadcaster.registerListener(&listener);
    broadcaster.orderByPriority = state.range(0) != 0;

    for (auto _ : state) {
        for (int i = 0; i < messageCount; ++i)
            broadcaster.broadcast(new Message(1, nullptr));
        broadcaster.dispatch();
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
}
BENCHMARK(BM_BroadcastThenDispatch)->ArgName("byPriority")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One sender, the broadcaster's own thread delivering as the messages arrive.
void BM_BroadcastToOwnThread(benchmark::State& state)
{
    Broadcaster broadcaster;
    CountingListener listeners[listenerCount - 1];
    FinishingListener last;
    for (auto& listener : listeners)
        broadcaster.registerListener(&listener);
    // Registered after the others: its signal stands for all four only if delivery follows
    // registration order.
    broadcaster.registerListener(&last);
    broadcaster.startThread();

    for (auto _ : state) {
        // Starts at 1 to leave room for the final message: 999,999 here plus one makes 1,000,000.
        for (int i = 1; i < messageCount; ++i)
            broadcaster.broadcast(new Message(1, nullptr));
        broadcaster.broadcast(new Message(FinishingListener::lastMessageID, nullptr));
        last.waitForTheLast();
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    // Must precede the end of scope: the mutex in `last` is destroyed before the base destructor
    // unregisters it.
    broadcaster.stopThread();
}
BENCHMARK(BM_BroadcastToOwnThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
