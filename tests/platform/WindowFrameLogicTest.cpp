#include "platform/linux/WindowFrameLogic.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

// Screens given by the test, in native coordinates (y up from the bottom of screen 0).
class FakeScreens : public ScreenList {
public:
    struct Screen {
        NativeRect frame;
        NativeRect visible;
    };

    explicit FakeScreens(std::vector<Screen> screens)
        : m_screens(std::move(screens))
    {
    }

    int count() const override { return int(m_screens.size()); }
    NativeRect frame(int index) const override { return m_screens.at(size_t(index)).frame; }
    NativeRect visibleFrame(int index) const override { return m_screens.at(size_t(index)).visible; }

private:
    std::vector<Screen> m_screens;
};

// A 1440 x 900 main screen whose desktop panel takes 30 points at the bottom, and a second
// 1280 x 1024 screen to its right.
const FakeScreens twoScreens({
    { { 0, 0, 1440, 900 }, { 0, 30, 1440, 870 } },
    { { 1440, 0, 1280, 1024 }, { 1440, 0, 1280, 1024 } },
});

TEST(WindowFrameLogic, FramesAreYDownFromTheScreensTopEdge)
{
    NativeRect screen = twoScreens.frame(0);
    Rectangle frame = WindowFrameLogic::toFrame({ 100, 200, 300, 400 }, screen);
    EXPECT_EQ(frame, (Rectangle { 100, 300, 400, 700 }));
    EXPECT_EQ(WindowFrameLogic::toNative(frame, screen), (NativeRect { 100, 200, 300, 400 }));
    // An empty frame stands for the whole screen.
    EXPECT_EQ(WindowFrameLogic::toNative({}, screen), screen);
}

TEST(WindowFrameLogic, CentringAndScreenChoice)
{
    WindowFrameLogic logic(twoScreens);
    NativeRect centred = WindowFrameLogic::initialRect({ 0, 0, 640, 480 }, true, logic.screenFrame(0));
    EXPECT_EQ(centred, (NativeRect { 400, 210, 640, 480 }));
    NativeRect onSecond = WindowFrameLogic::initialRect({ 0, 0, 640, 480 }, true, logic.screenFrame(1));
    EXPECT_EQ(onSecond, (NativeRect { 1760, 272, 640, 480 }));

    EXPECT_EQ(logic.screenIndex(5), 0);
    EXPECT_EQ(logic.screenIndex(-1), 0);
    EXPECT_EQ(logic.screenIndex(1), 1);
    EXPECT_EQ(logic.visibleArea(0), (Rectangle { 0, 0, 1440, 870 }));

    const FakeScreens none({});
    EXPECT_EQ(WindowFrameLogic(none).screenFrame(3), NativeRect {});
}

TEST(WindowFrameLogic, TwoZoomsReturnToTheFirstFrame)
{
    Rectangle area { 0, 0, 1440, 870 };
    Rectangle unzoom {};
    Rectangle first { 100, 100, 500, 400 };

    Rectangle zoomed = WindowFrameLogic::zoomTarget(first, unzoom, area);
    EXPECT_EQ(zoomed, area);
    unzoom = first;
    EXPECT_EQ(WindowFrameLogic::zoomTarget(zoomed, unzoom, area), first);
}

TEST(WindowFrameLogic, ARememberedFrameLargerThanTheVisibleAreaStaysZoomed)
{
    Rectangle area { 0, 0, 1440, 870 };
    Rectangle unzoom { 0, 0, 2000, 500 };
    EXPECT_EQ(WindowFrameLogic::zoomTarget(area, unzoom, area), area);
}

TEST(WindowFrameLogic, TheDefaultsOfANewWindow)
{
    EXPECT_EQ(WindowFrameLogic::defaultFullscreenRestoreFrame, (Rectangle { 32, 64, 672, 512 }));
    EXPECT_EQ(WindowFrameLogic::defaultMinimumSize, 128);
}

TEST(WindowFrameLogic, ResizingBelowTheMinimumStopsAndMovesTheAnchor)
{
    // Native coordinates: the top edge (y + height) stays while the bottom-right corner
    // follows the pointer.
    NativeRect frame { 100, 300, 200, 200 };
    NativePoint anchor { 300, 300 };

    NativeRect r = WindowFrameLogic::resizeStep(frame, anchor, { 200, 400 }, 128, 128);
    EXPECT_EQ(r, (NativeRect { 100, 372, 128, 128 }));
    EXPECT_FLOAT_EQ(r.y + r.height, frame.y + frame.height);
    // The anchor sits where the corner would be: coming back by the overshoot changes nothing.
    EXPECT_FLOAT_EQ(anchor.x, 228);
    EXPECT_FLOAT_EQ(anchor.y, 372);
    NativeRect back = WindowFrameLogic::resizeStep(r, anchor, { 228, 372 }, 128, 128);
    EXPECT_EQ(back, r);
    // Moving on from there grows the window again at once.
    NativeRect grown = WindowFrameLogic::resizeStep(back, anchor, { 238, 362 }, 128, 128);
    EXPECT_EQ(grown, (NativeRect { 100, 362, 138, 138 }));
}

TEST(WindowFrameLogic, TitleStripsKeepWindowsOnTheScreens)
{
    WindowFrameLogic logic(twoScreens);
    EXPECT_TRUE(logic.frameInsideScreens({ 100, 100, 400, 300 }));
    // Spanning both screens counts as inside.
    EXPECT_TRUE(logic.frameInsideScreens({ 1300, 100, 400, 300 }));
    // The title strip is above every screen.
    NativeRect lost { 100, 2000, 400, 300 };
    EXPECT_FALSE(logic.frameInsideScreens(lost));
    ASSERT_TRUE(logic.moveInsideScreens(lost));
    EXPECT_EQ(lost, (NativeRect { 100, 900 - 16 - 300, 400, 300 }));

    // Far to the left: the second attempt also moves it to x = 16.
    NativeRect farLeft { -5000, 2000, 400, 300 };
    ASSERT_TRUE(logic.moveInsideScreens(farLeft));
    EXPECT_EQ(farLeft, (NativeRect { 16, 900 - 16 - 300, 400, 300 }));

    NativeRect fine { 100, 100, 400, 300 };
    EXPECT_FALSE(logic.moveInsideScreens(fine));
}

TEST(WindowFrameLogic, DraggingStopsAtTheScreensAndKeepsThePointersPlace)
{
    WindowFrameLogic logic(twoScreens);
    NativeRect frame { 100, 500, 400, 300 };
    NativePoint anchor { 200, 790 };

    // Up by 5000: the title strip would be on no screen, so the window stays put and the
    // anchor follows the pointer as if it had moved.
    NativeRect held = logic.dragStep(frame, anchor, { 200, 5790 });
    EXPECT_EQ(held, frame);
    EXPECT_FLOAT_EQ(anchor.y, 790);
    // A normal move follows the pointer exactly.
    NativeRect moved = logic.dragStep(held, anchor, { 250, 700 });
    EXPECT_EQ(moved, (NativeRect { 150, 410, 400, 300 }));
}

} // namespace
