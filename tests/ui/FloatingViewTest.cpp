/*
 * Tests the floating panel: the layout of its inner views, moving and resizing by the mouse,
 * hiding, drawing, storing and cloning. The mouse tests use a fixture with a 1000 by 800 root and
 * a 600 by 400 panel, and feed events straight to the panel. The storing and cloning tests share
 * storedPanel, which sets the fields, and expectStoredFields, which checks them on the copy. Both
 * matter together: a value changed in one must be changed in the other.
 */
#include "ui/DrawCallRecorder.h"
#include "ui/ViewTemplateText.h"

#include "core/Data.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace orvel;
using test::DrawCallRecorder;

namespace {

// A window-sized root with one panel in it, as controllers link their dialogs.
class FloatingViewInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        // The fixture takes no reference of its own; the panel lives through its link to the root
        // and goes with deleteAllSubViews.
        panel = new FloatingView(true, 20, 36, 0);
        panel->setFrame({ 100, 100, 700, 500 });
        panel->link(root);
    }
    void TearDown() override
    {
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
    }

    // A press at a point of the panel, given in its own coordinates.
    void press(float localX, float localY)
    {
        // Both kinds of coordinates are filled in, since the press is judged by its place in the
        // panel and the drag by its place in the root. With the panel at 100, 100, press(300, 10)
        // puts the pointer at 400, 110.
        Rectangle f = panel->frame();
        Event event;
        event.type = LeftMouseDown;
        event.localX = localX;
        event.localY = localY;
        event.x = f.left + localX;
        event.y = f.top + localY;
        pointerX = event.x;
        pointerY = event.y;
        panel->leftMouseDown(event);
    }
    // Moves on from where the pointer last was, even if the panel was held back at a limit. Two
    // calls add up within one press, and a new press starts again from the panel's present frame.
    void dragBy(float dx, float dy)
    {
        Event event;
        event.type = MouseDrag;
        pointerX += dx;
        pointerY += dy;
        event.x = pointerX;
        event.y = pointerY;
        panel->mouseDrag(event);
    }

    RootView* root { nullptr };
    FloatingView* panel { nullptr };
    double pointerX { 0 };
    double pointerY { 0 };
};

Event key(const char* name)
{
    Event event;
    event.type = KeyDown;
    event.key = name;
    return event;
}

void report(FloatingView* panel, Control* control)
{
    // The message goes directly to the panel with the control's present value, so a test can show
    // a report at value 1 or 0 without a click.
    ControlMessage message(ControlValueChanged, control);
    panel->handle(&message);
}

} // namespace

