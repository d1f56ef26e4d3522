#include "render/CanvasTestSupport.h"

#include "core/Integer.h"
#include "render/Canvas.h"
#include "render/TrippleBuffer.h"
#include "render/TrippleCanvasBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

using namespace orvel;
using orvel::test::pixelAt;

namespace {

class TrippleBufferTest : public testing::Test {
protected:
    Integer* a = new Integer(1);
    Integer* b = new Integer(2);
    Integer* c = new Integer(3);
    TrippleBuffer buffer { a, b, c };
};

TEST_F(TrippleBufferTest, SlotsAreRetainedAndNothingIsReadyAtFirst)
{
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(buffer.workingBuffer(), a);
    EXPECT_EQ(buffer.requestReadyBuffer(), nullptr);
    EXPECT_EQ(buffer.requestReadyBuffer(), nullptr);
}

TEST_F(TrippleBufferTest, ConsumerKeepsTheFrameItGotUntilANewOneIsFinished)
{
    buffer.setWorkingBufferReady();
    EXPECT_EQ(buffer.workingBuffer(), b) << "the producer gets the old ready slot";
    EXPECT_EQ(buffer.requestReadyBuffer(), a);
    EXPECT_EQ(buffer.requestReadyBuffer(), a);
    EXPECT_EQ(buffer.requestReadyBuffer(), a);
    EXPECT_EQ(buffer.workingBuffer(), b);
}

TEST_F(TrippleBufferTest, FrameFinishedBeforeTheConsumerAskedIsDropped)
{
    buffer.setWorkingBufferReady(); // frame 1 in a
    buffer.setWorkingBufferReady(); // frame 2 in b
    EXPECT_EQ(buffer.workingBuffer(), a) << "frame 1's slot is the producer's again";
    EXPECT_EQ(buffer.requestReadyBuffer(), b);
}

TEST_F(TrippleBufferTest, ProducerNeverGetsTheDisplayedSlot)
{
    // Every interleaving of finishes and requests over a few rounds keeps the three indices a
    // permutation: the working slot is never the one last handed to the consumer.
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        TrippleBuffer local { a, b, c };
        Object* displayed = nullptr;
        for (int step = 0; step < 8; ++step) {
            if (pattern >> step & 1) {
                local.setWorkingBufferReady();
            } else {
                Object* got = local.requestReadyBuffer();
                displayed = got ? got : displayed;
            }
            if (displayed) {
                ASSERT_NE(local.workingBuffer(), displayed) << "pattern " << pattern << " step " << step;
            }
        }
    }
}

TEST(TrippleCanvasBufferTest, CanvasesHaveTheSizeAndChangeHands)
{
    TrippleCanvasBuffer buffer(4, 3);
    Canvas* first = buffer.workingCanvas();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->height(), 3);
    EXPECT_EQ(buffer.requestReadyCanvas(), nullptr);
    buffer.setWorkingCanvasReady();
    EXPECT_NE(buffer.workingCanvas(), first);
    EXPECT_EQ(buffer.requestReadyCanvas(), first);
}

TEST(TrippleCanvasBufferTest, CopyModeKeepsTheWorkingCanvasAndResizesTheReadyOne)
{
    TrippleCanvasBuffer buffer(2, 2);
    buffer.setCopyOnReady(true);
    Canvas* working = buffer.workingCanvas();
    // The producer's frames change size, as a movie's may.
    working->setSize(3, 1);
    orvel::test::setPixels(*working, 3, 1, { 0xFF000001, 0xFF000002, 0xFF000003 });
    buffer.setWorkingCanvasReady();
    EXPECT_EQ(buffer.workingCanvas(), working);

    Canvas* shown = buffer.requestReadyCanvas();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, working);
    EXPECT_EQ(shown->width(), 3);
    EXPECT_EQ(shown->height(), 1);
    EXPECT_EQ(orvel::test::pixelsOf(*shown), (std::vector<uint32_t> { 0xFF000001, 0xFF000002, 0xFF000003 }));

    orvel::test::setPixels(*working, 3, 1, { 0xFF000004, 0xFF000005, 0xFF000006 });
    buffer.setWorkingCanvasReady();
    Canvas* next = buffer.requestReadyCanvas();
    EXPECT_NE(next, working);
    EXPECT_EQ(pixelAt(*next, 2, 0), 0xFF000006u);
}

