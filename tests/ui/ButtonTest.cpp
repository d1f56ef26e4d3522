/*
 * Drives buttons with mouse events and direct calls, then checks their state and what reaches a
 * recording message handler. Buttons made through the fixture belong to its parent view, while a
 * button made with new or by cloning is retained and released by the test itself. Mutual exclusion
 * groups are looked up by name alone, not through a parent, so the tests use different group names
 * to stay apart. The later tests write a button into a Data stream, rewind it and read it back, or
 * compare the written XML with a fixed sequence of values.
 */
#include "core/Data.h"
#include "core/MessageHandler.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Every report a control sends, with the value it held then.
class RecordingHandler : public MessageHandler {
public:
    // The control is a plain pointer with no reference taken, so compare it only while the button
    // is known to be alive.
    struct Report {
        Control* control;
        int kind;
        double value;
    };

    void handle(Message* message) override
    {
        // The cast is unchecked, so this handler may only be given to senders of ControlMessage.
        auto* report = static_cast<ControlMessage*>(message);
        // The value must be read here, during the call, because the next press or release changes
        // what doubleValue returns.
        reports.push_back({ report->control, report->kind, report->control->doubleValue(0) });
    }

    std::vector<double> values() const
    {
        std::vector<double> out;
        for (const Report& report : reports)
            out.push_back(report.value);
        return out;
    }

    std::vector<Report> reports;
};

// Sets only the type and the local position; the other fields stay as Event's constructor leaves
// them. Positions are relative to the button's own corner, not to the parent.
Event mouse(int type, double x, double y)
{
    Event event;
    event.type = type;
    event.localX = x;
    event.localY = y;
    return event;
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reference taken here is the one TearDown gives back. Buttons from makeButton are not
        // released by the tests, since the parent holds their only reference.
        parent = new View;
        parent->retain();
    }

    void TearDown() override { parent->release(); }

    // The button covers local x 0 to 79 and y 0 to 23. It is created visible and already tied to
    // the handler, so any report it sends is recorded.
    Button* makeButton(ButtonStyle style = ButtonStylePush, bool toggle = false, int tag = 0)
    {
        return Button::createButton(parent, { 0, 0, 80, 24 }, "OK", nullptr, style, toggle, true, tag, &handler);
    }

    // Calls the press and release methods directly, without handleMouseEvent in front, so the
    // tests for disabled buttons and outside positions exercise the checks inside those methods.
    // The default position lies well inside the 80 by 24 frame.
    void click(Button* button, double x = 10, double y = 10)
    {
        button->leftMouseDown(mouse(LeftMouseDown, x, y));
        button->leftMouseUp(mouse(LeftMouseUp, x, y));
    }

    // A group of three in pointer order, which is the order its members report in.
    std::vector<Button*> makeGroup(const char* name)
    {
        std::vector<Button*> group;
        for (int i = 0; i < 3; ++i) {
            Button* button = makeButton(ButtonStyleRadio, true, i);
            button->setMutualExclusionGroup(name);
            group.push_back(button);
        }
        // Addresses need not follow the order of creation, so without sorting the expected report
        // order could differ from run to run. After it, an index in the vector says nothing about
        // the tag.
        std::sort(group.begin(), group.end());
        return group;
    }

    View* parent { nullptr };
    // A member of the fixture, so it is destroyed after TearDown has released the parent and
    // outlives the buttons that point to it.
    RecordingHandler handler;
};

TEST_F(ButtonTest, CreateButtonSetsItUpAndLinksItInFrontOfTheParentWhichHoldsTheOnlyReference)
{
    // An earlier sibling is needed: with a single child, back() would return the new button
    // wherever it had been inserted.
    makeButton();
    Font* font = GetDefaultFont(DefaultFontSmall);
    Button* button = Button::createButton(parent, { 5, 6, 105, 26 }, "Save", font, ButtonStyleCheckBox, true, false,
        77, &handler);
    EXPECT_EQ(parent->subViews().back(), button);
    EXPECT_EQ(button->retainCount(), 1);
    EXPECT_EQ(button->frame(), (Rectangle { 5, 6, 105, 26 }));
    EXPECT_EQ(button->caption(), String("Save"));
    EXPECT_FALSE(button->localizedCaption());
    EXPECT_EQ(button->font, font);
    EXPECT_EQ(button->style, ButtonStyleCheckBox);
    EXPECT_TRUE(button->toggle);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->tag(), 77);
    EXPECT_EQ(button->messageHandler, &handler);
    EXPECT_EQ(button->nDoubleValues(), 1);
    EXPECT_EQ(button->typeAsString(), String("button"));
    EXPECT_EQ(button->typeAsID(), 1128420692u);
}