TEST(FloatingViewMaking, InnerViewsLieInsideTheShadowMarginsAndFollowResizing)
{
    auto* panel = new FloatingView(true, 20, 36, 0);
    panel->retain();
    EXPECT_EQ(panel->style, BoxStyleFloatingPanel);
    EXPECT_EQ(panel->font, GetDefaultFont(DefaultFontLarge));
    EXPECT_EQ(panel->typeAsID(), 1718383734u);

    Button* close = panel->closeButton;
    ASSERT_NE(close, nullptr);
    // The icon is 20 by 20, and resizing must keep that size and its top of 2.
    EXPECT_EQ(close->frame(), (Rectangle { 81, 2, 101, 22 }));
    EXPECT_EQ(close->tag(), FloatingViewCloseButtonTag);
    EXPECT_EQ(close->messageHandler, static_cast<MessageHandler*>(panel));
    EXPECT_EQ(close->upImage(), GetDefaultImage(CloseIconImage));
    EXPECT_EQ(close->imageColorRef, &UIVeryLightColorTransp);
    ASSERT_NE(panel->topGradient, nullptr);
    ASSERT_NE(panel->bottomGradient, nullptr);
    ASSERT_NE(panel->contentView, nullptr);
    EXPECT_EQ(panel->topGradient->style, BoxStyleBarLineBottomClear);
    // Both strips go behind everything, the bottom one last.
    EXPECT_EQ(panel->subViews().front(), panel->bottomGradient);
    EXPECT_EQ(*std::next(panel->subViews().begin()), panel->topGradient);
    for (View* inner : { static_cast<View*>(close), static_cast<View*>(panel->topGradient),
             static_cast<View*>(panel->bottomGradient), panel->contentView })
        EXPECT_TRUE(inner->viewFlags() & ViewFlagKeepHandler);

    // The layout leaves 24 at the left and right and 27 at the top and bottom: 600 by 400 gives a
    // content view from 24, 27 to 576, 373. The strips take the heights 20 and 36 from the
    // constructor, so the top one ends at 27 + 20 = 47 and the bottom one starts at 373 - 36 =
    // 337. The icon ends 27 from the right edge, at 573.
    panel->setFrame({ 0, 0, 600, 400 });
    EXPECT_EQ(close->frame(), (Rectangle { 553, 2, 573, 22 }));
    EXPECT_EQ(panel->topGradient->frame(), (Rectangle { 24, 27, 576, 47 }));
    EXPECT_EQ(panel->bottomGradient->frame(), (Rectangle { 24, 337, 576, 373 }));
    EXPECT_EQ(panel->contentView->frame(), (Rectangle { 24, 27, 576, 373 }));

    // Without close icon or strip numbers only the content view is made.
    auto* plain = new FloatingView(false, 0, 0, 0);
    plain->retain();
    EXPECT_EQ(plain->closeButton, nullptr);
    EXPECT_EQ(plain->topGradient, nullptr);
    EXPECT_EQ(plain->bottomGradient, nullptr);
    EXPECT_EQ(plain->subViews().size(), 1u);
    EXPECT_FALSE(plain->canBecomeFirstResponder());
    plain->release();
    panel->release();
}

TEST_F(FloatingViewInWindow, OnlyPressesOutsideTheShadowMarginsAreTaken)
{
    // The limits themselves count as inside: 24, 576 and 373 are taken, 577 and 374 are not. The
    // last case, at y 0, is taken too, as the top has no such margin for presses.
    struct Case {
        float x, y;
        bool taken;
    } cases[] = { { 10, 100, false }, { 24, 100, true }, { 576, 100, true }, { 577, 100, false },
        { 300, 373, true }, { 300, 374, false }, { 300, 0, true } };
    // Any button and the wheel: a right click on the panel must not open the menu of a view it covers.
    for (EventType type : { LeftMouseDown, RightMouseDown, MiddleMouseDown, ScrollWheel }) {
        for (const Case& c : cases) {
            Event event;
            event.type = type;
            event.localX = c.x;
            event.localY = c.y;
            EXPECT_EQ(panel->handleMouseEvent(event), c.taken) << "type " << type << " at " << c.x << ", " << c.y;
        }
    }
    // The point lies well inside the panel, so it is the event type that makes the answer false.
    Event drag;
    drag.type = MouseDrag;
    drag.localX = drag.localY = 100;
    EXPECT_FALSE(panel->handleMouseEvent(drag));
}

TEST_F(FloatingViewInWindow, DraggingKeepsThePanelBelowTheTitleBarAndPartlyInside)
{
    press(300, 10);
    EXPECT_EQ(root->firstResponder(), panel);
    // The left edge would go to 100 - 1000 = -900, but 32 of the panel's width must stay inside
    // the root, so it stops at 32 - 600 = -568.
    dragBy(-1000, 0);
    EXPECT_EQ(panel->frame(), (Rectangle { -568, 100, 32, 500 }));
    // The top would go to 100 - 500 = -400 and is held at 22, the space kept for the title bar.
    dragBy(0, -500);
    EXPECT_EQ(panel->frame().top, 22);

    // A fresh press takes the pointer to the panel's new place. Going the other way, the limits
    // are 1000 - 32 = 968 and 800 - 32 = 768, and the size stays 600 by 400.
    press(300, 10);
    dragBy(5000, 5000);
    EXPECT_EQ(panel->frame(), (Rectangle { 968, 768, 1568, 1168 }));
}

