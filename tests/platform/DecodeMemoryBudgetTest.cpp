#include "platform/TemporaryFolder.h"
#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/ScaledJPEGDecoder.h"
#include "platform/linux/SystemImageSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// How long a reservation that must wait is given to get through wrongly.
constexpr auto blockedWindow = std::chrono::milliseconds(50);

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Reserves on its own thread; `done` turns true once it has its bytes.
struct Reserver {
    Reserver(DecodeMemoryBudget& budget, int64_t bytes)
        : thread([&budget, bytes, this] {
            budget.reserve(bytes);
            done = true;
        })
    {
    }
    ~Reserver() { thread.join(); }
    std::atomic<bool> done { false };
    std::thread thread;
};

TEST(DecodeMemoryBudget, ReservationsWaitUntilTheyFitAndInTurns)
{
    DecodeMemoryBudget budget(100);
    budget.reserve(60);
    budget.reserve(40);
    {
        Reserver large(budget, 70);
        std::this_thread::sleep_for(blockedWindow);
        EXPECT_FALSE(large.done) << "70 more do not fit beside 100";
        // Turned away although it would fit once 40 go: the large one asked first.
        Reserver small(budget, 10);
        budget.release(40);
        std::this_thread::sleep_for(blockedWindow);
        EXPECT_FALSE(large.done);
        EXPECT_FALSE(small.done) << "a later reservation went ahead of one that waits";
        budget.release(60);
        while (!large.done || !small.done)
            std::this_thread::yield();
    }
    EXPECT_EQ(budget.reserved(), 80);
    budget.release(80);
    // Larger than the whole budget: alone, not never.
    budget.reserve(500);
    EXPECT_EQ(budget.reserved(), 500);
    budget.release(500);
}

// Taken only when it fits at once and no one waits: a helper never holds a decoder up.
TEST(DecodeMemoryBudget, ReservationsIfFreeNow)
{
    DecodeMemoryBudget budget(100);
    auto first = DecodeMemoryBudget::Reservation::ifFreeNow(budget, 60);
    ASSERT_TRUE(first);
    EXPECT_FALSE(DecodeMemoryBudget::Reservation::ifFreeNow(budget, 50)) << "50 more do not fit beside 60";
    {
        Reserver waiting(budget, 70);
        std::this_thread::sleep_for(blockedWindow);
        EXPECT_FALSE(DecodeMemoryBudget::Reservation::ifFreeNow(budget, 10)) << "went ahead of a waiting reservation";
        first.reset();
        while (!waiting.done)
            std::this_thread::yield();
    }
    EXPECT_EQ(budget.reserved(), 70);
    auto second = DecodeMemoryBudget::Reservation::ifFreeNow(budget, 30);
    EXPECT_TRUE(second);
    EXPECT_EQ(budget.reserved(), 100);
    second.reset();
    budget.release(70);
    EXPECT_EQ(budget.reserved(), 0);
}

// Whatever becomes of a decode, its bytes go back to the shared budget.
TEST(DecodeMemoryBudget, DecodesGiveTheirReservationBack)
{
    TemporaryFolder folder;
    std::string progressive = folder / "progressive.jpg";
    std::string png = folder / "large.png";
    ASSERT_TRUE(run("convert -size 1200x900 plasma: -interlace Plane " + progressive));
    ASSERT_TRUE(run("convert -size 1200x900 plasma: " + png));
    std::string cut = folder / "cut.jpg";
    std::filesystem::copy_file(progressive, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 3);

    std::vector<uint32_t> pixels(150 * 113);
    struct Case {
        std::string path;
        bool decodes;
    // A file cut in its scans decodes the part there is, its reservation given back all the same.
    } cases[] = { { progressive, true }, { cut, true }, { png, true } };
    for (const Case& c : cases) {
        SystemImageSource source(c.path);
        EXPECT_EQ(source.decodeInto(pixels.data(), 150, 113), c.decodes) << c.path;
        EXPECT_EQ(DecodeMemoryBudget::shared().reserved(), 0) << c.path;
    }
}

} // namespace