TEST_F(ButtonTest, APushButtonReportsItsUpValueOnceWhenReleasedInside)
{
    Button* button = makeButton();
    button->leftMouseDown(mouse(LeftMouseDown, 10, 10));
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(handler.reports.empty());
    // The button goes up before the message is sent, so the handler reads the up value 0.0 and not
    // 1.0.
    button->leftMouseUp(mouse(LeftMouseUp, 10, 10));
    EXPECT_FALSE(button->isDown());
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].control, button);
    EXPECT_EQ(handler.reports[0].kind, ControlValueChanged);
    EXPECT_EQ(handler.reports[0].value, 0.0);
}

TEST_F(ButtonTest, APushButtonDraggedOutBeforeTheReleaseReportsNothing)
{
    Button* button = makeButton();
    button->leftMouseDown(mouse(LeftMouseDown, 10, 10));
    // The frame is 80 wide, so x = 200 is outside, 20 is inside again and -1 is outside once more.
    // The button follows each drag, going up and down without sending anything.
    button->mouseDrag(mouse(MouseDrag, 200, 10));
    EXPECT_FALSE(button->isDown());
    button->mouseDrag(mouse(MouseDrag, 20, 10));
    EXPECT_TRUE(button->isDown());
    button->mouseDrag(mouse(MouseDrag, -1, 10));
    // The release position itself is not tested: the last drag said outside.
    button->leftMouseUp(mouse(LeftMouseUp, 10, 10));
    EXPECT_FALSE(button->isDown());
    EXPECT_TRUE(handler.reports.empty());
}

TEST_F(ButtonTest, SendOnPressReportsTheDownValueAtThePressAndTheUpValueAtAnyRelease)
{
    Button* button = makeButton();
    button->sendOnPress = true;
    button->leftMouseDown(mouse(LeftMouseDown, 10, 10));
    // This drag would silence an ordinary push button. With sendOnPress the handler has already
    // been told 1.0, so the 0.0 must follow even when the release is far outside.
    button->mouseDrag(mouse(MouseDrag, 500, 500));
    button->leftMouseUp(mouse(LeftMouseUp, 500, 500));
    EXPECT_EQ(handler.values(), (std::vector<double> { 1.0, 0.0 }));
}

TEST_F(ButtonTest, AToggleFlipsAndReportsAtEveryPressAndIgnoresDragsAndReleases)
{
    Button* button = makeButton(ButtonStylePush, true);
    button->downValue = 5.0;
    button->setDoubleMaxValue(10.0, 0);
    // The first press flips the button down and reports 5.0, and the drag and release at x = 500
    // leave it down. The click afterwards flips it up and reports 0.0, which gives two reports for
    // two presses.
    button->leftMouseDown(mouse(LeftMouseDown, 10, 10));
    button->mouseDrag(mouse(MouseDrag, 500, 10));
    button->leftMouseUp(mouse(LeftMouseUp, 500, 10));
    EXPECT_TRUE(button->isDown());
    click(button);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(handler.values(), (std::vector<double> { 5.0, 0.0 }));
}