TEST_F(FloatingViewInWindow, TheCornerResizesDownToTheMinimumUnlessNotResizable)
{
    // This point is 10 from the right and bottom edges, which is where resizing starts.
    press(590, 390);
    EXPECT_TRUE(panel->resizing);
    // The size would shrink to 30 by 30. The minimum of 64 by 64 stops it, and the top left corner
    // stays at 100, 100.
    dragBy(-570, -370);
    EXPECT_EQ(panel->frame(), (Rectangle { 100, 100, 164, 164 }));

    panel->setFrame({ 100, 100, 700, 500 });
    panel->resizable = false;
    // The same press and drag now move the panel. The left edge goes to 100 - 570 = -470, which
    // leaves 130 inside, while the top would be -270 and is held at 22.
    press(590, 390);
    dragBy(-570, -370);
    EXPECT_EQ(panel->frame(), (Rectangle { -470, 22, 130, 422 }));

    // A press elsewhere moves even a resizable panel.
    panel->resizable = true;
    panel->setFrame({ 100, 100, 700, 500 });
    press(300, 300);
    EXPECT_FALSE(panel->resizing);
    dragBy(10, 20);
    EXPECT_EQ(panel->frame(), (Rectangle { 110, 120, 710, 520 }));
}

// A panel made from the size its controls need holds a content view of exactly that size.
TEST(FloatingViewFrames, TheFrameForAContentSizeHoldsAContentViewOfThatSize)
{
    auto* panel = new FloatingView(true, 20, 36, 0);
    panel->retain();
    // With the margins of 24 and 27 the frame has to measure 648 by 574.
    panel->setFrame(FloatingView::frameForContent(600, 520));
    Rectangle content = panel->contentView->frame();
    EXPECT_EQ(content.right - content.left, 600);
    EXPECT_EQ(content.bottom - content.top, 520);
    panel->release();
}

TEST(FloatingViewFrames, WithoutARootViewNothingIsCorrected)
{
    auto* panel = new FloatingView(false, 0, 0, 0);
    panel->retain();
    // verifyFrame changes its argument in place. This rectangle lies far outside, so a correction
    // would show, but without a root there are no bounds to correct it to.
    Rectangle r { -1000, -1000, -990, -990 };
    panel->verifyFrame(r);
    EXPECT_EQ(r, (Rectangle { -1000, -1000, -990, -990 }));
    panel->release();
}

TEST_F(FloatingViewInWindow, EscapeAndCompletedClicksOfCloseControlsHideThePanel)
{
    // Another key is tried first, to show that it is ESCAPE that hides the panel.
    panel->keyDown(key("RETURN"));
    EXPECT_TRUE(panel->isVisible());
    panel->keyDown(key("ESCAPE"));
    EXPECT_FALSE(panel->isVisible());
    // The panel is hidden but stays linked, so setVisible can bring it back. A FloatingMessageView
    // unlinks instead.
    EXPECT_TRUE(panel->linked());

    panel->setVisible(true);
    Button* closer = panel->addCloseButton("Close", { 10, 10, 90, 30 }, nullptr);
    ASSERT_NE(closer, nullptr);
    EXPECT_EQ(closer->superView(), panel->contentView);
    EXPECT_EQ(closer->font, panel->font);
    // Value 1 means the button is still down, so the report hides nothing; the same report at 0 is
    // the completed click.
    closer->setDoubleValue(1.0, 0, false);
    report(panel, closer);
    EXPECT_TRUE(panel->isVisible());
    closer->setDoubleValue(0.0, 0, false);
    report(panel, closer);
    EXPECT_FALSE(panel->isVisible());

    // Other tags, and messages that are no control report, are ignored.
    panel->setVisible(true);
    // The value is still 0, so the changed tag alone makes the panel ignore this report.
    closer->setTag(5);
    report(panel, closer);
    ControlMessage noControl(ControlValueChanged, nullptr);
    panel->handle(&noControl);
    // This message carries the ID of a control report but is a plain Message. The panel must not
    // take it for a ControlMessage on the ID alone, or it would read a control that is not there.
    Message plain(ControlMessage::controlActionID, nullptr);
    panel->handle(&plain);
    panel->handle(nullptr);
    EXPECT_TRUE(panel->isVisible());
}

