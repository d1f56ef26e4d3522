/*
 * Tests the dialog built on FloatingMessageView: which button RETURN and ENTER press, what closes
 * it, and how its body is drawn. The fixture links dialogs into a root view and holds a reference
 * to them, so a test can still inspect a dialog after it has unlinked itself. Keys and messages
 * are passed straight to the dialog, and clicks straight to the button, without a window or event
 * loop. The answers arrive in an AnswerLog, whose tags tell which button reported.
 */
#include "ui/ControlMessageLog.h"
#include "ui/DrawCallRecorder.h"

#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;
using test::ControlMessageLog;

namespace {

// Notes, for every report, the tag of the control and whether it was still flashing.
class AnswerLog : public MessageHandler {
public:
    void handle(Message* message) override
    {
        // The cast is unchecked, so this handler may be given control reports and nothing else.
        auto* report = static_cast<ControlMessage*>(message);
        kinds.push_back(report->kind);
        tags.push_back(report->control->tag());
        // The time since the flash began is taken when the report arrives. That is how a test can
        // tell that the wait came before the report and not after it.
        if (auto* button = dynamic_cast<Button*>(report->control))
            flashedFor.push_back(Timer::timeStamp() - button->flashStartTime());
    }
    std::vector<int> kinds;
    std::vector<int> tags;
    std::vector<double> flashedFor;
};

Event key(const char* name)
{
    Event event;
    event.type = KeyDown;
    event.key = name;
    return event;
}

// A press and release in the middle of a button.
void click(Button* button)
{
    Rectangle f = button->frame();
    Event event;
    // Local coordinates start at the button's own corner, so the frame's position is left out: a
    // frame of 200, 100, 280, 120 is pressed at 40, 10.
    event.localX = (f.right - f.left) / 2;
    event.localY = (f.bottom - f.top) / 2;
    event.type = LeftMouseDown;
    button->leftMouseDown(event);
    event.type = LeftMouseUp;
    button->leftMouseUp(event);
}

// A dialog linked into a window-sized root, as controllers show them.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
    }
    void TearDown() override
    {
        // The focus is given up and the dialogs are unlinked while they are still held. The
        // references from makeDialog go next, and the root goes last.
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        for (FloatingMessageView* dialog : dialogs)
            dialog->release();
        root->release();
    }

    FloatingMessageView* makeDialog(bool closeIcon)
    {
        auto* dialog = new FloatingMessageView(closeIcon, 20, 36);
        // This reference keeps the dialog alive when closing unlinks it from the root, so linked()
        // can be asked afterwards. TearDown gives it back.
        dialog->retain();
        dialogs.push_back(dialog);
        dialog->setFrame({ 100, 100, 500, 300 });
        dialog->link(root);
        return dialog;
    }

    RootView* root { nullptr };
    std::vector<FloatingMessageView*> dialogs;
    AnswerLog answers;
};

} // namespace

TEST_F(DialogTest, ReturnFlashesTheDefaultButtonThenReportsItsClick)
{
    FloatingMessageView* dialog = makeDialog(false);
    Button* ok = dialog->addButton("OK", { 200, 100, 280, 120 }, &answers, 100, true, nullptr);
    Button* cancel = dialog->addButton("Cancel", { 100, 100, 180, 120 }, &answers, 101, false, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->superView(), dialog->contentView);
    EXPECT_EQ(ok->font, GetDefaultFont(DefaultFontLarge));
    EXPECT_EQ(ok->style, ButtonStylePush);
    EXPECT_TRUE(ok->defaultLook);
    EXPECT_FALSE(cancel->defaultLook);
    EXPECT_EQ(dialog->defaultButton(), ok);
    // The dialog takes the keys as soon as it has a default button.
    EXPECT_EQ(root->firstResponder(), dialog);

    // Measured around the call, the difference shows that keyDown itself does not return before
    // the flash wait is over.
    double before = Timer::timeStamp();
    dialog->keyDown(key("RETURN"));
    EXPECT_GE(Timer::timeStamp() - before, FloatingMessageView::defaultButtonFlashWait);
    dialog->keyDown(key("ENTER"));
    EXPECT_EQ(answers.tags, (std::vector<int> { 100, 100 }));
    EXPECT_EQ(answers.kinds, (std::vector<int> { ControlValueChanged, ControlValueChanged }));
    ASSERT_EQ(answers.flashedFor.size(), 2u);
    EXPECT_GE(answers.flashedFor[0], FloatingMessageView::defaultButtonFlashWait);
    // The flash outlasts the report, so the button still shows as pressed while its answer is
    // handled.
    EXPECT_TRUE(ok->isFlashing());
    // Answering closes nothing by itself.
    EXPECT_TRUE(dialog->linked());

    // Only RETURN and ENTER press it.
    dialog->keyDown(key("a"));
    dialog->keyDown(key("TAB"));
    EXPECT_EQ(answers.tags.size(), 2u);
}

TEST_F(DialogTest, TheLastDefaultButtonIsTheOneReturnPresses)
{
    FloatingMessageView* dialog = makeDialog(true);
    Button* first = dialog->addButton("First", { 0, 0, 80, 20 }, &answers, 1, true, nullptr);
    Button* second = dialog->addButton("Second", { 100, 0, 180, 20 }, &answers, 2, true, GetDefaultFont(DefaultFontSmall));
    EXPECT_TRUE(first->defaultLook);
    EXPECT_EQ(second->font, GetDefaultFont(DefaultFontSmall));
    EXPECT_TRUE(second->focusLook && !first->focusLook) << "the focus follows the default button";
    // Both buttons have the default look, so the look does not tell which one RETURN presses. The
    // single tag 2 shows that the later button replaced the first.
    dialog->keyDown(key("RETURN"));
    EXPECT_EQ(answers.tags, (std::vector<int> { 2 }));
}

