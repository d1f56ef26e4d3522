/*
 * Drives drawing passes of the preview grid by hand and watches which keepers outlive them and how
 * often a redraw is asked for. A pass runs from notifyDrawWillBegin through the cells' draw calls
 * to notifyDrawDidEnd; the cells put keepers into the grid's map, and the end of the pass drops
 * those whose items were not drawn. A preview that arrives drops its keeper too, so that the next
 * draw fetches the new one. Redraw requests made with refresh are gathered until renderTick, which
 * also turns the wait icon by a global angle.
 */
#include "PreviewCellFixture.h"
#include "browser/MBPreviewCell.h"
#include "browser/RotateWaitIconAngle.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Counts the redraws the controller carried out, however many were asked for.
class CountingSources : public NoContentSources {
public:
    void previewDisplayRefreshed() override { ++refreshed; }
    int refreshed { 0 };
};

// Counts its redraw requests.
class CountingList : public ColumnListView {
public:
    void refresh(bool full) override
    {
        ++requests;
        ColumnListView::refresh(full);
    }
    // Atomic because one test lets a preview arrive on a second thread while this one reads the
    // count.
    std::atomic<int> requests { 0 };
};

class RedrawTest : public PreviewCellFixture {
protected:
    // One drawing pass of the grid over these items.
    void pass(const std::vector<MediaBrowserFile*>& drawn)
    {
        DrawCallRecorder recorder;
        // The two notifications have to frame the cells: the grid judges by them which keepers
        // were used in this pass. With an empty list the pass drops every keeper.
        grid.notifyDrawWillBegin(nullptr);
        for (MediaBrowserFile* item : drawn)
            cell.draw(&recorder, nullptr, item, { 0, 0, 150, 150 }, 0, 0, false, { 0, 0, 1000, 1000 },
                { 0, 0, 1000, 1000 }, false, true, 0, false);
        grid.notifyDrawDidEnd(nullptr);
    }
    // Copied under the server's lock, so that the comparison works on a set no other thread can
    // change.
    std::set<int> inView()
    {
        MediaServer* server = MediaServer::server();
        server->displayedLock.lock();
        std::set<int> ids = server->displayedURLIDs;
        server->displayedLock.unlock();
        return ids;
    }

    // The order of these fields matters: the grid takes the address of counting, and the cell
    // takes the grid and its keeper map. They are destroyed in reverse.
    CountingSources counting;
    MBPreviewController grid { &counting };
    MBPreviewCell cell { &grid, &grid.previewKeepers(), nullptr };
};

// A preview that arrives while a draw holds the grid's data does not wait for the draw: the
// catalogue's announcements queued behind every frame. The draw's end drops the keeper and asks
// for the redraw that shows the new preview.
TEST_F(RedrawTest, APreviewArrivingWhileADrawHoldsTheGridDropsItsKeeperAtTheDrawsEnd)
{
    auto* list = new CountingList;
    list->retain();
    list->setColumnListSource(&grid);
    grid.setListView(list);
    MediaBrowserFile* shown = newItem("shown.jpg", MediaTypeImage);
    giveMedia(shown, newRecord(MediaTypeImage, 128, 96, 128, 128));
    pass({ shown });
    ASSERT_EQ(grid.previewKeepers().count(shown->urlID()), 1u);
    // Connecting the list and the first pass may have asked for redraws; the count starts anew for
    // the arrival.
    list->requests = 0;

    grid.dataLock().lock();
    // The arrival needs a thread of its own, since this one is holding the lock as a draw would.
    auto arrival = std::async(std::launch::async, [&] { grid.notifyPreviewArrived(shown->urlID()); });
    // An arrival that waited for the lock would time out here. The outcome is kept and checked
    // further down, after the unlock, so that even then the thread can finish and arrival.wait can
    // return.
    bool returned = arrival.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_EQ(grid.previewKeepers().count(shown->urlID()), 1u);
    grid.notifyDrawDidEnd(nullptr);
    grid.dataLock().unlock();
    arrival.wait();

    EXPECT_TRUE(returned);
    EXPECT_EQ(grid.previewKeepers().count(shown->urlID()), 0u);
    EXPECT_EQ(list->requests, 2);
    // The grid has to let go of the list before the test gives up its reference.
    grid.setListView(nullptr);
    list->release();
}

