/*
 * Checks how a preview view follows a single media from the path it is given. When the media
 * already has its preview, setMedia shows it at once; otherwise the view holds the media and waits
 * for a broadcast that finds it loaded. After such a report the view drops its count on the media
 * only at the next main tick, which is why the tests tick before they compare counts. The last
 * test lets a worker broadcast while the main thread keeps switching paths.
 */
#include "MediaTestSupport.h"

#include "media/MediaPreview.h"
#include "media/MediaPreviewView.h"
#include "platform/linux/ApplicationService.h"
#include "render/Canvas.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace orvel;

namespace {

class MediaPreviewViewTest : public ::testing::Test {
protected:
    // The media of the path with one count for the test.
    Media* mediaOf(const char* path) { return server->getMedia(String(path), MediaRequestPreviewOnly); }

    // Gives the media a record with a canvas of its own and the load state.
    MediaPreview* givePreview(Media* media, MediaLoadState state)
    {
        // The returned pointer carries no count for the caller: the record lives as long as the
        // media or a view holds it. The state is set last, so a media marked as loaded already has
        // its record.
        auto* record = new MediaPreview;
        auto* canvas = new Canvas;
        canvas->setSize(128, 128);
        record->setCanvas(canvas);
        media->setPreview(record);
        media->loadState = state;
        return record;
    }

    static void tick() { ApplicationService::mainThreadSpendTime(); }

    void expectEmpty()
    {
        EXPECT_EQ(view->preview(), nullptr);
        EXPECT_EQ(view->canvas(), nullptr);
    }

    // The view hands out the record and the canvas with a count for the caller each, so both are
    // released here after the comparison. Otherwise every check would raise the counts.
    void expectShowing(MediaPreview* record)
    {
        MediaPreview* shown = view->preview();
        EXPECT_EQ(shown, record);
        Canvas* canvas = view->canvas();
        EXPECT_EQ(canvas, record->canvas);
        if (shown)
            shown->release();
        if (canvas)
            canvas->release();
    }

    // Members are destroyed in reverse order, so the view goes first and can still let go of its
    // media while the server exists.
    MediaServerFixture server { { new ExtensionService("Images", ".jpg", MediaTypeImage) } };
    std::unique_ptr<MediaPreviewView> view { std::make_unique<MediaPreviewView>() };
};

TEST_F(MediaPreviewViewTest, AMediaThatHasItsPreviewIsShownAtOnceAndLetGo)
{
    for (MediaLoadState state : { MediaLoaded, MediaPreviewOnlyLoaded }) {
        SCOPED_TRACE(state);
        Media* media = mediaOf(state == MediaLoaded ? "/loaded.jpg" : "/preview.jpg");
        MediaPreview* record = givePreview(media, state);
        // The count falls to 0, but the server keeps the media parked, so the pointer stays usable
        // below.
        media->release();

        view->setMedia(media->url);
        expectShowing(record);
        // No tick is needed here: a view that never had to wait keeps no count on the media.
        EXPECT_EQ(media->retainCount(), 0);

        // It listens no more: a later change of the media is not followed.
        givePreview(media, state);
        media->broadcastChange();
        expectShowing(record);
    }
}

TEST_F(MediaPreviewViewTest, AWaitingViewShowsThePreviewWhenTheMediaReportsIt)
{
    view->setMedia("/later.jpg");
    expectEmpty();
    // parkedMedia adds no count, so the 1 expected below is the view's own.
    Media* media = server->parkedMedia(server->urlToID("/later.jpg", false));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->retainCount(), 1);

    // Not loaded yet: the report changes nothing.
    media->broadcastChange();
    expectEmpty();

    MediaPreview* record = givePreview(media, MediaLoaded);
    media->broadcastChange();
    expectShowing(record);

    // The media is let go at the next main tick, and its reports are no longer heard.
    tick();
    EXPECT_EQ(media->retainCount(), 0);
    givePreview(media, MediaLoaded);
    media->broadcastChange();
    expectShowing(record);
}

