#include "core/Lock.h"
#include "core/RWLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

using namespace orvel;

namespace {

#if ORVEL_LOCK_ORDER_CHECK

// Each order taken on a thread of its own, one after the other: the threads never wait for
// each other, and the check still finds the deadlock their timing could give.
template <typename Take> void onThread(Take take) { std::thread(take).join(); }

const char* const cycleReport = "Lock order: thread [0-9]+ takes lock #[0-9]+ while it holds lock #[0-9]+";

// These cycles must abort, and tell on the standard error.
void abortAtACycle()
{
    ::setenv("ORVEL_LOCK_ORDER", "abort", 1);
    ::unsetenv("ORVEL_LOCK_ORDER_LOG");
}

void takeTwoInOppositeOrders()
{
    abortAtACycle();
    Lock first, second;
    onThread([&] {
        first.lock();
        second.lock();
        second.unlock();
        first.unlock();
    });
    onThread([&] {
        second.lock();
        first.lock();
    });
}

// A read of one and a write of the other, through a third lock: reads wait behind writers.
void closeACycleThroughThreeLocks()
{
    abortAtACycle();
    RWLock views, pane;
    Lock service;
    onThread([&] {
        views.lock();
        pane.writeLock();
        pane.writeUnlock();
        views.unlock();
    });
    onThread([&] {
        pane.lock();
        service.lock();
        service.unlock();
        pane.unlock();
    });
    onThread([&] {
        service.lock();
        views.lock();
    });
}

// Two takes of "first, then second" and one of "second, then first", each on a thread of its
// own, with a gate lock held around some of them in the given way.
// WriteThenRead: written and given back inside a read, then only read.
enum class GateHold { None, Write, Read, WriteThenRead };

struct GatedOrders {
    const char* name;
    GateHold firstTake, secondTake, oppositeTake;
    bool mayWaitForEachOther;
};

void takeWithGate(RWLock& gate, GateHold hold, Lock& outer, Lock& inner)
{
    onThread([&] {
        if (hold == GateHold::Write)
            gate.writeLock();
        if (hold == GateHold::Read || hold == GateHold::WriteThenRead)
            gate.lock();
        if (hold == GateHold::WriteThenRead) {
            gate.writeLock();
            gate.writeUnlock();
        }
        outer.lock();
        inner.lock();
        inner.unlock();
        outer.unlock();
        if (hold == GateHold::Write)
            gate.writeUnlock();
        if (hold == GateHold::Read || hold == GateHold::WriteThenRead)
            gate.unlock();
    });
}

void takeGatedOrders(const GatedOrders& orders)
{
    abortAtACycle();
    RWLock gate;
    Lock first, second;
    takeWithGate(gate, orders.firstTake, first, second);
    takeWithGate(gate, orders.secondTake, first, second);
    takeWithGate(gate, orders.oppositeTake, second, first);
}

class LockOrderGateDeathTest : public testing::TestWithParam<GatedOrders> { };

INSTANTIATE_TEST_SUITE_P(Cases, LockOrderGateDeathTest,
    testing::Values(
        // Orders taken only inside one lock held alone can never be taken at once.
        GatedOrders { "EveryTakeInsideAWrite", GateHold::Write, GateHold::Write, GateHold::Write, false },
        GatedOrders { "TheGateOnlyRead", GateHold::Read, GateHold::Read, GateHold::Read, true },
        GatedOrders { "OneOrderOutsideTheGate", GateHold::Write, GateHold::Write, GateHold::None, true },
        GatedOrders { "TheOppositeInsideOnly", GateHold::None, GateHold::None, GateHold::Write, true },
        // The order was gated when first taken; a later take outside the gate opens the cycle.
        GatedOrders { "AnOrderTakenLaterOutsideTheGate", GateHold::Write, GateHold::None, GateHold::Write, true },
        GatedOrders { "ReadAndWrite", GateHold::Write, GateHold::Write, GateHold::Read, true },
        GatedOrders { "AWriteGivenBackBeforeTheTakes", GateHold::Write, GateHold::Write, GateHold::WriteThenRead, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Each in a process of its own, where a report aborts.
TEST_P(LockOrderGateDeathTest, OnlyOrdersThatMayWaitForEachOtherAbort)
{
    if (GetParam().mayWaitForEachOther)
        EXPECT_DEATH(takeGatedOrders(GetParam()), cycleReport);
    else
        EXPECT_EXIT((takeGatedOrders(GetParam()), std::exit(0)), testing::ExitedWithCode(0), "");
}

TEST(LockOrderDeathTest, OppositeOrdersOfTwoThreadsAbortWithBothStacks)
{
    EXPECT_DEATH(takeTwoInOppositeOrders(), std::string(cycleReport) + "(.|\n)*Here(.|\n)*Before, in thread");
}

TEST(LockOrderDeathTest, ACycleThroughSeveralLocksOfEitherKindAborts)
{
    EXPECT_DEATH(closeACycleThroughThreeLocks(), cycleReport);
}

TEST(LockOrderTest, OrdersThatNeverWaitForEachOtherPass)
{
    Lock first, second;
    RWLock shared;
    onThread([&] {
        first.lock();
        second.lock();
        // Taken again inside: no order.
        first.lock();
        first.unlock();
        second.unlock();
        first.unlock();
    });
    onThread([&] {
        // A try never waits, and a write inside a read of the same thread is the thread's own.
        second.lock();
        EXPECT_TRUE(first.tryLock());
        first.unlock();
        second.unlock();
        shared.lock();
        shared.writeLock();
        shared.lock();
        shared.unlock();
        shared.writeUnlock();
        shared.unlock();
    });
}

// Locks made and destroyed by the thousand, often at one address: the orders of those gone
// never meet the new ones.
TEST(LockOrderTest, OrdersOfDestroyedLocksAreForgotten)
{
    for (int round = 0; round < 2000; ++round) {
        auto a = std::make_unique<Lock>();
        auto b = std::make_unique<Lock>();
        Lock* outer = round % 2 ? a.get() : b.get();
        Lock* inner = round % 2 ? b.get() : a.get();
        outer->lock();
        inner->lock();
        inner->unlock();
        outer->unlock();
    }
}

#else

TEST(LockOrderTest, CheckedInTestBuildsOnly) { GTEST_SKIP() << "built without ORVEL_LOCK_ORDER_CHECK"; }

#endif

} // namespace