// A frame with no lock of its own: only the buffer's protocol keeps the two threads apart, so
// ThreadSanitizer sees any moment at which both hold one slot.
class Frame : public Object {
public:
    uint32_t number { 0 };
    uint32_t check { 0 };
};

TEST(TrippleBufferThreadsTest, ConsumerSeesWholeFramesInOrderAndTheLastOne)
{
    constexpr uint32_t frames = 5000;
    auto* a = new Frame;
    auto* b = new Frame;
    auto* c = new Frame;
    TrippleBuffer buffer(a, b, c);

    std::thread producer([&] {
        for (uint32_t number = 1; number <= frames; ++number) {
            auto* frame = static_cast<Frame*>(buffer.workingBuffer());
            frame->number = number;
            frame->check = ~number;
            buffer.setWorkingBufferReady();
        }
    });

    uint32_t last = 0;
    int torn = 0, backwards = 0;
    while (last != frames) {
        auto* frame = static_cast<Frame*>(buffer.requestReadyBuffer());
        if (!frame) {
            std::this_thread::yield();
            continue;
        }
        torn += frame->check != ~frame->number;
        backwards += frame->number < last;
        last = std::max(last, frame->number);
    }
    producer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
}

// Fills every pixel of a canvas with one frame number.
void fillFrame(Canvas& canvas, uint32_t frame)
{
    uint32_t* pixels = canvas.lockPixels(false);
    std::fill_n(pixels, size_t(canvas.width()) * size_t(canvas.height()), frame);
    canvas.unlockPixels();
}

// The frame number of a canvas, or 0 when its pixels are not all from one frame (a torn frame).
uint32_t frameOf(Canvas& canvas)
{
    std::vector<uint32_t> pixels = orvel::test::pixelsOf(canvas);
    bool whole = std::all_of(pixels.begin(), pixels.end(), [&](uint32_t word) { return word == pixels.front(); });
    return whole ? pixels.front() : 0;
}

// One producer and one consumer at full speed: the consumer sees whole frames in increasing
// order and ends with the last one. ThreadSanitizer checks that the two never touch one slot
// at once.
void runProducerAndConsumer(bool copyOnReady)
{
    constexpr uint32_t frames = 3000;
    TrippleCanvasBuffer buffer(8, 4);
    buffer.setCopyOnReady(copyOnReady);

    std::thread producer([&] {
        for (uint32_t frame = 1; frame <= frames; ++frame) {
            Canvas* canvas = buffer.workingCanvas();
            if (copyOnReady && frame % 500 == 0)
                canvas->setSize(8 + int32_t(frame / 500), 4);
            fillFrame(*canvas, frame);
            buffer.setWorkingCanvasReady();
        }
    });

    uint32_t last = 0;
    int torn = 0, backwards = 0;
    while (last != frames) {
        Canvas* canvas = buffer.requestReadyCanvas();
        if (!canvas) {
            std::this_thread::yield();
            continue;
        }
        uint32_t frame = frameOf(*canvas);
        torn += frame == 0;
        backwards += frame < last;
        last = std::max(last, frame);
    }
    producer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
}

TEST(TrippleCanvasBufferTest, ProducerAndConsumerThreadsExchangeWholeFrames)
{
    runProducerAndConsumer(false);
}

TEST(TrippleCanvasBufferTest, CopyModeUnderThreadsHandsOverWholeFrames)
{
    runProducerAndConsumer(true);
}

} // namespace
