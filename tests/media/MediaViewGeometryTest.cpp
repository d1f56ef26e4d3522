/*
 * Checks where a media view puts its media: the matrix from setupMatrix and the size reported by
 * findMediaDisplaySize under the fit, centring, zoom, orientation and offset rules. Tables of
 * cases give a view a scripted item, and place() turns the matrix into a box in frame coordinates.
 * The view is made as large as the frame handed to setupMatrix, since findMediaDisplaySize takes
 * no frame and the two results are compared. The last two tests cover the clamping of drag offsets
 * and the passing of flags, player and values to mirror views.
 */
#include "MediaViewTestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int fitAll = MediaViewCenterX | MediaViewCenterY | MediaViewEnlargeToFrame | MediaViewShrinkToFit;
constexpr int fitDown = MediaViewCenterX | MediaViewCenterY | MediaViewShrinkToFit;

struct Placement {
    bool placed;
    Rectangle box;
    float scaleX, scaleY;
};

// Where the media's own pixels land: the box spanned by its corners through the matrix.
Placement place(MediaView& view, Media& media, float frameWidth, float frameHeight)
{
    // The record is held while its size is read and released once at the end, also when nothing
    // was placed.
    MediaPreview* record = media.grabPreview();
    Matrix matrix;
    float a = 0, b = 0;
    Placement result {};
    // Passing the record's own size as the canvas size makes the returned scales those from media
    // pixels to view pixels.
    result.placed = view.setupMatrix({ 0, 0, frameWidth, frameHeight }, record, float(record->width),
        float(record->height), media.orientation.load(), matrix, &a, &b);
    if (result.placed) {
        Coordinate3D first = matrix.transform({ 0, 0, 0, 1 });
        Coordinate3D second = matrix.transform({ float(record->width), float(record->height), 0, 1 });
        // A turn or mirroring can put the first corner to the right of or below the second, so the
        // edges are sorted before they are compared.
        result.box = { std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
            std::max(first.y, second.y) };
        result.scaleX = a;
        result.scaleY = b;
    }
    record->release();
    return result;
}

class MediaViewGeometry : public ::testing::Test {
protected:
    MediaServerFixture server { {} };
};

