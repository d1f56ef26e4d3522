#include "platform/HostTestApplication.h"

#include "core/Timer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvel;

// The two clocks of the running host. The bounds are wide on purpose: they check that the
// clocks run and pace themselves, not how fast this machine is.

namespace {

constexpr int quitCommand = -1;

class RenderCounter : public ApplicationRenderThreadPeriodical {
public:
    void renderThreadSpendTime() override
    {
        const RenderTimeStamp* stamp = ApplicationService::getOSRenderTimeSync();
        std::lock_guard locker(mutex);
        calls.push_back({ Timer::timeStamp(), stamp ? stamp->hostTime : -1.0, stamp ? stamp->refreshCount : -1 });
        if (sleepSeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(sleepSeconds));
    }

    struct Call {
        double at;
        double stampTime;
        int64_t refresh;
    };
    double sleepSeconds { 0 };
    std::mutex mutex;
    std::vector<Call> calls;
};

// Runs the host for about `seconds` with the render periodical registered.
void runHostFor(double seconds, RenderCounter& counter, HostScript& script, double& mainTickSpan)
{
    HostEnvironment environment;
    double firstTick = 0;
    double lastTick = 0;
    script.onLaunch = [&counter](AbstractApplication&) { ApplicationService::registerRenderThreadPeriodical(&counter); };
    script.onTick = [&](AbstractApplication& application, int tick) {
        double now = Timer::timeStamp();
        if (tick == 1)
            firstTick = now;
        lastTick = now;
        if (now - firstTick >= seconds)
            application.handleMenuMessage(quitCommand);
    };
    environment.launch(script);
    ApplicationService::unregisterRenderThreadPeriodical(&counter, true);
    mainTickSpan = lastTick - firstTick;
}

TEST(HostClockTest, MainTicksNearThirtyAndRenderTicksNearSixtyPerSecond)
{
    inChildProcess([&] {
        RenderCounter counter;
        HostScript script;
        double span = 0;
        runHostFor(2.0, counter, script, span);

        double mainRate = (script.ticks - 1) / span;
        EXPECT_GT(mainRate, 20.0);
        EXPECT_LT(mainRate, 40.0);
        double renderSpan = counter.calls.back().at - counter.calls.front().at;
        double renderRate = double(counter.calls.size() - 1) / renderSpan;
        EXPECT_GT(renderRate, 40.0);
        EXPECT_LT(renderRate, 80.0);
        for (const RenderCounter::Call& call : counter.calls)
            EXPECT_GE(call.refresh, 0) << "a render tick without its time stamp";
    });
}

TEST(HostClockTest, ASlowRenderTickDropsRefreshesInsteadOfQueueingThem)
{
    inChildProcess([&] {
        RenderCounter counter;
        counter.sleepSeconds = 0.05;
        HostScript script;
        double span = 0;
        runHostFor(1.0, counter, script, span);

        ASSERT_GE(counter.calls.size(), 5u);
        for (size_t index = 1; index < counter.calls.size(); ++index) {
            const RenderCounter::Call& previous = counter.calls[index - 1];
            const RenderCounter::Call& call = counter.calls[index];
            // Refreshes that passed during the 50 ms were skipped, not run late one after another:
            // every tick is for a refresh that is due now, never one left behind.
            EXPECT_GE(call.refresh - previous.refresh, 2);
            EXPECT_LT(call.at - call.stampTime, 0.1);
        }
        // The main tick kept its own pace meanwhile.
        EXPECT_GT((script.ticks - 1) / span, 20.0);
    });
}

TEST(HostClockTest, NoRenderTickStartsOnceTheQuitIsSettled)
{
    inChildProcess([&] {
        RenderCounter counter;
        HostScript script;
        HostEnvironment environment;
        // The quit waits for an answer, as it does for the save dialog.
        script.terminateAnswers = { AbstractApplication::TerminateLater };
        double settled = 0;
        script.onLaunch = [&counter](AbstractApplication&) { ApplicationService::registerRenderThreadPeriodical(&counter); };
        script.onTick = [&](AbstractApplication& application, int tick) {
            if (tick == 10)
                application.handleMenuMessage(quitCommand);
            if (tick != 12)
                return;
            application.confirmTerminate(true);
            settled = Timer::timeStamp();
            // The rest of the tick that answered (the dialog closing) is never drawn.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
        environment.launch(script);
        ApplicationService::unregisterRenderThreadPeriodical(&counter, true);

        ASSERT_GT(settled, 0);
        ASSERT_FALSE(counter.calls.empty()) << "the render clock never ran";
        // A tick that began before the quit settled may still be running its periodicals: at
        // most that one is seen after the settle, and it was for a refresh before it.
        int afterSettle = 0;
        for (const RenderCounter::Call& call : counter.calls) {
            if (call.at < settled)
                continue;
            ++afterSettle;
            EXPECT_LT(call.stampTime, settled) << "a render tick began " << call.stampTime - settled << " s after the quit";
        }
        EXPECT_LE(afterSettle, 1) << "render ticks went on after the quit";
    });
}

} // namespace