TEST_F(ButtonTest, ClicksOnADisabledButtonOrOutsideItsShapeAreIgnored)
{
    // A toggle reports at the press itself, so a wrongly accepted click leaves a report. The state
    // alone would not do, because two accepted clicks would bring the button back up.
    Button* button = makeButton(ButtonStylePush, true);
    button->enabled = false;
    click(button);
    button->enabled = true;
    // The right edge is exclusive: with a width of 80, x = 79 still hits and x = 80 does not.
    click(button, 80, 10);
    click(button, -1, 10);
    EXPECT_TRUE(handler.reports.empty());
    EXPECT_FALSE(button->isDown());

    // The result tells whether the event was taken. The press on the last pixel is; the press one
    // pixel further, the right button and the release are not, even though a press was taken just
    // before that release.
    EXPECT_TRUE(button->handleMouseEvent(mouse(LeftMouseDown, 79, 23)));
    EXPECT_FALSE(button->handleMouseEvent(mouse(LeftMouseDown, 80, 23)));
    EXPECT_FALSE(button->handleMouseEvent(mouse(RightMouseDown, 10, 10)));
    EXPECT_FALSE(button->handleMouseEvent(mouse(LeftMouseUp, 10, 10)));
}

TEST_F(ButtonTest, PressingAnUpGroupMemberReleasesEveryOtherFirstInPointerOrder)
{
    std::vector<Button*> group = makeGroup("ButtonTest.radio");
    Button* a = group[0];
    Button* b = group[1];
    Button* c = group[2];
    // Setting a member down makes the other two report, even with its own report switched off, so
    // the list is cleared before the click under test.
    a->setDown(true, false);
    handler.reports.clear();

    // Here a is down and c is already up, yet both report 0.0 before b reports 1.0. A handler
    // therefore hears the new choice last, when the others have already been released.
    click(b);
    ASSERT_EQ(handler.reports.size(), 3u);
    EXPECT_EQ(handler.reports[0].control, a);
    EXPECT_EQ(handler.reports[1].control, c);
    EXPECT_EQ(handler.reports[2].control, b);
    EXPECT_EQ(handler.values(), (std::vector<double> { 0.0, 0.0, 1.0 }));
    EXPECT_FALSE(a->isDown());
    EXPECT_TRUE(b->isDown());
    EXPECT_EQ(Button::findGroupDown("ButtonTest.radio"), b);

    // Pressed again it only reports again.
    handler.reports.clear();
    // A group member that is down stays down when pressed, unlike a toggle without a group, and
    // its neighbours are not called again.
    click(b);
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].control, b);
    EXPECT_EQ(handler.reports[0].value, 1.0);
    EXPECT_TRUE(b->isDown());
}

TEST_F(ButtonTest, SetDownWithoutSendStillMakesTheOthersReport)
{
    std::vector<Button*> group = makeGroup("ButtonTest.quiet");
    // The second argument silences only this button's own report, so two reports arrive from a
    // group of three.
    group[2]->setDown(true, false);
    ASSERT_EQ(handler.reports.size(), 2u);
    EXPECT_EQ(handler.reports[0].control, group[0]);
    EXPECT_EQ(handler.reports[1].control, group[1]);
    EXPECT_EQ(group[2]->doubleValue(0), 1.0);
    // Going up touches nobody else.
    handler.reports.clear();
    group[2]->setDown(false, false);
    EXPECT_TRUE(handler.reports.empty());
    // A null result has two meanings: the group exists but has no member down, or, as in the next
    // line, no group has that name.
    EXPECT_EQ(Button::findGroupDown("ButtonTest.quiet"), nullptr);
    EXPECT_EQ(Button::findGroupDown("ButtonTest.no such group"), nullptr);
}

TEST_F(ButtonTest, TheLastReleaseLeavesTheGroupAndAnEarlierOneDoesNot)
{
    Button* stays = makeButton(ButtonStyleRadio, true);
    stays->setMutualExclusionGroup("ButtonTest.release");
    // Made without a parent, so that the test alone decides when the last reference goes. Two
    // references are taken to tell an ordinary release from the last one.
    auto* leaving = new Button;
    leaving->messageHandler = &handler;
    leaving->retain();
    leaving->retain();
    leaving->setMutualExclusionGroup("ButtonTest.release");
    leaving->setDown(true, false);
    EXPECT_EQ(Button::findGroupDown("ButtonTest.release"), leaving);

    // One reference is left, so the button is still a member and is the first to report when its
    // neighbour goes down.
    leaving->release();
    handler.reports.clear();
    stays->setDown(true, true);
    ASSERT_EQ(handler.reports.size(), 2u);
    EXPECT_EQ(handler.reports[0].control, leaving);

    // Going down again makes the check below meaningful, since a button still in the group would
    // be found. It also puts the neighbour up, so no other member can be the answer.
    leaving->setDown(true, false);
    leaving->release();
    // Gone from the group: neither found nor called by its former neighbour.
    EXPECT_EQ(Button::findGroupDown("ButtonTest.release"), nullptr);
    handler.reports.clear();
    stays->setDown(true, true);
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].control, stays);
}

