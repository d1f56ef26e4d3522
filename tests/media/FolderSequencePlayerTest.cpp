/*
 * Drives a folder-sequence player by hand against a clock the tests own, so that positions, loops
 * and captures can be checked to the exact frame. The fixture installs the fake clock, loads a
 * 100-frame folder on the test's own thread and records the shade of each frame. A test then sets
 * a position or rate, moves fakeNow on and calls process(), where the player takes in the time and
 * fetches its frame. The frame it holds is identified by looking up its shade in the recorded
 * list. fakeNow is global and carries over between tests, so most steps are relative to its
 * current value.
 */
#include "FolderSequenceTestSupport.h"

#include "media/MediaPreview.h"
#include "media/formats/FolderSequencePlayer.h"
#include "media/formats/ImageSequenceBuffer.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace {

double fakeNow = 1000.0;
double fakeClock() { return fakeNow; }

// Offered every file first: when armed, each decode moves the clock on, as a slow one would.
class SlowDecodeService : public MediaService {
public:
    SlowDecodeService()
        : MediaService("SlowDecodeService")
    {
    }
    Canvas* createCanvasFromURL(String) override
    {
        fakeNow += delay;
        // Null passes the file on to the next service, so the frame is still decoded after the
        // delay has been added to the clock.
        return nullptr;
    }
    double delay { 0.0 };
};

class DrawnCanvases : public RenderContext {
public:
    void drawCanvas(Canvas*, float x, float y, float, float width, float height, Color, Color,
        SimpleRenderTransform, float, float, float, bool nearest) override
    {
        drawn.push_back({ x, y, width, height, nearest });
    }
    struct Drawn {
        float x, y, width, height;
        bool nearest;
    };
    std::vector<Drawn> drawn;
};

// A player of a 100-frame (4 s) sequence whose frames are told apart by their shade.
class FolderSequencePlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the player is generated, so that no reading of real time mixes
        // with the fake one.
        FolderSequencePlayer::setClock(&fakeClock);
        slow = new SlowDecodeService;
        s.start(slow);
        folder = s.folder("gray");
        ASSERT_TRUE(FolderSequenceFixture::grayFrames(folder, 100));
        for (int index = 0; index < 100; ++index)
            shades.push_back(shadeOf(folder + "/" + frameName(index)));
        media = s.loadHere(folder);
        ASSERT_EQ(media->loadState, MediaLoaded);
        player = static_cast<FolderSequencePlayer*>(media->generatePlayer());
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, when the player may still be
        // null. The media is not released here because its service deletes it. The clock is static
        // state of the player class and would carry over into the next test, so it is taken out
        // once the player has been released.
        if (player)
            player->release();
        FolderSequencePlayer::setClock(nullptr);
    }

    static std::string frameName(int index)
    {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.png", index);
        return name;
    }
    uint32_t shadeOf(const std::string& path)
    {
        Canvas* canvas = s.f.server()->createCanvasFromURL(String(path.c_str()));
        // The frames come through the same server that feeds the player, so both sides of a
        // comparison share one decoder. A failed decode gives 0xFFFFFFFF, which cannot match a
        // masked shade of 0 to 255.
        uint32_t shade = canvas ? firstPixel(canvas) & 0xFF : 0xFFFFFFFF;
        if (canvas)
            canvas->release();
        return shade;
    }
    // The index of the frame the player holds, -1 when it holds none.
    int shownIndex()
    {
        Canvas* frame = player->grabFrame();
        if (!frame)
            return -1;
        auto found = std::find(shades.begin(), shades.end(), firstPixel(frame) & 0xFF);
        frame->release();
        // -2 marks a frame whose shade is in no recorded file, which keeps a wrong picture apart
        // from a missing one.
        return found == shades.end() ? -2 : int(found - shades.begin());
    }
    // Starts the stopwatch, lets `elapsed` seconds pass and processes again.
    void playFor(double elapsed)
    {
        player->process();
        fakeNow += elapsed;
        player->process();
    }

    FolderSequenceFixture s;
    SlowDecodeService* slow { nullptr };
    std::string folder;
    std::vector<uint32_t> shades;
    FolderSequenceMedia* media { nullptr };
    FolderSequencePlayer* player { nullptr };
};

