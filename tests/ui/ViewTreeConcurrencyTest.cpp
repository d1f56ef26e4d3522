#include "RecordingRenderContext.h"
#include "core/RWLockGuards.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvel;
using orvel::test::ProbeView;
using orvel::test::RecordingRenderContext;

namespace {

// The main thread changes the tree and frames, workers refresh views and a render thread
// draws, all at once, as in a window: the locks must keep every pass consistent and no
// refresh may be lost.
TEST(ViewTreeConcurrency, TreeChangesRefreshesAndRenderPassesInterleaveSafely)
{
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 400, 300 });
    std::vector<ProbeView*> fixed;
    for (int i = 0; i < 8; ++i) {
        auto* view = new ProbeView({ float(i * 40), 0, float(i * 40 + 30), 30 });
        view->retain();
        view->link(root);
        fixed.push_back(view);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };
    std::thread renderer([&] {
        RecordingRenderContext context;
        while (!stop.load()) {
            root->render(&context);
            context.reset();
            passes.fetch_add(1);
        }
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < 2000; ++round)
                fixed[size_t((round + w) % 8)]->refresh(round % 3 == 0);
        });
    }

    for (int round = 0; round < 300; ++round) {
        auto* moving = new ProbeView({ 0, 100, 50, 150 });
        moving->link(fixed[size_t(round % 8)]);
        moving->setFrame({ float(round % 50), 100, float(round % 50 + 40), 140 });
        fixed[size_t(round % 8)]->setFrame({ float(round % 8 * 40), float(round % 5), float(round % 8 * 40 + 30), 30 });
        moving->setVisible(round % 2 == 0);
        moving->unlink();
    }
    for (std::thread& worker : workers)
        worker.join();
    // Let the renderer finish at least one pass after the last change, then stop it.
    int seen = passes.load();
    while (passes.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    renderer.join();

    // Whatever was refreshed last was drawn: nothing is left dirty once a refresh has been
    // followed by a pass, and a new refresh is recorded again.
    RecordingRenderContext context;
    root->render(&context);
    EXPECT_FALSE(root->needsRender());
    fixed[3]->refresh(false);
    root->render(&context);
    EXPECT_EQ(context.countDraws(fixed[3]), 1);

    for (ProbeView* view : fixed)
        view->release();
    root->release();
}

} // namespace

// A view without subviews goes without the trees' locks, which a frame being drawn holds: the
// deletion thread, freeing a pane's captions, waited a frame for each and the pictures queued
// behind them piled up.
TEST(ViewTreeConcurrency, AViewWithoutSubviewsIsDeletedWhileAFrameIsDrawn)
{
    auto* leaf = new View;
    auto* parent = new View;
    (new View)->link(parent);
    std::atomic<bool> drawing { true };
    std::atomic<bool> reading { false };
    std::thread frame([&] {
        ReadLockHold hold(View::structLock());
        reading = true;
        while (drawing)
            std::this_thread::yield();
    });
    while (!reading)
        std::this_thread::yield();
    std::atomic<bool> leafGone { false };
    std::thread deleter([&] {
        deleteObject(leaf);
        leafGone = true;
        // One with subviews waits for the frame to end, as it must.
        deleteObject(parent);
    });
    for (int i = 0; i < 2000 && !leafGone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(leafGone) << "the leaf waited for the frame";
    drawing = false;
    frame.join();
    deleter.join();
}
