#include "ui/SplitView.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvel;

namespace {

// Animation steps run on the render thread while the main thread moves the divider and lays
// the panes out; both go through the frame lock, so every position stays whole.
TEST(SplitViewConcurrency, AnimationStepsAndMainThreadMovesShareTheFrameLock)
{
    auto* split = new SplitView;
    split->retain();
    (new View)->link(split);
    (new View)->link(split);
    split->setOrientation(SplitViewPanesSideBySide);
    split->setFrame({ 0, 0, 407, 300 });

    std::thread render([split] {
        for (int round = 0; round < 200; ++round) {
            split->animateScrollToPos(round % 2 ? 0.0 : 1.0);
            for (int step = 0; step < 5; ++step)
                split->advanceAnimation(0.001);
        }
    });
    for (int round = 0; round < 1000; ++round) {
        split->setSplitPosition((round % 10) / 10.0);
        int pixels = split->splitPosPixels();
        EXPECT_GE(pixels, 0);
        EXPECT_LE(pixels, 400);
    }
    render.join();
    split->abortAnimateScroll();
    EXPECT_GE(split->position, 0.0);
    EXPECT_LE(split->position, 1.0);
    split->release();
}

} // namespace
