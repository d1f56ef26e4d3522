#include "ListTestSupport.h"

#include "core/RWLock.h"
#include "core/RWLockGuards.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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

// A source guarded by a readers-writer lock, as a catalogue is.
class SharedLockSource : public RecordingListSource {
public:
    using RecordingListSource::RecordingListSource;
    void lock() override { rw.lock(); }
    void unlock() override { rw.unlock(); }
    RWLock rw;
};

// One thread holds the source for reading and asks the list for its selection, as the grid asks
// the folders panel under the catalogue's lock, while another changes the selection and a writer
// waits for the source: the selection is told, and no thread waits for good.
TEST(ColumnListViewConcurrencyTest, ASelectionChangeWaitingForTheSourceLeavesTheSelectionReadable)
{
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 800, 600 });
    SharedLockSource data(30);
    ColumnListView* list = ColumnListView::createColumnListView(root, &data, 24, { 0, 0, 400, 100 }, 0, true, false,
        nullptr);

    data.rw.lock();
    std::thread writer([&] {
        data.rw.writeLock();
        data.rw.writeUnlock();
    });
    while (data.rw.waitingWriters() == 0)
        std::this_thread::yield();
    std::thread changer([&] { list->setMultiSelection(std::set<int> { 2 }); });
    while (data.rw.blockedReaders() == 0)
        std::this_thread::yield();
    auto asked = std::async(std::launch::async, [&] { return list->nSelected(); });
    bool told = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    data.rw.unlock();
    EXPECT_TRUE(told) << "the selection was not told while the change waited for the source";
    asked.wait();
    changer.join();
    writer.join();
    root->release();
}

} // namespace