TEST(FloatingViewKeys, EscapeDoesNothingWithoutACloseIcon)
{
    auto* panel = new FloatingView(false, 0, 0, 0);
    panel->retain();
    panel->keyDown(key("ESCAPE"));
    EXPECT_TRUE(panel->isVisible());
    panel->release();
}

TEST(FloatingViewBuilders, CaptionsAndCloseButtonsTakeTheFullScreenLookOfStyleEight)
{
    auto* panel = new FloatingView(true, 0, 0, 0);
    panel->retain();
    // Made before the style changes, so it gets the light color. The comparison is by address: the
    // caption has to point at the shared color, not at an equal one.
    Caption* light = panel->addCaption("Name", { 0, 0, 80, 16 }, nullptr);
    EXPECT_EQ(light->colorRef, &UIVeryLightColor);
    EXPECT_EQ(light->font, GetDefaultFont(DefaultFontLarge));
    EXPECT_FALSE(light->captionLocalized());
    EXPECT_EQ(light->caption(), String("Name"));

    // The builders look at the style when they are called, so the caption and button added below
    // get the full screen look.
    panel->setStyle(BoxStyleFloatingPanelFullScreen);
    Caption* dim = panel->addCaption("Size", { 0, 20, 80, 36 }, GetDefaultFont(DefaultFontSmall));
    EXPECT_EQ(dim->colorRef, &UIFullScreenLightColor);
    EXPECT_EQ(dim->font, GetDefaultFont(DefaultFontSmall));
    EXPECT_EQ(panel->addCloseButton("OK", { 0, 40, 80, 60 }, nullptr)->skin, ButtonSkinFullScreen);

    // Here a view that already exists is checked: the close icon from the constructor must be
    // recolored by setStyle.
    panel->setStyle(BoxStyleFloatingPanelLightTitle);
    EXPECT_EQ(panel->closeButton->imageColorRef, &UIDarkColor);
    EXPECT_FLOAT_EQ(panel->closeButton->pressedImageAlpha, 0.7f);
    panel->release();
}

TEST(FloatingViewDrawing, TheResizeGripSitsInTheCornerInsideTheShadow)
{
    // The inverse setting is shared by the whole program and can change the colors compared here.
    // It is fixed for the test and put back at the end.
    bool inverted = UIGetInverse();
    UISetInverse(false);
    auto* panel = new FloatingView(false, 0, 0, 0);
    panel->retain();
    DrawCallRecorder recorder;
    panel->drawContent(&recorder, { 0, 0, 600, 400 });
    ASSERT_GE(recorder.calls.size(), 2u);
    // The grip is drawn last, as two images: first the shadow, then the face on top of it. That
    // makes them the last two calls.
    const DrawCallRecorder::Call& shadow = recorder.calls[recorder.calls.size() - 2];
    const DrawCallRecorder::Call& face = recorder.calls.back();
    EXPECT_EQ(shadow.canvas, GetDefaultImage(ResizeWindow1Image));
    EXPECT_EQ(face.canvas, GetDefaultImage(ResizeWindow2Image));
    EXPECT_EQ(shadow.x, 559);
    EXPECT_EQ(shadow.y, 356);
    EXPECT_EQ(face.x, 559);
    // With a width of 14 the grip runs from 559 to 573, which is 27 from the right edge.
    EXPECT_EQ(face.width, 14);
    EXPECT_EQ(shadow.colors[0], UIShadowColor);
    EXPECT_EQ(face.colors[0], UILightColor);

    panel->setStyle(BoxStyleFloatingPanelFullScreen);
    // Emptied so that the calls found next belong to the new style.
    recorder.calls.clear();
    panel->drawContent(&recorder, { 0, 0, 600, 400 });
    EXPECT_EQ(recorder.calls.back().colors[0], UIFullScreenLightColor);

    panel->resizable = false;
    recorder.calls.clear();
    panel->drawContent(&recorder, { 0, 0, 600, 400 });
    // The last call is now something else, so the canvas calls are searched for the grip's face
    // instead of going by position.
    for (const DrawCallRecorder::Call& call : recorder.ofKind("canvas"))
        EXPECT_NE(call.canvas, GetDefaultImage(ResizeWindow2Image));
    panel->release();
    UISetInverse(inverted);
}

