/*
 * Runs a cache of decoded frames against a provider that logs each request, and checks which
 * frames were loaded, which stay and who holds references to them. A grab loads a missing frame
 * through the provider, keeps one reference in the cache and gives one to the caller, so each
 * successful grab needs a release. The fixture puts a counting clock behind the cache, which makes
 * the order of use, and with it the order of eviction, exact. The last test leaves the fixture
 * aside and checks the bookkeeping under four threads.
 */
#include "media/formats/ImageSequenceBuffer.h"
#include "media/formats/ImageSequenceBufferProvider.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// A clock that moves one second each time it is read, so every stamp is later than the last.
double ticks = 0.0;
// The counter has no lock, so it suits the single-threaded fixture; the concurrency test keeps its
// buffer's own clock.
double tickingClock() { return ticks += 1.0; }

// Hands out 1 x 1 canvases and counts what it was asked for; the frames in `broken` fail.
class CountingProvider : public ImageSequenceBufferProvider {
public:
    Canvas* imageSequenceBufferProvideImage(ImageSequenceBuffer*, int index) override
    {
        // Four threads reach the provider in the concurrency test, and an unguarded push_back
        // there would be a data race.
        std::lock_guard guard(mutex);
        asked.push_back(index);
        if (broken.count(index))
            return nullptr;
        auto* canvas = new Canvas;
        // This reference passes to the buffer. With it a grabbed frame counts two, the cache's and
        // the caller's, which the retain counts below rely on.
        canvas->retain();
        canvas->setSize(1, 1);
        return canvas;
    }
    std::vector<int> askedFor()
    {
        std::lock_guard guard(mutex);
        return asked;
    }

    std::mutex mutex;
    std::vector<int> asked;
    std::set<int> broken;
};

class ImageSequenceBufferTest : public testing::Test {
protected:
    ImageSequenceBufferTest() { buffer.setClock(&tickingClock); }

    std::vector<int> framesHeld()
    {
        std::vector<int> held;
        for (int index = 0; index < buffer.frameCount(); ++index)
            if (buffer.holdsFrame(index))
                held.push_back(index);
        return held;
    }
    // Grabs the frame without read-ahead and gives the reference back.
    void touch(int index)
    {
        if (Canvas* canvas = buffer.grabCanvas(index, 0))
            canvas->release();
    }

    // Declared before the buffer and therefore destroyed after it: the buffer holds a plain
    // pointer to the provider.
    CountingProvider provider;
    ImageSequenceBuffer buffer { &provider };
};

TEST_F(ImageSequenceBufferTest, IndexesOutsideTheSlotsAreClampedByGrabAndIgnoredBySet)
{
    struct Case {
        int asked;
        int loaded;
    } cases[] = { { 15, 9 }, { -3, 0 }, { 10, 9 }, { 4, 4 } };
    for (const Case& c : cases) {
        CountingProvider counting;
        ImageSequenceBuffer slots(&counting);
        slots.setNFrames(10);
        // With ten slots, 15 and 10 both end at slot 9 and -3 at slot 0; the request log shows
        // that the provider gets the clamped index.
        Canvas* canvas = slots.grabCanvas(c.asked, 0);
        ASSERT_NE(canvas, nullptr) << c.asked;
        canvas->release();
        EXPECT_EQ(counting.askedFor(), std::vector<int> { c.loaded }) << c.asked;
        EXPECT_TRUE(slots.holdsFrame(c.loaded)) << c.asked;
    }

    buffer.setNFrames(10);
    auto* stray = new Canvas;
    stray->retain();
    buffer.setFrame(stray, 10);
    buffer.setFrame(stray, -1);
    // Still the test's own reference alone: neither ignored call retained the canvas, so one
    // release frees it.
    EXPECT_EQ(stray->retainCount(), 1);
    EXPECT_EQ(buffer.framesInMemory(), 0);
    stray->release();

    // Without slots there is nothing to clamp to, so the grab gives null even with a provider
    // present.
    ImageSequenceBuffer empty(&provider);
    EXPECT_EQ(empty.grabCanvas(0, 5), nullptr);
}

