#include "ListTestSupport.h"

#include "core/RWLockGuards.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

// A source whose objects change under its own re-entrant lock.
class LockedSource : public RecordingListSource {
public:
    using RecordingListSource::RecordingListSource;
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }
    std::recursive_mutex mutex;
};

// The render thread draws the list the way a render pass does while the main thread clicks,
// types, selects and rebuilds the layout.
TEST(ColumnListViewConcurrencyTest, DrawingWhileTheMainThreadChangesTheList)
{
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 800, 600 });
    LockedSource data(30);
    ColumnListView* list = ColumnListView::createColumnListView(root, &data, 24, { 0, 0, 400, 100 }, 0, true, false,
        nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread renderer([&] {
        DrawCallRecorder recorder;
        while (!stop) {
            View::renderLock();
            {
                ReadLockHold frameHold(View::setFrameLock());
                ReadLockHold structHold(View::structLock());
                Rectangle f = list->frame();
                list->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
            }
            View::renderUnlock();
            recorder.calls.clear();
            ++frames;
        }
    });

    for (int round = 0; round < 200 || frames < 20; ++round) {
        list->lastClickTime = 0;
        list->leftMouseDown(listMouse(LeftMouseDown, 64 + 128 * (round % 3), 12 + 24 * (round % 4)));
        list->keyDown(listKey(round % 2 ? "DOWNARROW" : "RIGHTARROW"));
        list->handleZoneSelection(ZoneSelectionStart, { 0, 0, 200, 50 }, 0);
        list->handleZoneSelection(ZoneSelectionUpdate, { 0, 0, 200, 50 }, 0);
        list->handleMenuMessage(-103);
        {
            std::lock_guard hold(data.mutex);
            data.log.clear();
        }
        list->setFrame({ 1, 1, 400.0f - float(round % 5), 101 });
        list->calibrate();
    }
    stop = true;
    renderer.join();
    EXPECT_GE(frames, 20);
    root->release();
}

} // namespace