namespace {

// Makes a panel whose fields differ from those of a new one, such as a minimum width of 512 where
// 64 is the usual limit, so a field that gets lost shows up. It comes back without a reference:
// the caller retains it or links it into a holder.
FloatingView* storedPanel()
{
    auto* panel = new FloatingView(true, 20, 36, 0);
    panel->setFrame({ 0, 0, 600, 400 });
    panel->setStyle(BoxStyleFloatingPanelLightTitle);
    panel->resizable = false;
    panel->minWidth = 512;
    panel->minHeight = 400;
    // The string ID is how the tests find this caption again in a copy.
    panel->addCaption("Title", { 10, 10, 100, 26 }, nullptr)->setStringID("title");
    return panel;
}

// A failed ASSERT leaves this helper but not the test that called it, so callers still run their
// own checks afterwards.
void expectStoredFields(FloatingView* read)
{
    EXPECT_FALSE(read->resizable);
    EXPECT_EQ(read->minWidth, 512);
    EXPECT_EQ(read->minHeight, 400);
    EXPECT_EQ(read->style, BoxStyleFloatingPanelLightTitle);
    ASSERT_NE(read->closeButton, nullptr);
    // The icon must report to the panel that was read; a handler left at the stored panel would
    // hide the wrong one.
    EXPECT_EQ(read->closeButton->messageHandler, static_cast<MessageHandler*>(read));
    EXPECT_EQ(read->closeButton->upImage(), GetDefaultImage(CloseIconImage));
    ASSERT_NE(read->topGradient, nullptr);
    ASSERT_NE(read->bottomGradient, nullptr);
    EXPECT_EQ(read->topGradient->frame(), (Rectangle { 24, 27, 576, 47 }));
    EXPECT_EQ(read->bottomGradient->frame(), (Rectangle { 24, 337, 576, 373 }));
    EXPECT_EQ(read->topGradientHeight, 20);
    EXPECT_EQ(read->bottomGradientHeight, 36);
    View* title = read->findSubViewWithStringID("title");
    ASSERT_NE(title, nullptr);
    // The search handed out a reference, which is given back here. The variant ending in
    // RefNoLock, used further down, needs no release.
    title->release();
}

int countWithID(View* view, const String& id)
{
    std::vector<View*> found;
    view->findAllSubViewsWithStringID(id, found);
    // The found views come with a reference each. They are released before the count is returned,
    // which needs just the length of the list.
    for (View* v : found)
        v->release();
    return int(found.size());
}

} // namespace

class FloatingViewSerialization : public ::testing::TestWithParam<StreamMode> { };

TEST_P(FloatingViewSerialization, APanelReadOnItsOwnFindsItsStoredInnerViews)
{
    FloatingView* panel = storedPanel();
    panel->retain();
    auto* read = test::roundTrip<FloatingView>(panel, GetParam());
    ASSERT_NE(read, nullptr);
    read->retain();
    expectStoredFields(read);
    // One content view and not two: the stored one takes the place of the one the constructor
    // makes.
    EXPECT_EQ(countWithID(read, FloatingView::contentViewID()), 1);
    // The caption's parent must be the very view that contentView points at, or controls added
    // later would land in a different view from the stored ones.
    EXPECT_EQ(read->contentView, read->findSubViewWithStringIDRefNoLock("title")->superView());
    read->release();
    panel->release();
}

TEST_P(FloatingViewSerialization, ANestedPanelKeepsTheFactorysEmptyContentViewBehindTheStoredOnes)
{
    auto* holder = new View;
    holder->retain();
    FloatingView* panel = storedPanel();
    // A new close icon is visible, so a hidden one after reading proves that closeButton points at
    // the stored icon.
    panel->closeButton->setVisible(false);
    // The holder now keeps the panel alive, so the panel is not retained or released here.
    panel->link(holder);
    auto* read = test::roundTrip<View>(holder, GetParam());
    ASSERT_NE(read, nullptr);
    read->retain();
    ASSERT_EQ(read->subViews().size(), 1u);
    auto* readPanel = dynamic_cast<FloatingView*>(read->subViews().front());
    ASSERT_NE(readPanel, nullptr);
    expectStoredFields(readPanel);
    EXPECT_FALSE(readPanel->closeButton->isVisible());
    // A nested panel ends up with two content views, the one from its constructor and the stored
    // one.
    EXPECT_EQ(countWithID(readPanel, FloatingView::contentViewID()), 2);
    // contentView points at the empty one in front, while the caption sits in the stored one. The
    // caption is still found in expectStoredFields because that search covers the whole panel.
    EXPECT_EQ(readPanel->contentView, readPanel->subViews().front());
    EXPECT_TRUE(readPanel->contentView->subViews().empty());
    read->release();
    holder->release();
}

