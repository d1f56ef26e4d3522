#include "PlayerViewTestSupport.h"

#include "media/Eventually.h"

#include "ui/Clipboard.h"

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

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

} // namespace
