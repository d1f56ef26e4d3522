/*
 * Draws a small media through the view into an offscreen GL target and compares it pixel by pixel
 * with a picture made by the software canvas. Each case builds its own item, player and view, so
 * nothing is carried from one case to the next.
 */
#include "MediaViewTestSupport.h"

#include "render/CanvasTestSupport.h"
#include "render/GLTestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int fitAll = MediaViewCenterX | MediaViewCenterY | MediaViewEnlargeToFrame | MediaViewShrinkToFit;
// Without MediaViewEnlargeToFrame a picture smaller than its frame keeps its own size and is only
// centred.
constexpr int fitDown = MediaViewCenterX | MediaViewCenterY | MediaViewShrinkToFit;

// The media view's OpenGL drawing against the software canvas: the picture turned by the
// canvas's own transform, then scaled with nearest sampling into the box it should fill.
TEST(MediaViewRendering, TheDrawnMediaMatchesTheTurnedAndScaledSoftwareCanvas)
{
    ORVEL_REQUIRE_GL();
    MediaServerFixture server { {} };
    struct Case {
        const char* name;
        SimpleRenderTransform transform;
        int flags;
        int frameWidth, frameHeight;
        Rectangle box;
    };
    // Boxes are left, top, right, bottom. In the last case the 4 by 3 picture turns into 3 by 4,
    // the height limits the scale to 8 / 4 = 2, and the 6 wide result starts at (12 - 6) / 2 = 3.
    const Case cases[] = {
        { "quarter turn, enlarged twice", TransformRotate90, fitAll, 6, 8, { 0, 0, 6, 8 } },
        { "mirrored, centred at its own size", TransformFlipX, fitDown, 8, 7, { 2, 2, 6, 5 } },
        { "mirrored and turned, enlarged into a wider frame", TransformFlipYRotate90CC, fitAll, 12, 8, { 3, 0, 9, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> words = numberedPixels(4, 3);
        // Full alpha keeps blending from changing the colours.
        for (uint32_t& word : words)
            word |= 0xFF000000u;
        auto* picture = new Canvas;
        picture->retain();
        setPixels(*picture, 4, 3, words);

        ShownItem item(4, 3, c.transform);
        item.player->picture = picture;
        auto view = makeMediaView(float(c.frameWidth), float(c.frameHeight), c.flags);
        view->smoothScaling = false;
        view->setMediaPlayer(item.player);
        Rectangle frame { 0, 0, float(c.frameWidth), float(c.frameHeight) };
        auto drawn = renderOffscreen(c.frameWidth, c.frameHeight,
            [&](RenderContext& context) { view->drawContent(&context, frame); });

        Canvas turned;
        turned.produceTransformed(c.transform, picture);
        Canvas expected;
        expected.setSize(c.frameWidth, c.frameHeight);
        expected.clear({ 0, 0, 0, 0 });
        expected.draw(&turned, c.box, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        expectPixelsNear(drawn, pixelsOf(expected), c.frameWidth, 0);

        // The view goes before the item, whose destructor deletes the media being shown.
        view.reset();
        picture->release();
    }
}

} // namespace