// The function names the two runs Binary and XML; without it they would be told apart by number.
INSTANTIATE_TEST_SUITE_P(BothForms, FloatingViewSerialization, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(FloatingViewSerializationDamage, ACutOrNonFiniteRecordReadsAsNothing)
{
    FloatingView* panel = storedPanel();
    panel->retain();
    Data data;
    data.mode = StreamModeBinary;
    data.writeObject(panel);
    long long length = data.size();
    // Cut inside the panel's own fields, which come before its sub-views at the top level.
    for (long long cut : { length / 2, length - 1 }) {
        Data truncated(data.bytes(), cut, false);
        truncated.setPosition(0, StreamFromStart);
        EXPECT_EQ(truncated.readObject(), nullptr) << cut;
    }

    // The panel's own fields with a number that is not finite. It stands where the sound record
    // has 20.0, the height of the top strip.
    std::string fields = "<integer>1</integer>\n<double>nan</double>\n<double>36.0</double>\n<double>0.0</double>\n"
                         "<double>64.0</double>\n<double>64.0</double>\n<integer>1</integer>\n";
    std::string box = "<double>1</double><double>0.5</double><double>0.5</double><double>0.5</double>\n";
    // Shared by both records, so they differ in nothing but the panel's own fields.
    std::string boxFields = box + box + box + box
        + "<integer>-1</integer><integer>-1</integer><integer>-1</integer><integer>-1</integer>\n"
          "<string></string><string></string><string></string><string></string><integer>0</integer>\n"
          "<integer>1</integer><integer>0</integer><integer>0</integer>\n"
          "<integer>0</integer><integer>0</integer><integer>0</integer><integer>0</integer>\n<integer>3</integer>\n"
          "<double>0</double><double>0</double><double>0</double><double>0</double>\n";
    std::string sound = boxFields + "<integer>1</integer>\n<double>20.0</double>\n<double>36.0</double>\n"
                                    "<double>0.0</double>\n<double>512.0</double>\n<double>400.0</double>\n"
                                    "<integer>1</integer>\n";
    // The sound record is read first. It shows that the shared part can be read, so the null
    // result below comes from the panel's fields.
    auto* good = test::readTemplate<FloatingView>(test::viewTemplate("floatingView", sound));
    ASSERT_NE(good, nullptr);
    good->retain();
    EXPECT_EQ(good->minWidth, 512);
    EXPECT_EQ(good->topGradientHeight, 20);
    good->release();
    EXPECT_EQ(test::readTemplate<FloatingView>(test::viewTemplate("floatingView", boxFields + fields)), nullptr);
    panel->release();
}

TEST(FloatingViewCopies, ACloneHasOneSetOfInnerViewsOfItsOwn)
{
    FloatingView* panel = storedPanel();
    panel->retain();
    auto* copy = static_cast<FloatingView*>(panel->clone());
    copy->retain();
    expectStoredFields(copy);
    // Separate buttons matter because a shared one would have a single parent and a single
    // handler.
    EXPECT_NE(copy->closeButton, panel->closeButton);
    EXPECT_EQ(copy->closeButton->superView(), copy);
    // A clone that added copies beside the views its constructor made would count two here.
    EXPECT_EQ(countWithID(copy, FloatingView::contentViewID()), 1);
    EXPECT_EQ(countWithID(copy, FloatingView::closeButtonID()), 1);
    // The caption is the one control in the content view, and it must have been copied once.
    EXPECT_EQ(copy->contentView->subViews().size(), 1u);
    copy->release();
    panel->release();
}
