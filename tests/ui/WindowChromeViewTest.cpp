/*
 * Checks the mouse handling and drawing of the title bar and the resize grip without opening a
 * real window. A counting window stands behind the views and tallies the drags, resizes and
 * minimises they ask for, while a recorder takes the place of the render context and lists the
 * draw calls in order. Press times are passed in as seconds, so the double press test needs no
 * waiting. The drawing tests switch the global inverse setting and put it back at the end.
 */
#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/DrawCallRecorder.h"
#include "ui/ResizeWindowBoxView.h"
#include "ui/TitleBarView.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

// A window without a native window that counts what the title bar and the grip ask of it.
class CountingWindow : public Window {
public:
    ~CountingWindow() override = default;
    // Only counts and doesn't call the base class, so no native window is needed.
    void startDragging() override { ++drags; }
    void startResize() override { ++resizes; }
    void minimize() override { ++minimizes; }
    int drags { 0 };
    int resizes { 0 };
    int minimizes { 0 };
};

// Sets just the type; the other fields keep their defaults.
Event leftPress()
{
    Event event;
    event.type = LeftMouseDown;
    return event;
}

TEST(TitleBarViewTest, OnlyASecondPressWithinThreeTenthsOfASecondMinimises)
{
    CountingWindow window;
    TitleBarView bar;
    bar.window = &window;

    bar.pressAt(100.0);
    // Half a second after the first press is too late to pair with it.
    bar.pressAt(100.5);
    EXPECT_EQ(window.minimizes, 0);
    EXPECT_EQ(window.drags, 2);

    // The gap is measured from the press before, 100.7 - 100.5 = 0.2, not from the first one at
    // 100.0.
    bar.pressAt(100.7);
    EXPECT_EQ(window.minimizes, 1);
    // The minimising press also starts a drag, which the host ignores once the button is up.
    EXPECT_EQ(window.drags, 3);
}

TEST(TitleBarViewTest, TakesEveryLeftPressAndTheFirstOnlyDrags)
{
    CountingWindow window;
    TitleBarView bar;
    bar.window = &window;
    Event press = leftPress();
    EXPECT_TRUE(bar.handleMouseEvent(press));
    Event rightPress = press;
    rightPress.type = RightMouseDown;
    EXPECT_FALSE(bar.handleMouseEvent(rightPress));
    bar.leftMouseDown(press);
    // One drag in total: handleMouseEvent only says whether the press is taken, and leftMouseDown
    // starts the drag.
    EXPECT_EQ(window.drags, 1);
    EXPECT_EQ(window.minimizes, 0);
}

TEST(WindowChromeTest, TitleBarAndGripIgnorePressesWithoutAWindowAndTheGripStartsAResize)
{
    TitleBarView bar;
    ResizeWindowBoxView grip;
    Event press = leftPress();
    // Nothing to move, minimise or resize: these must simply do nothing.
    bar.pressAt(1.0);
    // Only 0.1 after the last press, so this also takes the minimising path with no window set.
    bar.pressAt(1.1);
    grip.leftMouseDown(press);

    CountingWindow window;
    grip.window = &window;
    EXPECT_TRUE(grip.handleMouseEvent(press));
    Event release = press;
    release.type = LeftMouseUp;
    EXPECT_FALSE(grip.handleMouseEvent(release));
    grip.leftMouseDown(press);
    grip.leftMouseUp(release);
    // Just the press handler starts a resize; asking whether an event is taken and letting the
    // button go add none.
    EXPECT_EQ(window.resizes, 1);
}

TEST(TitleBarViewTest, DrawsTheDarkStripAndInTheInvertedSchemeALightGradient)
{
    bool inverted = UIGetInverse();
    TitleBarView bar;
    DrawCallRecorder recorder;
    UISetInverse(false);
    bar.drawContent(&recorder, { 0, 0, 300, 22 });
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].op, "fillBox");
    EXPECT_EQ(recorder.calls[0].box, (Rectangle { 0, 0, 300, 22 }));
    EXPECT_EQ(recorder.calls[0].colors[0], UIDarkColor);

    UISetInverse(true);
    // The recorder keeps adding to its list, so the first scheme's call has to go before counting
    // again.
    recorder.calls.clear();
    bar.drawContent(&recorder, { 0, 0, 300, 22 });
    ASSERT_EQ(recorder.calls.size(), 2u);
    const DrawCallRecorder::Call& gradient = recorder.calls[1];
    EXPECT_EQ(gradient.op, "gradientBox");
    // The gradient runs from fully transparent to half opaque.
    EXPECT_EQ(gradient.colors[0].alpha, 0.0f);
    EXPECT_EQ(gradient.colors[2].alpha, 0.5f);
    EXPECT_EQ(gradient.colors[2].green, UILightColor.green);
    UISetInverse(inverted);
}

TEST(ResizeWindowBoxViewTest, DrawsTheGripWithItsShadowInTheBottomRightCorner)
{
    bool inverted = UIGetInverse();
    UISetInverse(false);
    Canvas* grip = GetDefaultImage(SmallWindowSizeBoxImage);
    ASSERT_NE(grip, nullptr);
    // Width and height are taken from two different images.
    EXPECT_EQ(ResizeWindowBoxView::defaultWidth(), GetDefaultImage(ResizeWindow1Image)->width());
    EXPECT_EQ(ResizeWindowBoxView::defaultHeight(), GetDefaultImage(ResizeWindow2Image)->height());

    ResizeWindowBoxView view;
    DrawCallRecorder recorder;
    view.drawContent(&recorder, { 0, 0, 40, 30 });
    ASSERT_EQ(recorder.calls.size(), 2u);
    // The shadow comes first so that the face covers it, leaving it to show one pixel to the right
    // and below.
    const DrawCallRecorder::Call& shadow = recorder.calls[0];
    const DrawCallRecorder::Call& face = recorder.calls[1];
    EXPECT_EQ(shadow.x, 40 - grip->width() + 1);
    EXPECT_EQ(shadow.y, 30 - grip->height() + 1);
    EXPECT_EQ(shadow.colors[0], (Color { 1, 0, 0, 0 }));
    // The place follows from the rectangle passed in: a grip 10 wide would start at 40 - 10 = 30,
    // with its shadow at 31.
    EXPECT_EQ(face.x, 40 - grip->width());
    EXPECT_EQ(face.y, 30 - grip->height());
    EXPECT_EQ(face.width, grip->width());
    EXPECT_EQ(face.colors[0], UILightColor);
    UISetInverse(inverted);
}

} // namespace
