/*
 * Presses and drags an EditBoxView inside a superview and checks the grabbed handle, the resulting
 * frame and the drawing. A press picks the handle and gives the starting point for the drags after
 * it, so each dragTo() builds on the press and on the frame left by the step before.
 */
#include "browser/EditBoxView.h"
#include "platform/linux/Event.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

class BoxRecorder : public DrawCallRecorder {
public:
    void strokeBox(Rectangle box, Color color) override { record("strokeBox", box, { color }); }
};

// A box at (100, 100, 200, 180) in a 400 x 300 superview that sits at the window's origin,
// so window and superview coordinates agree.
class EditBoxViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default counts while the box is being made, so it is raised just for that; the
        // disabled test relies on finding it false again.
        EditBoxView::isEnabledByDefault = true;
        area = new View;
        area->retain();
        area->setFrame({ 0, 0, 400, 300 });
        box = new EditBoxView;
        box->link(area);
        box->setFrame({ 100, 100, 200, 180 });
        EditBoxView::isEnabledByDefault = false;
    }
    void TearDown() override { area->release(); }

    // A press at a point of the box, in its own coordinates.
    void press(double localX, double localY)
    {
        // Local and window coordinates have to agree: with the frame's left at 100, local x 95 is
        // window x 195. dragTo() gives the window pair alone.
        Rectangle f = box->frame();
        Event event;
        event.type = LeftMouseDown;
        event.localX = localX;
        event.localY = localY;
        event.x = f.left + localX;
        event.y = f.top + localY;
        box->leftMouseDown(event);
    }
    void dragTo(double x, double y)
    {
        Event event;
        event.type = MouseDrag;
        event.x = x;
        event.y = y;
        box->mouseDrag(event);
    }

    View* area { nullptr };
    EditBoxView* box { nullptr };
};

TEST_F(EditBoxViewTest, PressesGrabTheHandleUnderThePointer)
{
    struct Case {
        double x, y;
        int handle;
    };
    // The box is 100 x 80.
    const Case cases[] = {
        { 5, 5, EditBoxView::TopLeft }, { 95, 5, EditBoxView::TopRight }, { 95, 75, EditBoxView::BottomRight },
        { 5, 75, EditBoxView::BottomLeft }, { 50, 5, EditBoxView::TopMiddle }, { 50, 40, EditBoxView::NoHandle },
        { 10, 5, EditBoxView::NoHandle }, { 99.9, 79.9, EditBoxView::BottomRight }, { 100, 5, EditBoxView::NoHandle },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        press(c.x, c.y);
        EXPECT_EQ(box->grabbedHandle, c.handle);
        Event event;
        event.localX = c.x;
        event.localY = c.y;
        EXPECT_EQ(box->handleMouseEvent(event), c.handle != EditBoxView::NoHandle);
    }

    // Narrower than 40 pixels the top middle overlaps the corners and wins.
    box->setFrame({ 100, 100, 130, 180 });
    // At width 30 the middle handle, 20 wide, starts about 5 pixels in, so this point lies both in
    // it and in the top-left corner.
    press(5, 5);
    EXPECT_EQ(box->grabbedHandle, EditBoxView::TopMiddle);
}

TEST_F(EditBoxViewTest, DraggingMovesTheGrabbedEdgesInWholePixels)
{
    // The press is at window x 195.5. 195.9 is still in pixel 195 and moves nothing; 196.2 is in
    // pixel 196, so the right edge moves by one although the pointer went just 0.7.
    press(95.5, 75);
    dragTo(195.9, 175);
    EXPECT_EQ(box->frame(), (Rectangle { 100, 100, 200, 180 }));
    dragTo(196.2, 185);
    EXPECT_EQ(box->frame(), (Rectangle { 100, 100, 201, 190 }));

    press(50, 5);
    dragTo(160, 125);
    EXPECT_EQ(box->frame(), (Rectangle { 110, 120, 211, 210 }));
}

TEST_F(EditBoxViewTest, TheBoxStaysInsideItsSuperviewAndAtLeast21Pixels)
{
    // Moving against the left edge: the left edge stops, the right one goes on.
    press(50, 5);
    // The pointer goes 150 to the left: the left edge would land at -50 and stops at 0, while the
    // right one goes from 200 to 50. Another 80 would take the right edge to -30, and the minimum
    // width holds it at 21.
    dragTo(0, 105);
    EXPECT_EQ(box->frame(), (Rectangle { 0, 100, 50, 180 }));
    dragTo(-80, 105);
    EXPECT_EQ(box->frame(), (Rectangle { 0, 100, 21, 180 }));

    // The bottom-right corner dragged up and left past the top-left one.
    box->setFrame({ 100, 100, 200, 180 });
    press(95, 75);
    dragTo(20, 20);
    EXPECT_EQ(box->frame(), (Rectangle { 100, 100, 121, 121 }));

    // Without a grabbed handle no edge moves, but the frame is still brought into bounds.
    box->setFrame({ 390, -10, 395, 20 });
    // The top is raised to 0, the bottom goes to 21 and the right edge to 390 + 21 = 411: the
    // minimum width wins over the superview's right edge at 400.
    press(200, 200);
    dragTo(300, 300);
    EXPECT_EQ(box->frame(), (Rectangle { 390, 0, 411, 21 }));
}

TEST_F(EditBoxViewTest, DrawsFourFilledCornersAnOutlinedTopMiddleAndTheOutline)
{
    BoxRecorder recorder;
    box->drawContent(&recorder, { 0, 0, 100, 80 });
    ASSERT_EQ(recorder.calls.size(), 6u);
    // Right and bottom edges are drawn one pixel in, at 99 and 79, which also puts the middle
    // handle at 49.5 plus and minus 10.
    const Rectangle expected[] = {
        { 0, 0, 10, 10 }, { 89, 0, 99, 10 }, { 89, 69, 99, 79 }, { 0, 69, 10, 79 }, { 39.5, 0, 59.5, 10 },
        { 0, 0, 99, 79 },
    };
    const Color magenta { 1, 1, 0, 1 };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(recorder.calls[i].op, i < 4 ? "fillBox" : "strokeBox");
        EXPECT_EQ(recorder.calls[i].box, expected[i]);
        EXPECT_EQ(recorder.calls[i].colors[0], magenta);
    }
}

TEST(EditBoxViewDisabled, DrawsNothingAndIgnoresTheMouse)
{
    auto* area = new View;
    area->retain();
    area->setFrame({ 0, 0, 400, 300 });
    auto* box = new EditBoxView;
    box->link(area);
    box->setFrame({ 100, 100, 200, 180 });
    EXPECT_FALSE(box->enabled);

    Event event;
    // Local (5, 5) would grab the top-left corner of an enabled box, and the drag to 150 would
    // then move it by 45.
    event.localX = event.localY = 5;
    event.x = event.y = 105;
    EXPECT_FALSE(box->handleMouseEvent(event));
    box->leftMouseDown(event);
    EXPECT_EQ(box->grabbedHandle, EditBoxView::NoHandle);
    event.x = event.y = 150;
    box->mouseDrag(event);
    EXPECT_EQ(box->frame(), (Rectangle { 100, 100, 200, 180 }));
    BoxRecorder recorder;
    box->drawContent(&recorder, { 0, 0, 100, 80 });
    EXPECT_TRUE(recorder.calls.empty());
    area->release();
}

} // namespace
