#include "TreeTestSupport.h"

#include "core/RWLockGuards.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

class LockedTreeSource : public RecordingTreeSource {
public:
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }
    std::recursive_timed_mutex mutex;
};

// The render thread draws the tree and its columns the way a render pass does while the main
// thread moves between levels with clicks, keys and the owner's calls.
TEST(TreeViewConcurrencyTest, DrawingWhileTheMainThreadChangesLevels)
{
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 1200, 600 });
    LockedTreeSource data;
    for (const char* name : { "a", "b", "c" }) {
        Node* folder = data.root->add(name);
        for (const char* inner : { "1", "2" })
            folder->add(std::string(name) + inner)->add("leaf", true);
    }
    TreeView* tree = TreeView::createTreeView(root, &data, 22, 140, { 0, 0, 1000, 300 }, 0, false, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread renderer([&] {
        DrawCallRecorder recorder;
        while (!stop) {
            View::renderLock();
            {
                ReadLockHold frameHold(View::setFrameLock());
                ReadLockHold structHold(View::structLock());
                tree->drawContent(&recorder, tree->frame());
                for (ColumnListView* column : tree->columnList()) {
                    Rectangle f = column->frame();
                    column->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
                }
            }
            View::renderUnlock();
            recorder.calls.clear();
            ++frames;
        }
    });

    const char* levels[] = { "a/a1", "b", "c/c2/leaf", "", "b/b2" };
    for (int round = 0; round < 200 || frames < 20; ++round) {
        const char* path = levels[round % 5];
        tree->setCurrentLevel(*path ? data.node(path) : data.root, true, true);
        std::vector<ColumnListView*> columns = tree->columnList();
        columns.back()->keyDown(listKey(round % 2 ? "RIGHTARROW" : "LEFTARROW"));
        columns = tree->columnList();
        columns.front()->lastClickTime = 0;
        columns.front()->leftMouseDown(listMouse(LeftMouseDown, 20, 11 + 22 * (round % 3)));
        tree->calibrate();
        std::lock_guard hold(data.mutex);
        data.log.clear();
    }
    stop = true;
    renderer.join();
    EXPECT_GE(frames, 20);
    root->release();
}

// A root change while the render thread holds the tree's lock and waits for the source's.
TEST(TreeViewConcurrencyTest, RootChangeTakesTheLocksInTheRenderThreadsOrder)
{
    class CountingSource : public LockedTreeSource {
    public:
        void lock() override
        {
            LockedTreeSource::lock();
            ++locks;
        }
        std::atomic<int> locks { 0 };
    } data;
    auto* root = new RootView;
    root->retain();
    TreeView* tree = TreeView::createTreeView(root, &data, 22, 140, { 0, 0, 1000, 300 }, 0, false, nullptr);
    ColumnListView* column = tree->columnList().front();
    data.locks = 0;

    column->localLock();
    std::thread changer([&] { tree->notifyRootChanged(); });
    while (data.locks == 0)
        std::this_thread::yield();
    // Waits only while the changer asks for the root; a changer that kept the source's lock
    // while it waits for the tree's would never give it back.
    // Polled with try_lock: the sanitizer does not see the clock lock that try_lock_for uses.
    bool sourceFree = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(sourceFree = data.mutex.try_lock()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (sourceFree)
        data.mutex.unlock();
    column->localUnlock();
    changer.join();
    EXPECT_TRUE(sourceFree);
    EXPECT_EQ(tree->currentLevelObject(), data.root);
    root->release();
}

} // namespace