TEST_F(MediaPreviewViewTest, ReportsOfOtherMediaOrAfterThePreviewChangeNothing)
{
    Media* other = mediaOf("/other.jpg");
    givePreview(other, MediaLoaded);
    view->setMedia("/awaited.jpg");
    // Called directly, as if the report had reached the view by mistake: a loaded media must still
    // be ignored when it is not the awaited one.
    view->mediaChanged(other);
    expectEmpty();

    Media* awaited = mediaOf("/awaited.jpg");
    MediaPreview* record = givePreview(awaited, MediaLoaded);
    view->mediaChanged(awaited);
    expectShowing(record);
    // A second record on the same media, before any tick. The view still holds the media but has
    // its preview, so the first record stays.
    givePreview(awaited, MediaLoaded);
    view->mediaChanged(awaited);
    expectShowing(record);

    awaited->release();
    other->release();
    tick();
    EXPECT_EQ(awaited->retainCount(), 0);
}

TEST_F(MediaPreviewViewTest, AFailedLoadOrAPathNoServiceTakesLeavesTheViewEmpty)
{
    view->setMedia("/broken.jpg");
    // This is the media the view already awaits, now held twice. The tick takes the view's count
    // and the release the test's, which leaves 0.
    Media* media = mediaOf("/broken.jpg");
    media->loadState = MediaLoadFailed;
    media->broadcastChange();
    expectEmpty();
    tick();
    media->release();
    EXPECT_EQ(media->retainCount(), 0);

    // The only service takes ".jpg", so there is no media to wait for.
    view->setMedia("/text.txt");
    expectEmpty();

    MediaPreviewView fresh;
    EXPECT_EQ(fresh.preview(), nullptr);
}

TEST_F(MediaPreviewViewTest, ANewPathOrTheViewsEndLetsTheAwaitedMediaGo)
{
    view->setMedia("/first.jpg");
    Media* first = mediaOf("/first.jpg");
    Media* shown = mediaOf("/shown.jpg");
    MediaPreview* record = givePreview(shown, MediaLoaded);
    view->setMedia("/shown.jpg");
    // The view and the test held one count each. Switching paths drops the view's at once, without
    // a tick.
    EXPECT_EQ(first->retainCount(), 1);
    // The first media's report no longer reaches the view.
    givePreview(first, MediaLoaded);
    first->broadcastChange();
    expectShowing(record);

    view->setMedia("/third.jpg");
    expectEmpty();
    Media* third = mediaOf("/third.jpg");
    EXPECT_EQ(third->retainCount(), 2);
    // Destroying a view that still waits gives its count back at once, from 2 to 1.
    view.reset();
    EXPECT_EQ(third->retainCount(), 1);

    for (Media* media : { first, shown, third })
        media->release();
}

TEST_F(MediaPreviewViewTest, ReportsFromAWorkerWhileTheOwnerSwitchesPathsEndShowingTheLastPath)
{
    // The test holds both media throughout, so the worker's pointers stay valid whatever the view
    // lets go.
    Media* a = mediaOf("/a.jpg");
    Media* b = mediaOf("/b.jpg");
    MediaPreview* recordA = givePreview(a, MediaLoaded);
    givePreview(b, MediaLoaded);
    std::atomic<bool> stop { false };
    std::thread worker([&] {
        while (!stop) {
            a->broadcastChange();
            b->broadcastChange();
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Even turns choose a and odd ones b. The last turn, 299, leaves the view on b, so the
        // call after the loop is a real switch.
        view->setMedia(i % 2 ? "/b.jpg" : "/a.jpg");
        tick();
    }
    view->setMedia("/a.jpg");
    stop = true;
    // The worker must have ended before the last tick, or a late broadcast could leave work behind
    // and disturb the counts checked below.
    worker.join();
    tick();
    expectShowing(recordA);
    a->release();
    b->release();
    EXPECT_EQ(a->retainCount(), 0);
    EXPECT_EQ(b->retainCount(), 0);
}

} // namespace