TEST_F(RedrawTest, KeepersLiveExactlyAsLongAsTheirItemsAreDrawn)
{
    MediaBrowserFile* first = newItem("first.jpg", MediaTypeImage);
    MediaBrowserFile* second = newItem("second.jpg", MediaTypeImage);
    // This item gets no media, so drawing it makes no keeper: three items drawn, two keepers, and
    // two ids in view.
    MediaBrowserFile* waiting = newItem("waiting.jpg", MediaTypeImage);
    Media* media = giveMedia(first, newRecord(MediaTypeImage, 128, 96, 128, 128));
    giveMedia(second, newRecord(MediaTypeImage, 128, 96, 128, 128));

    pass({ first, second, waiting });
    EXPECT_EQ(grid.previewKeepers().size(), 2u);
    EXPECT_EQ(inView(), (std::set<int> { first->urlID(), second->urlID() }));

    // Scrolled away: its keeper goes, and with it the record the keeper held.
    MediaPreview* kept = grid.previewKeepers()[second->urlID()].preview;
    // The difference is what counts, since the keeper is not the record's only holder; the record
    // must still exist when it is asked again after the pass.
    int before = kept->retainCount();
    pass({ first });
    EXPECT_EQ(grid.previewKeepers().count(second->urlID()), 0u);
    EXPECT_EQ(kept->retainCount(), before - 1);
    EXPECT_EQ(inView(), std::set<int> { first->urlID() });

    // Drawn again, the cell fetches it again.
    pass({ first, second });
    EXPECT_EQ(grid.previewKeepers().count(second->urlID()), 1u);
    (void)media;
}

TEST_F(RedrawTest, ANewPreviewDropsTheKeeperAndRedrawsOnlyWhenThereWasOne)
{
    auto* list = new CountingList;
    list->retain();
    list->setColumnListSource(&grid);
    grid.setListView(list);
    list->requests = 0;

    MediaBrowserFile* shown = newItem("shown.jpg", MediaTypeImage);
    MediaBrowserFile* never = newItem("never.jpg", MediaTypeImage);
    giveMedia(shown, newRecord(MediaTypeImage, 128, 96, 128, 128));
    pass({ shown });
    ASSERT_EQ(grid.previewKeepers().count(shown->urlID()), 1u);

    // This item was never drawn and has no keeper, so its preview changes nothing on the screen
    // and must not cost a redraw.
    grid.notifyPreviewArrived(never->urlID());
    EXPECT_EQ(list->requests, 0);
    grid.notifyPreviewArrived(shown->urlID());
    EXPECT_EQ(grid.previewKeepers().count(shown->urlID()), 0u);
    EXPECT_EQ(list->requests, 1);

    // Ten requests between two ticks: one redraw.
    for (int i = 0; i < 10; ++i)
        grid.refresh();
    grid.renderTick(100.0);
    grid.renderTick(100.01);
    EXPECT_EQ(counting.refreshed, 1);
    // One request came from the arrival above and one from the ticks. The ten refresh calls did
    // not reach the list one by one, and the tick 0.01 later found nothing left to do.
    EXPECT_EQ(list->requests, 2);

    grid.setListView(nullptr);
    list->release();
}

TEST_F(RedrawTest, TheWaitIconTurnsOneStepWhenMoreThanAThirtiethHasPassed)
{
    // With ticks 1/64 apart, 2/64 is 0.031 and still below a thirtieth, 3/64 is 0.047 and above
    // it. The icon therefore turns at the fourth and the seventh of nine ticks, which makes 2
    // steps. An interval of a whole second still gives one step per tick, not thirty.
    struct Case {
        double interval;
        int ticks;
        int steps;
    };
    // Binary fractions keep the time stamps exact.
    for (Case c : { Case { 1.0 / 64.0, 9, 2 }, Case { 1.0 / 20.0, 5, 4 }, Case { 1.0, 3, 2 } }) {
        SCOPED_TRACE(c.interval);
        // A new controller has a stopwatch that is not running yet. The angle is shared by all
        // controllers and carries over, so it is compared with its value at the start of the case.
        MBPreviewController fresh { &counting };
        float start = rotateWaitIconAngle;
        // The first tick starts the stopwatch.
        for (int tick = 0; tick < c.ticks; ++tick)
            fresh.renderTick(tick * c.interval);
        EXPECT_NEAR(rotateWaitIconAngle, start - 0.1f * float(c.steps), 1e-5);
    }
    // Exactly a thirtieth is not enough.
    MBPreviewController fresh { &counting };
    float start = rotateWaitIconAngle;
    fresh.renderTick(0.0);
    // Counted from 0.0, the time passed is 1.0 / 30.0 without rounding, so this meets the limit
    // itself.
    fresh.renderTick(1.0 / 30.0);
    EXPECT_EQ(rotateWaitIconAngle, start);
}

} // namespace