TEST_F(FolderSequencePlayerTest, AtRateOneThePositionFollowsTheClockAndStopsAtTheEnd)
{
    player->setTimeRate(1.0);
    player->process();
    EXPECT_EQ(shownIndex(), 0);
    EXPECT_TRUE(player->isReady());
    fakeNow += 1.0;
    player->process();
    EXPECT_DOUBLE_EQ(player->timePosition(), 1.0);
    EXPECT_EQ(shownIndex(), 25);
    // 1.0 + 3 x 2.5 = 8.5 s lies well past the end, so the position stays at 4.0. At 25 frames a
    // second that would be index 100, one past the last, hence the 99 below.
    for (int call = 0; call < 3; ++call) {
        fakeNow += 2.5;
        player->process();
    }
    EXPECT_DOUBLE_EQ(player->timePosition(), 4.0);
    EXPECT_EQ(shownIndex(), 99);
}

TEST_F(FolderSequencePlayerTest, StartingToPlayDoesNotCountTheTimeSpentStopped)
{
    player->process();
    fakeNow += 3.0;
    player->setTimeRate(1.0);
    // The first call after the rate is set takes the starting time, so the 3.0 s before it add
    // nothing.
    player->process();
    EXPECT_EQ(player->timePosition(), 0.0);
    fakeNow += 0.5;
    player->process();
    EXPECT_DOUBLE_EQ(player->timePosition(), 0.5);
    // Stopping keeps the position; the pause is not counted when play goes on.
    player->setTimeRate(0.0);
    player->process();
    fakeNow += 2.0;
    player->process();
    player->setTimeRate(1.0);
    player->process();
    fakeNow += 0.25;
    player->process();
    EXPECT_DOUBLE_EQ(player->timePosition(), 0.75);
}

TEST_F(FolderSequencePlayerTest, PastTheEndsThePositionLoopsBouncesOrStops)
{
    const int none = 0, bounce = FolderSequencePlayer::bounceFlag, loop = FolderSequencePlayer::loopFlag;
    // Looping, 3.9 + 0.4 = 4.3 wraps to 0.3. Bouncing mirrors it to 8 - 4.3 = 3.7 and reverses the
    // rate, and bouncing wins when both flags are set. After 8.5 s two reflections leave 0.5 with
    // the rate as it began. Looping for exactly 8.0 s gives 4.0, the end and not the start.
    // Without a flag the position is clamped and the rate kept.
    struct Case {
        int flags;
        double start, rate, elapsed, position, rateAfter;
    } cases[] = {
        { loop, 3.9, 1.0, 0.4, 0.3, 1.0 },
        { bounce, 3.9, 1.0, 0.4, 3.7, -1.0 },
        { bounce | loop, 3.9, 1.0, 0.4, 3.7, -1.0 },
        { bounce, 0.2, -1.0, 0.7, 0.5, 1.0 },
        { loop, 0.2, -1.0, 0.5, 3.7, -1.0 },
        { loop, 0.0, 2.0, 4.5, 1.0, 2.0 },
        { loop, 0.0, 1.0, 8.0, 4.0, 1.0 },
        { bounce, 0.0, 1.0, 8.5, 0.5, 1.0 },
        { bounce, 0.0, 1.0, 12.0, 4.0, 1.0 },
        { none, 3.9, 1.0, 0.4, 4.0, 1.0 },
        { none, 0.2, -1.0, 0.5, 0.0, -1.0 },
    };
    for (const Case& c : cases) {
        // Whole elapsed times stay exact, so the cases at the very ends are exact too.
        fakeNow = 1000.0;
        player->setPlayFlags(c.flags);
        // The clock has just jumped back. Processing at rate zero before the start position is set
        // keeps that jump out of the position under test.
        player->setTimeRate(0.0);
        player->process();
        player->setTimePosition(c.start);
        player->setTimeRate(c.rate);
        playFor(c.elapsed);
        EXPECT_NEAR(player->timePosition(), c.position, 1e-9) << c.flags << " " << c.start << " " << c.elapsed;
        EXPECT_EQ(player->timeRate(), c.rateAfter) << c.flags << " " << c.start << " " << c.elapsed;
    }
}

TEST_F(FolderSequencePlayerTest, StepsMoveOneFrameWithinTheSequence)
{
    // A frame lasts 4 s / 100 = 0.04 s. From 3.98 a full step would reach 4.02 and from 0.02 it
    // would reach -0.02, so both are clamped to the ends.
    struct Case {
        double start;
        bool forward;
        double position;
    } cases[] = { { 3.98, true, 4.0 }, { 1.0, true, 1.04 }, { 0.02, false, 0.0 }, { 1.0, false, 0.96 } };
    for (const Case& c : cases) {
        player->setTimePosition(c.start);
        if (c.forward)
            player->stepForward();
        else
            player->stepBackward();
        EXPECT_NEAR(player->timePosition(), c.position, 1e-12) << c.start;
    }
    EXPECT_DOUBLE_EQ(player->duration(), 4.0);
}