TEST_F(DialogTest, ReturnPressesNothingThatCannotBeClicked)
{
    FloatingMessageView* dialog = makeDialog(true);
    // There is no default button yet, and the key must do nothing.
    dialog->keyDown(key("RETURN"));

    Button* ok = dialog->addButton("OK", { 0, 0, 80, 20 }, &answers, 100, true, nullptr);
    ok->enabled = false;
    dialog->keyDown(key("RETURN"));
    // A button that the dialog took away is no answer either.
    ok->enabled = true;
    // The button was enabled again just before, so being unlinked is the one reason left for
    // RETURN to pass it over.
    ok->unlink();
    dialog->keyDown(key("RETURN"));
    EXPECT_TRUE(answers.tags.empty());
    EXPECT_TRUE(dialog->linked());
}

TEST_F(DialogTest, EscapeClosesOnlyADialogWithACloseIcon)
{
    // This dialog has neither a close icon nor a default button, so ESCAPE has nothing to act on.
    FloatingMessageView* plain = makeDialog(false);
    plain->keyDown(key("ESCAPE"));
    EXPECT_TRUE(plain->linked());

    FloatingMessageView* closable = makeDialog(true);
    // A default button makes the dialog first responder. Without it the later check for a null
    // first responder would not show that closing gives up the focus.
    closable->addButton("OK", { 0, 0, 80, 20 }, &answers, 100, true, nullptr);
    ASSERT_EQ(root->firstResponder(), closable);
    closable->keyDown(key("ESCAPE"));
    EXPECT_FALSE(closable->linked());
    EXPECT_EQ(closable->superView(), nullptr);
    EXPECT_EQ(root->firstResponder(), nullptr);
    EXPECT_TRUE(answers.tags.empty());
}

TEST_F(DialogTest, CloseButtonsUnlinkAnswerButtonsOnlyReport)
{
    FloatingMessageView* dialog = makeDialog(false);
    Button* answer = dialog->addButton("Retry", { 0, 0, 80, 20 }, &answers, 5, false, nullptr);
    click(answer);
    EXPECT_EQ(answers.tags, (std::vector<int> { 5 }));
    EXPECT_TRUE(dialog->linked());

    // A report of value 1 from a close control is no completed click.
    Button* closer = dialog->addCloseButton("Done", { 100, 0, 180, 20 }, nullptr);
    // A value of 1 stands for a button still held down. The report is built by hand because a full
    // click would end at 0 and close the dialog.
    closer->setDoubleValue(1.0, 0, false);
    ControlMessage pressed(ControlValueChanged, closer);
    dialog->handle(&pressed);
    EXPECT_TRUE(dialog->linked());
    // Back to rest, so that the click below starts like a real one.
    closer->setDoubleValue(0.0, 0, false);

    click(closer);
    EXPECT_FALSE(dialog->linked());
}

TEST_F(DialogTest, TheCloseIconClosesThroughTheSubclass)
{
    // Counts the calls of the virtual close, to show that the icon's report goes through the
    // override and does not unlink the dialog by another path.
    struct CountingDialog : FloatingMessageView {
        CountingDialog()
            : FloatingMessageView(true, 20, 36)
        {
        }
        void close() override
        {
            ++closes;
            FloatingMessageView::close();
        }
        int closes { 0 };
    };
    // Made without makeDialog, so TearDown does not release it and the test has to do so itself.
    auto* dialog = new CountingDialog;
    dialog->retain();
    dialog->setFrame({ 100, 100, 500, 300 });
    dialog->link(root);
    ASSERT_NE(dialog->closeButton, nullptr);
    // The icon's value was not set to 1, so this report counts as a completed click.
    ControlMessage clicked(ControlValueChanged, dialog->closeButton);
    dialog->handle(&clicked);
    EXPECT_EQ(dialog->closes, 1);
    EXPECT_FALSE(dialog->linked());
    EXPECT_TRUE(dialog->canBecomeFirstResponder());
    dialog->release();
}

TEST(DialogOutsideAWindow, DefaultButtonsNeedNoRootAndTakeTheFullScreenSkin)
{
    // With no root there is no first responder to set, yet adding a default button and pressing
    // RETURN must both work.
    auto* dialog = new FloatingMessageView(false, 16, 32);
    dialog->retain();
    // Set before the button is added, so that the button is made under this style and takes its
    // skin.
    dialog->setStyle(BoxStyleFloatingPanelFullScreen);
    ControlMessageLog log;
    Button* ok = dialog->addButton("OK", { 0, 0, 80, 20 }, &log, 100, true, nullptr);
    EXPECT_EQ(ok->skin, ButtonSkinFullScreen);
    EXPECT_TRUE(ok->defaultLook);
    dialog->keyDown(key("RETURN"));
    EXPECT_EQ(log.kinds, (std::vector<int> { ControlValueChanged }));
    dialog->release();
}

TEST(DialogDrawing, TheBodyHidesThePaneBehindDownToItsBottom)
{
    auto* dialog = new FloatingMessageView(true, 20, 36);
    dialog->retain();
    test::DrawCallRecorder recorder;
    dialog->drawContent(&recorder, { 0, 0, 600, 400 });
    std::vector<test::DrawCallRecorder::Call> bodies = recorder.ofKind("gradientRoundBox");
    // Stops the test on an empty list, where front() would be undefined.
    ASSERT_FALSE(bodies.empty());
    // The first rounded gradient box is the body. An alpha of 1 at its four corners means nothing
    // behind it shows through.
    for (const Color& corner : bodies.front().colors)
        EXPECT_EQ(corner.alpha, 1.0f);
    dialog->release();
}