TEST_F(ButtonTest, JoiningAnotherGroupLeavesTheFirst)
{
    Button* a = makeButton(ButtonStyleRadio, true);
    Button* b = makeButton(ButtonStyleRadio, true);
    a->setMutualExclusionGroup("ButtonTest.first");
    b->setMutualExclusionGroup("ButtonTest.first");
    b->setMutualExclusionGroup("ButtonTest.second");
    EXPECT_EQ(b->mutualExclusionGroup(), String("ButtonTest.second"));
    // Both calls are silent for the button itself, so a report could come only from a neighbour in
    // a shared group. None arrives, and both buttons can be down together.
    b->setDown(true, false);
    a->setDown(true, false);
    EXPECT_TRUE(b->isDown());
    EXPECT_TRUE(handler.reports.empty());
}

TEST_F(ButtonTest, SimulateClickFlashesWithoutChangingTheValueUntilItsTimeIsUp)
{
    Button* button = makeButton();
    button->simulateClick();
    EXPECT_TRUE(button->isFlashing());
    EXPECT_FALSE(button->isDown());
    EXPECT_TRUE(handler.reports.empty());

    // Times are passed in relative to the recorded start, so the test need not wait. The flash is
    // still running after 0.1 and over by 0.2.
    double start = button->flashStartTime();
    button->finishFlashIfDue(start + 0.1);
    EXPECT_TRUE(button->isFlashing());
    // The registration takes effect at the next render tick.
    ApplicationService::renderThreadSpendTime();
    // The lookup takes the lock, so each call has to unlock again, and the result is worked out
    // before that while the set is still protected.
    auto registered = [button] {
        bool found = ApplicationService::lockGetRenderThreadPeriodicals().count(button) == 1;
        ApplicationService::unlockRenderThreadPeriodicals();
        return found;
    };
    EXPECT_TRUE(registered());

    button->finishFlashIfDue(start + 0.2);
    EXPECT_FALSE(button->isFlashing());
    // Like the registration, the removal is looked for only after another tick. The flash itself
    // has already ended in the call above.
    ApplicationService::renderThreadSpendTime();
    EXPECT_FALSE(registered());
    EXPECT_TRUE(handler.reports.empty());
    EXPECT_EQ(button->doubleValue(0), 0.0);
}

TEST_F(ButtonTest, ACloneCarriesTheFieldsAndJoinsTheSameGroup)
{
    Button* source = makeButton(ButtonStyleRadio, true, 4);
    source->setMutualExclusionGroup("ButtonTest.clone");
    source->skin = ButtonSkinFullScreen;
    source->downValue = 0.75;
    source->swatchColorRef = &UISelectColor;
    source->imageOffsetY = -3;
    source->setUpImage(GetDefaultImage(StarImage));

    auto* copy = static_cast<Button*>(source->clone());
    // The test takes its own reference to the clone and gives it back at the end.
    copy->retain();
    EXPECT_EQ(copy->mutualExclusionGroup(), String("ButtonTest.clone"));
    EXPECT_EQ(copy->style, ButtonStyleRadio);
    EXPECT_EQ(copy->skin, ButtonSkinFullScreen);
    EXPECT_EQ(copy->downValue, 0.75);
    EXPECT_EQ(copy->swatchColorRef, &UISelectColor);
    EXPECT_EQ(copy->imageOffsetY, -3);
    EXPECT_EQ(copy->upImage(), GetDefaultImage(StarImage));
    EXPECT_EQ(copy->tag(), 4);
    EXPECT_EQ(copy->messageHandler, &handler);

    // Only group membership can make the source report here, because the clone goes down without
    // sending. This shows that the clone has really joined the group and not just copied its name.
    copy->setDown(true, false);
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].control, source);
    copy->release();
}