TEST_F(MediaViewGeometry, FitsScalesAndCentresByTheFlags)
{
    struct Case {
        const char* name;
        int flags;
        int width, height;
        float frameWidth, frameHeight;
        double zoom;
        Rectangle box;
        float displayedScaleX, displayedScaleY;
    };
    // Portrait 300 x 600 in 800 x 400 takes min(800 / 300, 400 / 600) = 2/3, so it is 200 x 400
    // and starts at (800 - 200) / 2 = 300. Zoom multiplies the scale before centring: 0.2 x 2 =
    // 0.4 gives 1600 x 1200, which starts at -400, -200. The 101 pixel wide media centres at 49.5,
    // cut to 49 unless the exact flag is set, and that flag wins when both are.
    const Case cases[] = {
        { "large media shrinks to fit", fitAll, 4000, 3000, 800, 800, 1, { 0, 100, 800, 700 }, 0.2f, 0.2f },
        { "small media without enlarging keeps its size", fitDown, 400, 300, 800, 800, 1, { 200, 250, 600, 550 }, 1, 1 },
        { "small media enlarges to the frame", fitAll, 400, 300, 800, 800, 1, { 0, 100, 800, 700 }, 2, 2 },
        { "enlarging alone stretches each axis", MediaViewEnlargeToFrame, 400, 300, 800, 800, 1, { 0, 0, 800, 800 }, 2,
            8.0f / 3.0f },
        { "portrait media in a landscape frame", fitAll, 300, 600, 800, 400, 1, { 300, 0, 500, 400 }, 2.0f / 3.0f,
            2.0f / 3.0f },
        { "only too wide", fitDown, 1000, 100, 500, 500, 1, { 0, 225, 500, 275 }, 0.5f, 0.5f },
        { "only too high", fitDown, 100, 1000, 500, 500, 1, { 225, 0, 275, 500 }, 0.5f, 0.5f },
        { "no flags: at the top-left corner", 0, 400, 300, 800, 800, 1, { 0, 0, 400, 300 }, 1, 1 },
        { "zoom multiplies the fitted scale", fitAll, 4000, 3000, 800, 800, 2, { -400, -200, 1200, 1000 }, 0.4f, 0.4f },
        { "rounded centring truncates", MediaViewCenterX, 101, 10, 200, 100, 1, { 49, 0, 150, 10 }, 1, 1 },
        { "exact centring keeps the half pixel", MediaViewExactCenterX | MediaViewCenterX, 101, 10, 200, 100, 1,
            { 49.5f, 0, 150.5f, 10 }, 1, 1 },
        { "exact vertical centring", MediaViewExactCenterY, 10, 101, 100, 200, 1, { 0, 49.5f, 10, 150.5f }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownItem item(c.width, c.height);
        auto view = makeMediaView(c.frameWidth, c.frameHeight, c.flags);
        view->zoom = c.zoom;
        view->setMediaPlayer(item.player);
        Placement placement = place(*view, *item.media, c.frameWidth, c.frameHeight);
        ASSERT_TRUE(placement.placed);
        EXPECT_NEAR(placement.box.left, c.box.left, 1e-3);
        EXPECT_NEAR(placement.box.top, c.box.top, 1e-3);
        EXPECT_NEAR(placement.box.right, c.box.right, 1e-2);
        EXPECT_NEAR(placement.box.bottom, c.box.bottom, 1e-2);

        float width = 0, height = 0, zx = 0, zy = 0;
        view->findMediaDisplaySize(width, height, &zx, &zy);
        EXPECT_NEAR(zx, c.displayedScaleX, 1e-5);
        EXPECT_NEAR(zy, c.displayedScaleY, 1e-5);
        EXPECT_NEAR(width, c.box.right - c.box.left, 1e-2);
        EXPECT_NEAR(height, c.box.bottom - c.box.top, 1e-2);
    }
}

TEST_F(MediaViewGeometry, EachOrientationPutsASourcePixelWhereTheTurnTakesIt)
{
    // A 40 x 20 media at scale 1: (u, v) = (1, 2) lands inside the turned 40 x 20 or 20 x 40 box.
    struct Case {
        int transform;
        float x, y;
        float boxWidth, boxHeight;
    };
    // With (u, v) as the source pixel, 1 gives (20 - v, u) = (18, 1), 2 gives (40 - u, 20 - v) =
    // (39, 18) and 3 gives (v, 40 - u) = (2, 39). 4 and 5 mirror one axis, 6 swaps the axes, and 7
    // gives (20 - v, 40 - u) = (18, 39). A pixel near one corner with u and v different tells all
    // eight apart.
    const Case cases[] = {
        { 0, 1, 2, 40, 20 },
        { 1, 18, 1, 20, 40 },
        { 2, 39, 18, 40, 20 },
        { 3, 2, 39, 20, 40 },
        { 4, 39, 2, 40, 20 },
        { 5, 1, 18, 40, 20 },
        { 6, 2, 1, 20, 40 },
        { 7, 18, 39, 20, 40 },
        // Unknown values are drawn unturned.
        { 9, 1, 2, 40, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform);
        ShownItem item(40, 20, SimpleRenderTransform(c.transform));
        // No flags, so neither scaling nor centring hides what the turn alone does.
        auto view = makeMediaView(100, 100, 0);
        view->setMediaPlayer(item.player);
        MediaPreview* record = item.media->grabPreview();
        Matrix matrix;
        ASSERT_TRUE(view->setupMatrix({ 0, 0, 100, 100 }, record, 40, 20, SimpleRenderTransform(c.transform), matrix,
            nullptr, nullptr));
        record->release();
        EXPECT_EQ(matrix.kind, Matrix::General);
        Coordinate3D landed = matrix.transform({ 1, 2, 0, 1 });
        EXPECT_NEAR(landed.x, c.x, 1e-4);
        EXPECT_NEAR(landed.y, c.y, 1e-4);

        float width = 0, height = 0;
        // The orientation is no argument here, so the result follows the one the item was made
        // with: 1, 3, 6 and 7 swap width and height.
        view->findMediaDisplaySize(width, height);
        EXPECT_EQ(width, c.boxWidth);
        EXPECT_EQ(height, c.boxHeight);
    }
}

TEST_F(MediaViewGeometry, AQuarterTurnedMediaFillsTheFrameFromItsTopRightCorner)
{
    ShownItem item(400, 300, TransformRotate90);
    auto view = makeMediaView(300, 400, fitAll);
    view->setMediaPlayer(item.player);
    Placement placement = place(*view, *item.media, 300, 400);
    ASSERT_TRUE(placement.placed);
    EXPECT_NEAR(placement.box.left, 0, 1e-3);
    EXPECT_NEAR(placement.box.right, 300, 1e-3);
    EXPECT_NEAR(placement.box.bottom, 400, 1e-3);

    MediaPreview* record = item.media->grabPreview();
    Matrix matrix;
    view->setupMatrix({ 0, 0, 300, 400 }, record, 400, 300, TransformRotate90, matrix, nullptr, nullptr);
    record->release();
    // The box would be the same for a turn the other way, so the media's first pixel is checked
    // too: v = 0 lands on the right edge, x = 300 - v.
    Coordinate3D topLeft = matrix.transform({ 0, 0, 0, 1 });
    EXPECT_NEAR(topLeft.x, 300, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
}

TEST_F(MediaViewGeometry, AScaleWithinATenThousandthOfOneIsDrawnAtOne)
{
    // 19999 / 20000 = 0.99995 is 0.00005 short of 1, inside the limit, so the matrix draws 20000
    // pixels at full size, one more than the frame is wide. findMediaDisplaySize does not round
    // and still reports 0.99995.
    ShownItem item(20000, 10000);
    auto view = makeMediaView(19999, 19999, fitAll);
    view->setMediaPlayer(item.player);
    Placement placement = place(*view, *item.media, 19999, 19999);
    EXPECT_EQ(placement.scaleX, 1.0f);
    EXPECT_EQ(placement.box.right - placement.box.left, 20000);

    float width = 0, height = 0, zx = 0, zy = 0, fx = 0, fy = 0;
    view->findMediaDisplaySize(width, height, &zx, &zy, &fx, &fy);
    EXPECT_FLOAT_EQ(zx, 19999.0f / 20000.0f);
    EXPECT_FLOAT_EQ(fx, 19999.0f / 20000.0f);
}

TEST_F(MediaViewGeometry, TheCanvasScalesMapASmallerCanvasOntoTheMediaSize)
{
    ShownItem item(400, 200);
    auto view = makeMediaView(800, 400, fitAll);
    view->setMediaPlayer(item.player);
    MediaPreview* record = item.media->grabPreview();
    Matrix matrix;
    float a = 0, b = 0;
    // The fit is 800 / 400 = 2 and the canvas is a quarter of the media's width, so the scale from
    // canvas to view is 2 x 400 / 100 = 8.
    ASSERT_TRUE(view->setupMatrix({ 0, 0, 800, 400 }, record, 100, 50, TransformNone, matrix, &a, &b));
    record->release();
    EXPECT_FLOAT_EQ(a, 8);
    EXPECT_FLOAT_EQ(b, 8);
    Coordinate3D corner = matrix.transform({ 100, 50, 0, 1 });
    EXPECT_FLOAT_EQ(corner.x, 800);
    EXPECT_FLOAT_EQ(corner.y, 400);
}

TEST_F(MediaViewGeometry, NothingIsPlacedOrMeasuredWithoutSizes)
{
    struct Case {
        const char* name;
        int width, height;
        float frameWidth, frameHeight;
        MediaType type;
    };
    const Case cases[] = {
        { "frame without width", 400, 300, 0, 300, MediaTypeImage },
        { "frame without height", 400, 300, 300, 0, MediaTypeImage },
        { "media without width", 0, 300, 300, 300, MediaTypeImage },
        { "media with a negative height", 400, -3, 300, 300, MediaTypeImage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownItem item(c.width, c.height, TransformNone, c.type);
        auto view = makeMediaView(c.frameWidth, c.frameHeight, fitAll);
        view->setMediaPlayer(item.player);
        Placement placement = place(*view, *item.media, c.frameWidth, c.frameHeight);
        EXPECT_FALSE(placement.placed);
        // The 7s are markers: a value written as 0 can be told from one that was left alone.
        float width = 7, height = 7, zx = 7, zy = 7, fx = 7, fy = 7;
        view->findMediaDisplaySize(width, height, &zx, &zy, &fx, &fy);
        EXPECT_EQ(zx, 0);
        EXPECT_EQ(zy, 0);
        // The fit scales are written only when something was measured.
        EXPECT_EQ(fx, 7);
        EXPECT_EQ(fy, 7);
    }
}

TEST_F(MediaViewGeometry, ASoundHasNoDisplayedSizeAndAnEmptyViewMeasuresZero)
{
    ShownItem sound(400, 300, TransformNone, MediaTypeSound);
    auto view = makeMediaView(800, 800, fitAll);
    float width = 7, height = 7, zx = 7, zy = 7;
    view->findMediaDisplaySize(width, height, &zx, &zy);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(zx, 0);

    view->setMediaPlayer(sound.player);
    view->findMediaDisplaySize(width, height, &zx, &zy);
    // A sound reports -1 for its size, where the view without a player reported 0. The scales are
    // 0 in both cases, so a caller must not divide by them unchecked.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(zx, 0);
    EXPECT_EQ(zy, 0);
}

TEST_F(MediaViewGeometry, AMediaStillLoadingIsMeasuredOnlyWithAThumbnail)
{
    ShownItem item(400, 300);
    item.player->ready = false;
    auto view = makeMediaView(800, 800, fitAll);
    view->setMediaPlayer(item.player);
    float width = 0, height = 0;
    view->findMediaDisplaySize(width, height);
    EXPECT_EQ(width, 0);

    auto* thumbnail = new Canvas;
    thumbnail->setSize(40, 30);
    // The thumbnail has the media's 4 : 3 shape, so the fit gives 800 x 600 although the player is
    // still not ready.
    item.media->setHighResThumbnail(thumbnail);
    view->findMediaDisplaySize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

TEST_F(MediaViewGeometry, DragScrollOffsetsKeepTheMediaInSight)
{
    ShownItem item(400, 400);
    auto view = makeMediaView(400, 400, fitAll | MediaViewDragScroll);
    view->setMediaPlayer(item.player);

    // At zoom 1 the media is centred again.
    view->offsetX = 50;
    view->offsetY = -30;
    view->verifyOffsets();
    EXPECT_EQ(view->offsetX, 0);
    EXPECT_EQ(view->offsetY, 0);

    // At zoom 4 (4 view pixels per media pixel) 64 view pixels stay inside on every side.
    view->zoom = 4;
    struct Case {
        double offsetX, offsetY;
        double leftEdgeAtMost, topEdgeAtMost, rightEdgeAtLeast, bottomEdgeAtLeast;
    };
    // At zoom 4 the 400 x 400 media is 1600 x 1600 and spans -600 to 1000 when centred. Pushed far
    // right, its left edge stops at 400 - 64 = 336; pushed far left, its right edge stops at 64.
    // Bounds of 1e9 stand for an edge the case does not limit.
    const Case cases[] = {
        { 10000, 10000, 400 - 64, 400 - 64, -1e9, -1e9 },
        { -10000, -10000, 1e9, 1e9, 64, 64 },
    };
    for (const Case& c : cases) {
        view->offsetX = c.offsetX;
        view->offsetY = c.offsetY;
        view->verifyOffsets();
        Placement placement = place(*view, *item.media, 400, 400);
        EXPECT_LE(placement.box.left, c.leftEdgeAtMost + 1e-3);
        EXPECT_LE(placement.box.top, c.topEdgeAtMost + 1e-3);
        EXPECT_GE(placement.box.right, c.rightEdgeAtLeast - 1e-3);
        EXPECT_GE(placement.box.bottom, c.bottomEdgeAtLeast - 1e-3);
        // The bounds above would also hold for a media pulled in further than needed; this pins
        // the clamped edge to 336 or 64.
        EXPECT_NEAR(c.offsetX > 0 ? placement.box.left : placement.box.right, c.offsetX > 0 ? 336 : 64, 1e-3);
    }

    // Small moves stay as they are.
    view->offsetX = 10;
    view->offsetY = -10;
    view->verifyOffsets();
    EXPECT_EQ(view->offsetX, 10);
    EXPECT_EQ(view->offsetY, -10);

    // Without drag scrolling nothing is clamped.
    view->setFlags(fitAll);
    view->offsetX = 10000;
    view->verifyOffsets();
    EXPECT_EQ(view->offsetX, 10000);
}

TEST_F(MediaViewGeometry, FlagsAndPlayerFollowDownTheMirrorChain)
{
    ShownItem item(400, 300);
    item.media->urlID = 42;
    auto view = makeMediaView(800, 800, 0);
    auto* mirror = new MediaView;
    auto* second = new MediaView;
    mirror->setMirrorView(second);
    view->setMirrorView(mirror);

    view->setFlags(fitAll);
    EXPECT_EQ(mirror->flags(), fitAll);
    EXPECT_EQ(second->flags(), fitAll);

    view->setMediaPlayer(item.player);
    EXPECT_EQ(view->linkedURLID(), 42);
    EXPECT_EQ(mirror->linkedURLID(), 42);

    view->zoom = 3;
    view->offsetX = 5;
    view->zone = { 1, 2, 3, 4 };
    view->mirrorValues();
    EXPECT_EQ(mirror->zoom, 3);
    EXPECT_EQ(mirror->offsetX, 5);
    EXPECT_EQ(mirror->zone, (Rectangle { 1, 2, 3, 4 }));
    // Values are copied one step down only.
    EXPECT_EQ(second->zoom, 1);

    // Setting a player goes down the chain, clearing it does not, so the count gets back to the
    // item's own reference after the mirrors have been emptied as well.
    view->setMediaPlayer(nullptr);
    EXPECT_EQ(view->linkedURLID(), -1);
    // The mirrors keep showing what they had; they are emptied by their owner.
    mirror->setMediaPlayer(nullptr);
    second->setMediaPlayer(nullptr);
    EXPECT_EQ(item.player->retainCount(), 1);
    // The far link is cut while view still has mirror. Nothing here retains mirror, so it is not
    // touched after the last call.
    mirror->setMirrorView(nullptr);
    view->setMirrorView(nullptr);
}

} // namespace
