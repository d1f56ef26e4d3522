#include "TreeTestSupport.h"

#include "ui/DrawCallRecorder.h"
#include "ui/RWLockGuards.h"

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
    std::recursive_mutex mutex;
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

} // namespace
