// The wait of a catalogue being opened for the reads of its changed files: it ends once each
// read came or could not be asked for, or at its limit with those that came.

#include "catalog/AwaitedRereads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace orvel;

TEST(AwaitedRereads, TheWaitEndsOnceEveryReadCameOrCannotCome)
{
    AwaitedRereads rereads;
    rereads.expect({ 1, 2, 3 });
    rereads.arrived(7);
    std::thread reads([&] {
        rereads.arrived(2);
        rereads.notComing(3);
        rereads.arrived(1);
    });
    // A limit far longer than the reads: the wait ends with the last of them.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rereads.waitFor(60.0), (std::vector<int> { 2, 1 }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    reads.join();
}

TEST(AwaitedRereads, AReadThatNeverComesEndsTheWaitAtItsLimitAndIsNoLongerAwaited)
{
    AwaitedRereads rereads;
    rereads.expect({ 4, 5 });
    rereads.arrived(5);
    EXPECT_EQ(rereads.waitFor(0.05), std::vector<int> { 5 });
    rereads.arrived(4);
    EXPECT_EQ(rereads.waitFor(0.0), std::vector<int> {});
}