TEST_F(ImageSequenceBufferTest, ReadAheadIsCutToTheMaximumAndAFullCacheIsEmptiedBeforeTheNextLoad)
{
    buffer.setNFrames(10);
    buffer.setMaximumInMemory(3);
    // The read-ahead of 5 is cut to 3, so frames 1, 2 and 3 follow frame 0. Frames 0 to 2 fill the
    // three places.
    Canvas* first = buffer.grabCanvas(0, 5);
    ASSERT_NE(first, nullptr);
    // Three frames read ahead; the third finds the cache full and empties it first.
    EXPECT_EQ(provider.askedFor(), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(framesHeld(), (std::vector<int> { 3 }));
    EXPECT_EQ(buffer.framesInMemory(), 1);
    // The cache let go of frame 0; the caller's reference is the only one left.
    EXPECT_EQ(first->retainCount(), 1);
    first->release();
}

TEST_F(ImageSequenceBufferTest, ReadAheadLeavesOnlyTheCachesOwnReferencesAndRepeatsTheLastFrameAtTheEnd)
{
    buffer.setNFrames(4);
    Canvas* answer = buffer.grabCanvas(2, 3);
    ASSERT_NE(answer, nullptr);
    // Of the three frames to read ahead, frame 3 is the last that exists; the repeats find it held
    // and cause no request.
    EXPECT_EQ(provider.askedFor(), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(answer->retainCount(), 2);
    answer->release();
    Canvas* last = buffer.grabCanvas(3, 0);
    EXPECT_EQ(last->retainCount(), 2);
    last->release();
}

TEST_F(ImageSequenceBufferTest, EvictionDropsAtMostTheTwentyFiveLeastRecentlyUsedFrames)
{
    buffer.setNFrames(40);
    for (int index = 0; index < 30; ++index)
        touch(index);
    // Asked for again, frame 0 becomes the most recently used and survives.
    touch(0);
    EXPECT_EQ(provider.askedFor().size(), 30u);
    buffer.setMaximumInMemory(30);

    // Thirty frames are held and thirty allowed, so this load evicts first. The 25 oldest are
    // frames 1 to 25; 0 and 26 to 29 stay, and 35 makes six.
    touch(35);
    std::vector<int> kept = framesHeld();
    EXPECT_EQ(kept, (std::vector<int> { 0, 26, 27, 28, 29, 35 }));
    EXPECT_EQ(buffer.framesInMemory(), 6);
}

TEST_F(ImageSequenceBufferTest, ResizingKeepsTheFramesThatStayAndReleasesTheOthers)
{
    buffer.setNFrames(5);
    for (int index = 0; index < 5; ++index)
        touch(index);
    Canvas* kept = buffer.grabCanvas(1, 0);
    Canvas* dropped = buffer.grabCanvas(4, 0);
    buffer.setNFrames(3);
    // The slot is gone, but the caller's reference keeps the canvas alive until its release below.
    EXPECT_EQ(dropped->retainCount(), 1);
    EXPECT_EQ(buffer.framesInMemory(), 3);
    buffer.setNFrames(8);
    EXPECT_EQ(framesHeld(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(kept->retainCount(), 2);
    buffer.setNFrames(0);
    EXPECT_EQ(buffer.framesInMemory(), 0);
    EXPECT_EQ(kept->retainCount(), 1);
    kept->release();
    dropped->release();
}

TEST_F(ImageSequenceBufferTest, AFrameThatDoesNotDecodeIsNullAndAskedForAgain)
{
    buffer.setNFrames(3);
    provider.broken.insert(1);
    EXPECT_EQ(buffer.grabCanvas(1, 0), nullptr);
    // A failure leaves no mark in the slot, hence the second request in the log.
    EXPECT_EQ(buffer.grabCanvas(1, 0), nullptr);
    EXPECT_EQ(provider.askedFor(), (std::vector<int> { 1, 1 }));
    EXPECT_EQ(buffer.framesInMemory(), 0);

    ImageSequenceBuffer withoutProvider(nullptr);
    withoutProvider.setNFrames(3);
    EXPECT_EQ(withoutProvider.grabCanvas(0, 2), nullptr);
}

TEST_F(ImageSequenceBufferTest, AMaximumBelowOneStillEvicts)
{
    buffer.setMaximumInMemory(0);
    EXPECT_EQ(buffer.maximumInMemory(), 1);
    buffer.setNFrames(5);
    for (int index = 0; index < 5; ++index)
        touch(index);
    EXPECT_EQ(framesHeld(), (std::vector<int> { 4 }));
}

TEST(ImageSequenceBufferConcurrencyTest, GrabsFromSeveralThreadsKeepTheCountOfFramesInMemoryRight)
{
    CountingProvider provider;
    ImageSequenceBuffer buffer(&provider);
    buffer.setNFrames(60);
    buffer.setMaximumInMemory(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&buffer, t] {
            // 7 shares no factor with 60, so each thread passes through all sixty frames, starting
            // 13 apart. With eight places the threads keep evicting each other's frames.
            for (int i = 0; i < 300; ++i)
                if (Canvas* canvas = buffer.grabCanvas((i * 7 + t * 13) % 60, 2))
                    canvas->release();
        });
    for (std::thread& thread : threads)
        thread.join();
    int held = 0;
    for (int index = 0; index < 60; ++index)
        held += buffer.holdsFrame(index) ? 1 : 0;
    // Compared after the joins, when no thread can change the slots between the two counts.
    EXPECT_EQ(buffer.framesInMemory(), held);
}

} // namespace