TEST_F(FolderSequencePlayerTest, ASlowDecodeIsNotCountedAsPlayingTime)
{
    player->setTimeRate(1.0);
    player->process();
    fakeNow += 0.1;
    slow->delay = 0.2;
    // The decode inside this call moves the clock by 0.2, after the 0.1 s of play was measured. If
    // that delay counted, the next call would give 0.4 instead of 0.2.
    player->process();
    slow->delay = 0.0;
    EXPECT_NEAR(player->timePosition(), 0.1, 1e-9);
    fakeNow += 0.1;
    player->process();
    EXPECT_NEAR(player->timePosition(), 0.2, 1e-9);
}

TEST_F(FolderSequencePlayerTest, SleepingDropsTheFrameAndWakingShowsFrameZero)
{
    player->setTimePosition(2.0);
    player->setTimeRate(1.0);
    player->process();
    EXPECT_EQ(shownIndex(), 50);
    player->sleep();
    EXPECT_EQ(player->timePosition(), 0.0);
    EXPECT_EQ(player->timeRate(), 0.0);
    EXPECT_EQ(shownIndex(), -1);
    // A sleeping player stays empty even when processed; it takes unsleep() and another process()
    // to fetch frame 0.
    player->process();
    EXPECT_EQ(shownIndex(), -1);
    player->unsleep();
    player->process();
    EXPECT_EQ(shownIndex(), 0);
}

TEST_F(FolderSequencePlayerTest, ACaptureAnswersTheFrameAtThePositionOnceItIsTaken)
{
    player->setTimePosition(2.0);
    void* token = player->startCaptureFrame();
    ASSERT_NE(token, nullptr);
    // The wait below blocks the test's thread, so process() has to come from another one. The 20
    // ms make it likely that the wait has begun by then.
    std::thread worker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player->process();
    });
    auto* captured = static_cast<Canvas*>(player->waitCaptureFrame(token));
    // Joined before the assertion, because leaving the test with a joinable std::thread would end
    // the program.
    worker.join();
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(std::find(shades.begin(), shades.end(), firstPixel(captured) & 0xFF) - shades.begin(), 50);
    captured->release();
    EXPECT_EQ(player->waitCaptureFrame(nullptr), nullptr);

    // A frame that does not decode, or a closed player, answers nothing rather than waiting.
    std::ofstream(folder + "/f10.png") << "damaged";
    // 0.4 x 25 is index 10, the file just overwritten. The temporary stream closes at the end of
    // its statement, so the damaged bytes are written out before process() runs.
    player->setTimePosition(0.4);
    player->process();
    EXPECT_EQ(shownIndex(), -1);
    EXPECT_EQ(player->waitCaptureFrame(token), nullptr);
    // Index 25 is intact, so the null that follows comes from closing the player and not from the
    // damaged frame.
    player->setTimePosition(1.0);
    player->close();
    EXPECT_EQ(player->waitCaptureFrame(token), nullptr);
}

TEST_F(FolderSequencePlayerTest, EveryFrameIsDrawnAtTheSizeOfTheFirstAndNothingWithoutAFrame)
{
    std::string sizes = s.folder("sizes");
    ASSERT_TRUE(FolderSequenceFixture::image(sizes + "/f1.png", "40x20"));
    ASSERT_TRUE(FolderSequenceFixture::image(sizes + "/f2.png", "20x10"));
    std::ofstream(sizes + "/f3.png") << "damaged";
    FolderSequenceMedia* sequence = s.loadHere(sizes);
    auto* sized = static_cast<FolderSequencePlayer*>(sequence->generatePlayer());
    auto* context = new DrawnCanvases;

    sized->render(context, Color {}, Color {});
    EXPECT_TRUE(context->drawn.empty());
    // 0.05 x 25 = 1.25 selects index 1, the 20x10 picture, which must still be drawn at the 40x20
    // of the first file.
    sized->setTimePosition(0.05);
    sized->process();
    sized->renderFlags = 1;
    sized->render(context, Color {}, Color {});
    ASSERT_EQ(context->drawn.size(), 1u);
    EXPECT_EQ(context->drawn[0].width, 40.0f);
    EXPECT_EQ(context->drawn[0].height, 20.0f);
    EXPECT_EQ(context->drawn[0].x, 0.0f);
    EXPECT_TRUE(context->drawn[0].nearest);

    // 0.1 x 25 = 2.5 selects the damaged third file, so the number of draws must stay at one.
    sized->setTimePosition(0.1);
    sized->process();
    sized->render(context, Color {}, Color {});
    EXPECT_EQ(context->drawn.size(), 1u);
    sized->sleep();
    sized->render(context, Color {}, Color {});
    EXPECT_EQ(context->drawn.size(), 1u);

    delete context;
    sized->release();
}

} // namespace
