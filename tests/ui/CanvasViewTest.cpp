/*
 * Draws a CanvasView into a DrawCallRecorder and checks the recorded canvas, position, size,
 * colours and blend functions. The fixture holds one reference each to the view and the picture,
 * so a test can swap the view's canvas without losing the picture.
 */
#include "render/Canvas.h"
#include "render/Palette.h"
#include "ui/CanvasView.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new CanvasView;
        view->retain();
        // The view is 200 by 200 and lies away from the origin, while drawing uses local
        // coordinates, so a canvas is expected at 0, 0 and not at 10, 10.
        view->setFrame({ 10, 10, 210, 210 });
        picture = new Canvas;
        picture->retain();
        picture->setSize(100, 50);
    }

    void TearDown() override
    {
        view->release();
        picture->release();
    }

    // Clears the recorded calls but not the blends, so a test that reads blends must clear those
    // itself. The count check does not stop the test, hence the empty Call in place of front() on
    // an empty vector.
    DrawCallRecorder::Call drawOnce()
    {
        recorder.calls.clear();
        view->drawContent(&recorder, { 0, 0, 200, 200 });
        EXPECT_EQ(recorder.calls.size(), 1u);
        return recorder.calls.empty() ? DrawCallRecorder::Call {} : recorder.calls.front();
    }

    CanvasView* view { nullptr };
    Canvas* picture { nullptr };
    DrawCallRecorder recorder;
};

TEST_F(CanvasViewTest, WithoutACanvasNothingIsDrawn)
{
    view->drawContent(&recorder, { 0, 0, 200, 200 });
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(recorder.blends.empty());
}

TEST_F(CanvasViewTest, DrawsAtItsOwnSizeOrStretchedOverTheView)
{
    view->setCanvas(picture);
    DrawCallRecorder::Call own = drawOnce();
    EXPECT_EQ(own.canvas, picture);
    EXPECT_EQ(own.x, 0);
    EXPECT_EQ(own.y, 0);
    EXPECT_EQ(own.width, 100);
    EXPECT_EQ(own.height, 50);

    // Stretching ignores the proportions: the 100 by 50 picture fills the whole 200 by 200.
    view->stretch = true;
    DrawCallRecorder::Call stretched = drawOnce();
    EXPECT_EQ(stretched.width, 200);
    EXPECT_EQ(stretched.height, 200);
}

TEST_F(CanvasViewTest, BlendAndColoursComeFromTheViewAndItsPaletteReferences)
{
    view->setCanvas(picture);
    DrawCallRecorder::Call plain = drawOnce();
    ASSERT_EQ(recorder.blends.size(), 1u);
    EXPECT_EQ(recorder.blends[0].source, int(BlendFunc::One));
    EXPECT_EQ(recorder.blends[0].destination, int(BlendFunc::Zero));
    EXPECT_EQ(plain.colors[0], (Color { 1, 1, 1, 1 }));
    EXPECT_EQ(plain.colors[1], (Color { 0, 0, 0, 0 }));

    view->setBlendFunc(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    view->tintColor = { 0.5f, 1, 0, 0 };
    // The reference wins over the view's own additive colour, while the tint has no reference and
    // is used directly.
    view->addColorRef = &UIDarkColor;
    // Without this, entry 0 would still be the One and Zero pair from the first drawing.
    recorder.blends.clear();
    DrawCallRecorder::Call tinted = drawOnce();
    EXPECT_EQ(recorder.blends[0].source, int(BlendFunc::SrcAlpha));
    EXPECT_EQ(recorder.blends[0].destination, int(BlendFunc::InvSrcAlpha));
    EXPECT_EQ(tinted.colors[0], (Color { 0.5f, 1, 0, 0 }));
    EXPECT_EQ(tinted.colors[1], UIDarkColor);
}

TEST_F(CanvasViewTest, SettingTheSameCanvasAgainKeepsItAndReplacingItLetsItGo)
{
    // The count is measured, not assumed. Setting the same canvas twice may add only one
    // reference, and setting null must bring the count back to this value.
    int held = picture->retainCount();
    view->setCanvas(picture);
    view->setCanvas(picture);
    EXPECT_EQ(picture->retainCount(), held + 1);
    view->setCanvas(nullptr);
    EXPECT_EQ(picture->retainCount(), held);
    view->drawContent(&recorder, { 0, 0, 200, 200 });
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
