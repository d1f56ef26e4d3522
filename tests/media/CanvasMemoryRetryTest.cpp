#include "MediaTestSupport.h"

#include "media/CanvasMemoryRetry.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// About four seconds: forty attempts a tenth of a second apart.
TEST(CanvasMemoryRetryTest, MediaNobodyHoldsAreReleasedBeforeGivingUp)
{
    auto* service = new ExtensionService("HeldService", ".img", MediaTypeImage);
    MediaServerFixture server({ service });
    Media* unheld = server->getMedia(String("/p/a.img"), 0);
    ASSERT_NE(unheld, nullptr);
    unheld->loadState = MediaLoaded;
    unheld->release();

    auto* canvas = new Canvas;
    canvas->retain();
    EXPECT_FALSE(sizeCanvasFreeingMemory(canvas, 2147483647, 2147483647));
    EXPECT_EQ(canvas->width(), 0);
    EXPECT_EQ(canvas->height(), 0);
    canvas->release();
    // Released: the path gets a media of its own again, not yet loaded.
    Media* again = server->getMedia(String("/p/a.img"), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->loadState, MediaNotLoaded);
    again->release();
}

} // namespace