// The parameter is the stream mode, so the same checks run once for the binary form and once for
// XML.
class ButtonSerializationTest : public ::testing::TestWithParam<StreamMode> { };

TEST_P(ButtonSerializationTest, EveryFieldComesBackAndTheReaderJoinsTheGroupWithoutReporting)
{
    RecordingHandler handler;
    auto* member = new Button;
    member->retain();
    member->messageHandler = &handler;
    member->setMutualExclusionGroup("ButtonSerializationTest");
    member->setDown(true, false);

    auto* button = new Button;
    button->retain();
    button->setMutualExclusionGroup("ButtonSerializationTest");
    // This releases the member, which reports to the handler; the list is cleared later, before
    // reading begins. The button has no handler of its own, so it adds no reports anywhere in this
    // test.
    button->setDown(true, false);
    button->style = ButtonStylePill;
    button->darkLook = true;
    button->relaxedLook = true;
    button->sendOnPress = true;
    button->skin = ButtonSkinSquare;
    button->downValue = 0.5;
    button->upValue = 0.25;
    button->swatchRing = true;
    button->pressedImageAlpha = 1.0f;
    button->imageTransform = TransformFlipX;
    // Fractions such as 0.5, 0.25 and 0.125 are exact in binary and short in decimal, so they can
    // be compared for equality after a trip through text.
    button->imageColor = { 0.5f, 0.25f, 0.125f, 1 };
    button->imageAddColor = { 0, 0.5f, 0, 0 };
    button->swatchColor = { 1, 0, 0, 1 };
    // Colour references are pointers to shared colours. The reader has to come back to the same
    // address, not just to an equal colour.
    button->imageColorRef = &UIDarkColor;
    button->swatchColorRef = &Color::white;
    button->setDownImage(GetDefaultImage(CloseIconImage));
    // A canvas made here is not one of the built-in images, so it stands for the case that cannot
    // be stored.
    auto* own = new Canvas;
    own->setSize(4, 4);
    button->setUpImage(own);
    button->imageOffsetX = 2;
    button->imageOffsetY = -1;
    Data data;
    data.mode = GetParam();
    data.writeObject(button);
    // Down again after writing, so that the reader would have to release it to go down.
    member->setDown(true, false);
    handler.reports.clear();
    // Writing leaves the position at the end, so the stream must be rewound before the object can
    // be read.
    data.setPosition(0, StreamFromStart);
    auto* copy = dynamic_cast<Button*>(data.readObject());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    EXPECT_EQ(copy->style, ButtonStylePill);
    EXPECT_EQ(copy->mutualExclusionGroup(), String("ButtonSerializationTest"));
    EXPECT_TRUE(copy->darkLook);
    EXPECT_FALSE(copy->defaultLook);
    EXPECT_TRUE(copy->relaxedLook);
    EXPECT_TRUE(copy->isDown());
    EXPECT_FALSE(copy->toggle);
    EXPECT_TRUE(copy->sendOnPress);
    EXPECT_EQ(copy->skin, ButtonSkinSquare);
    EXPECT_EQ(copy->downValue, 0.5);
    EXPECT_EQ(copy->upValue, 0.25);
    EXPECT_TRUE(copy->swatchRing);
    EXPECT_EQ(copy->pressedImageAlpha, 1.0f);
    EXPECT_EQ(copy->imageTransform, TransformFlipX);
    EXPECT_EQ(copy->imageColor, button->imageColor);
    EXPECT_EQ(copy->imageAddColor, button->imageAddColor);
    EXPECT_EQ(copy->swatchColor, button->swatchColor);
    EXPECT_EQ(copy->imageColorRef, &UIDarkColor);
    EXPECT_EQ(copy->imageAddColorRef, nullptr);
    EXPECT_EQ(copy->swatchColorRef, &Color::white);
    EXPECT_EQ(copy->downImage(), GetDefaultImage(CloseIconImage));
    // Only built-in images can be stored.
    EXPECT_EQ(copy->upImage(), nullptr);
    EXPECT_EQ(copy->imageOffsetX, 2);
    EXPECT_EQ(copy->imageOffsetY, -1);
    // Stored down without releasing the group: nobody reported, the member is still down.
    EXPECT_TRUE(handler.reports.empty());
    EXPECT_TRUE(member->isDown());

    // Only now does the copy act on its group, and the one report comes from the member. The
    // original button is a neighbour too, but has no handler to report to.
    copy->setDown(true, false);
    EXPECT_EQ(handler.reports.size(), 1u);
    copy->release();
    button->release();
    member->release();
}

