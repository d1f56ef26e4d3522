/*
 * Checks how copying a still picture to the clipboard deals with a media that is not loaded yet.
 * copyAsImage() returns while the wait goes on elsewhere, so its test polls the clipboard;
 * directCopyAsImage() waits in the caller, so the clipboard is read right after it.
 */
#include "PlayerViewTestSupport.h"

#include "media/Eventually.h"

#include "ui/Clipboard.h"

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Gives its reference back before returning, so the result serves for comparing addresses and must
// not be used as an object.
Object* clip()
{
    Object* current = Clipboard::currentClip(nullptr);
    if (current)
        current->release();
    return current;
}

TEST_F(PlayerPreferencesTest, CopyWaitsForAStillToLoadAwayFromTheCaller)
{
    Clipboard::setClip(nullptr, ClipboardFromProgram);
    auto media = std::make_unique<FakeMedia>(MediaTypeImage, 0, 0.0, "/tmp/p.jpg");
    auto* picture = new Canvas;
    picture->retain();
    media->picture = picture;
    MediaPlayerView* view = makePlayerView(MediaPlayerViewSkinPane, { 0, 0, 400, 300 });
    view->setMedia(media.get(), nullptr);
    media->loadState = MediaNotLoaded;

    view->copyAsImage();
    Thread::sleep(0.05);
    EXPECT_EQ(clip(), nullptr);
    media->loadState = MediaLoaded;
    EXPECT_TRUE(eventually([&] { return clip() == picture; }));

    Clipboard::setClip(nullptr, ClipboardFromProgram);
    view->setMedia(nullptr, nullptr);
    view->release();
    media->picture = nullptr;
    picture->release();
}

TEST_F(PlayerPreferencesTest, CopyGivesUpOnAMediaThatNeverLoadsOrFails)
{
    Clipboard::setClip(nullptr, ClipboardFromProgram);
    auto stuck = std::make_unique<FakeMedia>(MediaTypeImage, 0, 0.0, "/tmp/p.jpg");
    auto* picture = new Canvas;
    picture->retain();
    stuck->picture = picture;
    MediaPlayerView* view = makePlayerView(MediaPlayerViewSkinPane, { 0, 0, 400, 300 });
    const double limit = MediaPlayerView::copyLoadWaitLimit;

    // Never loads: the wait ends at its limit and nothing is copied.
    MediaPlayerView::copyLoadWaitLimit = 0.05;
    view->setMedia(stuck.get(), nullptr);
    stuck->loadState = MediaNotLoaded;
    view->directCopyAsImage();
    EXPECT_EQ(clip(), nullptr);

    // A failed load copies nothing either.
    MediaPlayerView::copyLoadWaitLimit = 30;
    // With the limit raised to 30 seconds, an empty clipboard comes from the failed load and not
    // from a short wait.
    stuck->loadState = MediaLoadFailed;
    view->directCopyAsImage();
    EXPECT_EQ(clip(), nullptr);

    // The limit is shared by all views, so the old value goes back for later tests.
    MediaPlayerView::copyLoadWaitLimit = limit;
    view->setMedia(nullptr, nullptr);
    view->release();
    stuck->picture = nullptr;
    picture->release();
}

} // namespace
