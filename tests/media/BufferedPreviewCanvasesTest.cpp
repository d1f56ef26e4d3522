/*
 * Checks a pool of canvas copies, each kept under an id, against a clock that moves when a test
 * moves it. The fixture starts fakeNow at 1000 and hands the clock to the pool; tick advances time
 * and calls process, which frees copies that are no longer drawn. Comparing canvas pointers then
 * tells a kept or recycled copy from a new one, and one pixel tells whose picture it holds.
 */
#include "core/Object.h"
#include "media/BufferedPreviewCanvases.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvel;

namespace {

double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

struct Picture {
    explicit Picture(uint32_t pixel)
        : canvas(new Canvas)
    {
        canvas->setSize(128, 128);
        std::fill_n(canvas->lockPixels(false), 128 * 128, pixel);
        canvas->unlockPixels();
    }
    ~Picture() { deleteObject(canvas); }
    Canvas* canvas;
};

uint32_t pixelOf(Canvas* canvas)
{
    // Index 8256 is row 64, column 64; one sample is enough because a Picture has a single colour.
    uint32_t pixel = canvas->lockPixels(true)[128 * 64 + 64];
    canvas->unlockPixels();
    return pixel;
}

class BufferedPreviewCanvasesTest : public testing::Test {
protected:
    void SetUp() override { fakeNow = 1000.0; }
    // Render ticks a frame apart until `seconds` have passed.
    void tick(double seconds)
    {
        for (double passed = 0; passed < seconds; passed += 0.02) {
            fakeNow += 0.02;
            buffers.process();
        }
    }

    BufferedPreviewCanvases buffers { &fakeClock };
    Picture red { 0xffff0000 }, green { 0xff00ff00 }, blue { 0xff0000ff };
};

} // namespace

TEST_F(BufferedPreviewCanvasesTest, ADrawnIdKeepsItsCopyWithoutCopyingAgain)
{
    Canvas* first = buffers.grab(1, red.canvas);
    EXPECT_NE(first, red.canvas);
    EXPECT_EQ(pixelOf(first), 0xffff0000u);
    // No process call comes between the two grabs, so id 1 is still reserved and the green source
    // is ignored.
    fakeNow += 0.01;
    Canvas* again = buffers.grab(1, green.canvas);
    EXPECT_EQ(again, first);
    EXPECT_EQ(pixelOf(again), 0xffff0000u);

    // Not drawn for a while it becomes free, and comes back to its id as it was.
    tick(0.1);
    EXPECT_EQ(buffers.reservedCount(), 0);
    EXPECT_EQ(buffers.freeCount(), 1);
    EXPECT_EQ(buffers.grab(1, green.canvas), first);
    EXPECT_EQ(pixelOf(first), 0xffff0000u);
}

TEST_F(BufferedPreviewCanvasesTest, ANewPictureReachesTheCopyWhetherReservedOrFree)
{
    Canvas* shown = buffers.grab(1, red.canvas);
    buffers.reset(1, green.canvas);
    EXPECT_EQ(pixelOf(shown), 0xff00ff00u);
    tick(0.1);
    buffers.reset(1, blue.canvas);
    // Blue comes back although red is passed: reset reached the free copy, and grab copied nothing
    // over it.
    EXPECT_EQ(pixelOf(buffers.grab(1, red.canvas)), 0xff0000ffu);
    // An id without a copy makes none.
    buffers.reset(2, red.canvas);
    EXPECT_EQ(buffers.reservedCount() + buffers.freeCount(), 1);
}

TEST_F(BufferedPreviewCanvasesTest, FreeCopiesAreRecycledSmallestIdFirst)
{
    Canvas* three = buffers.grab(3, red.canvas);
    Canvas* seven = buffers.grab(7, green.canvas);
    tick(0.1);
    Canvas* five = buffers.grab(5, blue.canvas);
    EXPECT_EQ(five, three);
    EXPECT_EQ(pixelOf(five), 0xff0000ffu);
    // Id 3 lost its copy: it takes the remaining free one, with its own picture copied in.
    Canvas* threeAgain = buffers.grab(3, red.canvas);
    EXPECT_EQ(threeAgain, seven);
    EXPECT_EQ(pixelOf(threeAgain), 0xffff0000u);
    // Nothing free any more: a new copy is made.
    Canvas* nine = buffers.grab(9, green.canvas);
    EXPECT_NE(nine, three);
    EXPECT_NE(nine, seven);
}

TEST_F(BufferedPreviewCanvasesTest, UndrawnCopiesAreDeletedOnePerTickAfterTwentySeconds)
{
    double drawn = fakeNow;
    for (int id = 1; id <= 3; ++id)
        buffers.grab(id, red.canvas);
    tick(0.1);
    // Age counts from the grab at 1000, not from the later moment the copies became free: 1019.99
    // keeps all three.
    fakeNow = drawn + 19.99;
    buffers.process();
    EXPECT_EQ(buffers.freeCount(), 3);
    fakeNow = drawn + 20.0;
    buffers.process();
    EXPECT_EQ(buffers.freeCount(), 2);
    // The three are equally old, yet each call deletes one: 3, 2, 1.
    buffers.process();
    EXPECT_EQ(buffers.freeCount(), 1);
}