// The binary form only: the XML reader takes a missing value for an empty one.
TEST(ButtonBinaryForm, DamagedInputFailsInsteadOfJoiningAGroup)
{
    auto* button = new Button;
    button->retain();
    button->setMutualExclusionGroup("ButtonSerializationTest.damaged");
    Data data;
    data.mode = StreamModeBinary;
    data.writeObject(button);
    // Cuts the stream off inside the object: 300 bytes, for example, would become 200. The
    // beginning stays intact, so reading starts normally and fails part of the way through.
    data.setSize(data.size() * 2 / 3);
    data.setPosition(0, StreamFromStart);
    Object* read = data.readObject();
    EXPECT_EQ(read, nullptr);
    // Going down calls every other member of the group, so a half-read button left behind would be
    // called here.
    button->setDown(true, false);
    EXPECT_EQ(Button::findGroupDown("ButtonSerializationTest.damaged"), button);
    button->release();
}

// The lambda gives the two runs readable names, ending in Binary and XML instead of an index.
INSTANTIATE_TEST_SUITE_P(BothForms, ButtonSerializationTest, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

// The values a template's check box holds after the control's part, in order.
TEST(ButtonTemplateForm, ACheckBoxWritesTheSequenceTheTemplatesFollow)
{
    auto* box = new Button;
    box->retain();
    box->style = ButtonStyleCheckBox;
    box->toggle = true;
    Data data;
    data.mode = StreamModeXML;
    data.writeObject(box);
    // The length is passed explicitly because the stream's bytes are not promised to end in a null
    // character.
    std::string text(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
    size_t end = text.find("</button>");
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> values;
    // Each round starts at the next opening bracket, and ++at steps past the one just handled. If
    // none is left, find returns npos, the largest size_t, which also ends the loop.
    for (size_t at = 0; (at = text.find('<', at)) < end; ++at) {
        size_t close = text.find('>', at);
        std::string tag = text.substr(at + 1, close - at - 1);
        // Closing tags start with a slash and so never match, which means each value is taken
        // once, at its opening tag.
        if (tag == "integer" || tag == "double" || tag == "string") {
            size_t valueEnd = text.find('<', close);
            // Stores the first letter of the type followed by the text: an integer element holding
            // 2 becomes "i2", and an empty string element becomes "s".
            values.push_back(tag[0] + text.substr(close + 1, valueEnd - close - 1));
        }
    }
    // The button's 33 values, then the count of sub-views.
    ASSERT_GE(values.size(), 34u);
    EXPECT_EQ(values.back(), "i0");
    // Counts from the end, so the values of the control's part in front may vary in number. The
    // last entry, the sub-view count, is left out, which leaves 33.
    std::vector<std::string> tail(values.end() - 34, values.end() - 1);
    // The comparison fixes type, order and text alike. These 14 entries, the 12 doubles, the five
    // -1 and the two closing zeros add up to the 33 values of the tail.
    std::vector<std::string> sequence { "i2", "s", "i0", "i0", "i0", "i0", "i1", "i0", "i1",
        "d1.000000000000000", "d0.000000000000000", "i0", "d-1.000000000000000", "i0" };
    for (const char* c : { "1", "1", "1", "1", "0", "0", "0", "0", "1", "1", "1", "1" })
        sequence.push_back(std::string("d") + c + ".000000000000000");
    for (int i = 0; i < 5; ++i)
        sequence.push_back("i-1");
    sequence.push_back("i0");
    sequence.push_back("i0");
    EXPECT_EQ(tail, sequence);
    box->release();
}

} // namespace
