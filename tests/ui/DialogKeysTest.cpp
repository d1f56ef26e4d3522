// A dialog or notice waiting for an answer holds its window: Tab moves its focus, Return, Space
// and Escape answer, nothing behind it hears a key, a press or a command, stacked notices answer
// top first, and the keyboard goes back when it closes. A progress window leaves the window
// usable; Escape closes a tool panel from a list inside it.

#include "ui/ControlMessageLog.h"

#include "core/RWLockGuards.h"
#include "core/MenuMessage.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

// The panel behind the dialog: takes the keyboard and notes what reaches it.
class PanelBehind : public View {
public:
    PanelBehind() { setFrame({ 0, 0, 1000, 800 }); }
    bool canBecomeFirstResponder() override { return true; }
    bool handleMouseEvent(const Event&) override { return true; }
    void leftMouseDown(const Event&) override { ++presses; }
    void rightMouseDown(const Event&) override { ++presses; }
    void middleMouseDown(const Event&) override { ++presses; }
    void scrollWheel(const Event&) override { ++presses; }
    void keyDown(const Event& event) override { keys.push_back(event.key.asCString()); }
    void handleMenuMessage(int id) override { commands.push_back(id); }
    void updateMenuItem(MenuItem* item) override { item->enabled = true; }
    std::vector<std::string> keys;
    std::vector<int> commands;
    int presses { 0 };
};

class Answers : public MessageHandler {
public:
    void handle(Message* message) override
    {
        auto* report = static_cast<ControlMessage*>(message);
        if (report->control)
            tags.push_back(report->control->tag());
    }
    std::vector<int> tags;
};

// The choices of a pop-up, as a handler that reads the menu's report hears them.
class MenuChoices : public MessageHandler {
public:
    void handle(Message* message) override
    {
        if (message->id() == MenuMessage::messageID)
            chosen.push_back(static_cast<MenuMessage*>(message)->index);
    }
    std::vector<int> chosen;
};

Event key(const char* name, int modifiers = 0)
{
    Event event;
    event.type = KeyDown;
    event.key = name;
    event.modifiers = modifiers;
    return event;
}

Event pressAt(float x, float y, EventType type = LeftMouseDown)
{
    Event event;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

constexpr int cancelTag = 1;
constexpr int okTag = 2;
constexpr int choiceTag = 3;

class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        behind = new PanelBehind;
        behind->link(root);
        root->setFirstResponder(behind);
    }
    void TearDown() override
    {
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        if (dialog)
            dialog->release();
        root->release();
    }

    // A form as the menus show them: a name field, a choice, Cancel and OK (the default).
    void makeDialog(bool withField = true, View* parent = nullptr)
    {
        dialog = new FloatingMessageView(false, 20, 36);
        dialog->retain();
        dialog->setFrame({ 100, 100, 600, 400 });
        if (withField) {
            field = TextField::createTextField(dialog->contentView, { 20, 30, 300, 50 }, GetDefaultFont(DefaultFontLarge),
                TextFieldSkinStandard, 0, nullptr);
        }
        choice = dialog->addButton("Choice", { 20, 60, 300, 76 }, &answers, choiceTag, false, nullptr);
        {
            WriteLockHold hold(choice->controlLock());
            choice->style = ButtonStyleCheckBox;
            choice->toggle = true;
        }
        Button* cancel = dialog->addButton("Cancel", { 200, 100, 280, 120 }, &answers, cancelTag, false, nullptr);
        dialog->setCancelButton(cancel);
        ok = dialog->addButton("OK", { 300, 100, 380, 120 }, &answers, okTag, true, nullptr);
        dialog->link(parent ? parent : root);
    }

    // A press and its release, as the window delivers them.
    void click(float x, float y, EventType type = LeftMouseDown)
    {
        Event press = pressAt(x, y, type);
        if (type == ScrollWheel) {
            root->deliverScroll(press);
            return;
        }
        root->deliverPress(press);
        Event release = press;
        release.type = EventType(type + 1);
        root->deliverRelease(release, true);
        root->letMouseGo();
    }

    void send(const Event& event)
    {
        Event copy = event;
        if (!root->interceptKey(copy))
            root->deliverKey(copy);
    }

    // The focused control: the dialog's ringed button, or the view holding the keyboard.
    std::string focused()
    {
        View* responder = root->firstResponder();
        if (responder == dialog) {
            Button* button = dialog->focusedButton();
            return button && button->focusLook ? button->caption().asCString() : "dialog without a ring";
        }
        if (responder == field)
            return "field";
        return responder == behind ? "behind" : "elsewhere";
    }

    RootView* root { nullptr };
    PanelBehind* behind { nullptr };
    FloatingMessageView* dialog { nullptr };
    TextField* field { nullptr };
    Button* choice { nullptr };
    Button* ok { nullptr };
    Answers answers;
};

} // namespace

TEST_F(DialogKeys, TabMovesTheFocusInReadingOrderAndTheFocusShows)
{
    makeDialog();
    EXPECT_EQ(focused(), "OK") << "the default button has the focus first";
    const std::vector<std::pair<int, const char*>> steps {
        { 0, "field" }, { 0, "Choice" }, { 0, "Cancel" }, { 0, "OK" },
        { ShiftModifiers, "Cancel" }, { ShiftModifiers, "Choice" }, { ShiftModifiers, "field" }, { ShiftModifiers, "OK" },
    };
    for (const auto& [modifiers, expected] : steps) {
        send(key("TAB", modifiers));
        EXPECT_EQ(focused(), expected) << (modifiers ? "Shift+Tab" : "Tab");
    }
    EXPECT_TRUE(answers.tags.empty());
    EXPECT_FALSE(choice->focusLook) << "one ring at a time";
    EXPECT_TRUE(behind->keys.empty());
}

// A field reached with Tab or Shift+Tab is typed over: its text is selected whole.
TEST_F(DialogKeys, AFieldReachedFromTheKeysIsTypedOver)
{
    for (int modifiers : { 0, int(ShiftModifiers) }) {
        SCOPED_TRACE(modifiers ? "Shift+Tab" : "Tab");
        makeDialog();
        field->setStringValue("1", 0, false);
        // From OK, Tab wraps to the field; from Choice, Shift+Tab goes back to it.
        send(key("TAB"));
        if (modifiers) {
            send(key("TAB"));
            send(key("TAB", modifiers));
        }
        ASSERT_EQ(focused(), "field");
        field->insertText(String("5"));
        EXPECT_EQ(std::string(field->stringValue(0).asCString()), "5");
        root->setFirstResponder(behind);
        dialog->unlink();
        dialog->release();
        dialog = nullptr;
    }
}

TEST_F(DialogKeys, ReturnSpaceAndEscapeAnswer)
{
    makeDialog();
    struct Case {
        std::vector<const char*> tabsThenKey;
        std::vector<int> reported;
    };
    // Return presses the focused push button (the default at first, and from the field);
    // Space presses the focused button or toggles the focused check box; Escape cancels.
    const std::vector<Case> cases {
        { { "RETURN" }, { okTag } },
        { { "ENTER" }, { okTag } },
        { { " " }, { okTag } },
        { { "ESCAPE" }, { cancelTag } },
        { { "S-TAB", "RETURN" }, { cancelTag } },
        { { "TAB", "RETURN" }, { okTag } },
        { { "TAB", "TAB", " " }, { choiceTag } },
        { { "TAB", "TAB", "RETURN" }, { okTag } },
    };
    for (const Case& c : cases) {
        root->setFirstResponder(dialog);
        answers.tags.clear();
        for (const char* name : c.tabsThenKey) {
            std::string text = name;
            if (text == "S-TAB")
                send(key("TAB", ShiftModifiers));
            else if (text == " " && root->firstResponder() != dialog)
                FAIL() << "Space typed into the field";
            else
                send(key(name));
        }
        std::string keys;
        for (const char* name : c.tabsThenKey)
            keys += std::string("[") + name + "]";
        EXPECT_EQ(answers.tags, c.reported) << keys;
        // The focus starts again on the default button.
        send(key("TAB", ShiftModifiers));
        while (focused() != "OK")
            send(key("TAB"));
    }
    EXPECT_TRUE(choice->isDown()) << "Space checked the box";
    EXPECT_TRUE(behind->keys.empty());
}

// A pop-up button between the check box and the push buttons: Tab and Shift+Tab reach it and
// ring it, Space and the arrows open its list on the chosen item, the arrows and Return choose
// with the report a click sends, Escape closes it unchanged, and Return from it presses the
// default button as from a check box.
TEST_F(DialogKeys, APopupButtonIsReachedOpenedAndChosenFromTheKeys)
{
    makeDialog();
    auto* popup = new PopupButton;
    MenuChoices choices;
    {
        WriteLockHold hold(popup->controlLock());
        popup->menuKind = PullDownMenuKindPopup;
        popup->font = GetDefaultFont(DefaultFontSmall);
        popup->messageHandler = &choices;
    }
    popup->setItems({ MenuItem(0, "bmp", false, 0, 0, orvel_LanguageAny),
        MenuItem(1, "jpg", false, 0, 0, orvel_LanguageAny), MenuItem(2, "png", false, 0, 0, orvel_LanguageAny) });
    popup->setFrame({ 20, 80, 200, 96 });
    popup->link(dialog->contentView);
    auto popupFocused = [&] {
        ReadLockHold hold(popup->controlLock());
        return root->firstResponder() == dialog && dialog->focusedControl() == popup && popup->focusLook;
    };

    for (int tabs = 0; tabs < 3 && !popupFocused(); ++tabs)
        send(key("TAB"));
    ASSERT_TRUE(popupFocused()) << "Tab from OK goes field, Choice, pop-up; now " << focused();
    EXPECT_FALSE(choice->focusLook);

    struct Case {
        std::vector<const char*> keys;
        std::vector<int> chosen;
        double value;
    };
    const std::vector<Case> cases {
        { { "DOWNARROW", "DOWNARROW", "DOWNARROW", "RETURN" }, { 2 }, 2 },
        { { " ", "UPARROW", "RETURN" }, { 1 }, 1 },
        { { "UPARROW", "ESCAPE" }, {}, 1 },
        { { " ", "RETURN" }, { 1 }, 1 },
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const char* name : c.keys)
            keys += std::string("[") + name + "]";
        choices.chosen.clear();
        for (const char* name : c.keys)
            send(key(name));
        EXPECT_FALSE(popup->isDown()) << keys;
        EXPECT_EQ(choices.chosen, c.chosen) << keys;
        EXPECT_DOUBLE_EQ(popup->doubleValue(0), c.value) << keys;
        EXPECT_TRUE(popupFocused()) << keys << ": the focus stays on the pop-up";
    }
    EXPECT_TRUE(answers.tags.empty()) << "no key in the list reached the dialog's buttons";

    send(key(" "));
    ASSERT_TRUE(popup->isDown());
    EXPECT_EQ(popup->highlightedItem(), 1) << "the list opens on the chosen item";
    send(key("TAB"));
    EXPECT_TRUE(popup->isDown()) << "Tab goes nowhere while the list is open";
    send(key("ESCAPE"));
    ASSERT_FALSE(popup->isDown());

    send(key("RETURN"));
    EXPECT_EQ(answers.tags, std::vector<int> { okTag });

    send(key("TAB", ShiftModifiers));
    EXPECT_EQ(focused(), "Choice");
    send(key("TAB"));
    EXPECT_TRUE(popupFocused()) << "Tab comes back to it";
    send(key("TAB"));
    EXPECT_EQ(focused(), "Cancel");
    {
        ReadLockHold hold(popup->controlLock());
        EXPECT_FALSE(popup->focusLook) << "one ring at a time";
    }
    EXPECT_TRUE(behind->keys.empty());
}

// A click on a pop-up leaves the keyboard with the field being typed in.
TEST_F(DialogKeys, AClickOnAPopupLeavesTheFieldTheKeyboard)
{
    makeDialog();
    auto* popup = new PopupButton;
    {
        WriteLockHold hold(popup->controlLock());
        popup->menuKind = PullDownMenuKindPopup;
        popup->font = GetDefaultFont(DefaultFontSmall);
    }
    popup->setItems({ MenuItem(0, "bmp", false, 0, 0, orvel_LanguageAny) });
    popup->setFrame({ 20, 80, 200, 96 });
    popup->link(dialog->contentView);
    send(key("TAB"));
    ASSERT_EQ(focused(), "field");
    Rectangle at = popup->absRect();
    click(at.left + 10, at.top + 8);
    EXPECT_EQ(focused(), "field");
    if (popup->isDown())
        send(key("ESCAPE"));
}

TEST_F(DialogKeys, NothingBehindHearsAKeyOrACommand)
{
    // Inside the panel, so that the panel would hear the commands the dialog passes on.
    makeDialog(false, behind);
    ASSERT_EQ(root->firstResponder(), dialog);

    // A click on the panel behind leaves the keyboard with the dialog.
    Event press = pressAt(50, 50);
    root->deliverPress(press);
    Event release = press;
    release.type = LeftMouseUp;
    root->deliverRelease(release, true);
    root->letMouseGo();
    EXPECT_EQ(root->firstResponder(), dialog);

    // Even when the panel took it by itself, keys and commands come to the dialog.
    root->setFirstResponder(behind);
    send(key("a"));
    send(key("DELETE"));
    EXPECT_TRUE(behind->keys.empty());
    EXPECT_EQ(root->firstResponder(), dialog);
    constexpr int deleteCommand = -1000;
    MenuItem item(deleteCommand, "Delete", false, 0, 0, orvel_LanguageAny);
    item.enabled = false;
    root->validateMenuItem(item);
    EXPECT_FALSE(item.enabled);
    root->performMenuCommand(deleteCommand);
    EXPECT_TRUE(behind->commands.empty());
    // Quitting stays possible.
    MenuItem quit(ApplicationService::quitCommand, "Quit", false, 'q', 0, orvel_LanguageAny);
    quit.enabled = false;
    root->validateMenuItem(quit);
    EXPECT_TRUE(quit.enabled);
    root->performMenuCommand(ApplicationService::quitCommand);
    EXPECT_EQ(behind->commands, std::vector<int> { ApplicationService::quitCommand });

    send(key("ESCAPE"));
    EXPECT_EQ(answers.tags, std::vector<int> { cancelTag });
}

TEST_F(DialogKeys, TheKeyboardGoesBackWhenTheDialogGoes)
{
    for (bool hide : { true, false }) {
        root->setFirstResponder(behind);
        makeDialog();
        EXPECT_EQ(root->firstResponder(), dialog);
        send(key("TAB"));
        ASSERT_EQ(root->firstResponder(), field);
        if (hide)
            dialog->setVisible(false);
        else
            dialog->close();
        EXPECT_EQ(root->firstResponder(), behind) << (hide ? "hidden" : "closed");
        send(key("a"));
        EXPECT_EQ(behind->keys, std::vector<std::string> { "a" });
        behind->keys.clear();
        dialog->unlink();
        dialog->release();
        dialog = nullptr;
    }
}

TEST_F(DialogKeys, AProgressWindowLeavesTheWindowUsable)
{
    // Its only button stops the job: it takes nothing, and a click behind it acts.
    auto* progress = new FloatingMessageView(false, 20, 36);
    progress->setFrame({ 100, 100, 600, 400 });
    progress->addButton("Abort", { 300, 100, 380, 120 }, &answers, okTag, false, nullptr);
    progress->retain();
    progress->link(root);
    EXPECT_EQ(root->firstResponder(), behind);
    click(50, 50);
    EXPECT_EQ(behind->presses, 1);
    send(key("a"));
    EXPECT_EQ(behind->keys, std::vector<std::string> { "a" });
    progress->unlink();
    progress->release();
}

TEST_F(DialogKeys, NothingBehindADialogOrNoticeTakesAPress)
{
    struct Case {
        const char* dialog;
        EventType press;
    };
    const std::vector<Case> cases { { "form", LeftMouseDown }, { "form", RightMouseDown }, { "notice", LeftMouseDown },
        { "notice", RightMouseDown }, { "notice", MiddleMouseDown }, { "notice", ScrollWheel },
        { "without default", RightMouseDown } };
    for (const Case& c : cases) {
        std::string kind = c.dialog;
        auto* shown = new FloatingMessageView(kind == "notice", 20, 36);
        shown->setFrame({ 100, 100, 600, 400 });
        if (kind == "notice")
            shown->addCloseButton("OK", { 300, 100, 380, 120 }, nullptr);
        else
            shown->addButton("OK", { 300, 100, 380, 120 }, &answers, okTag, kind == "form", nullptr);
        if (kind == "without default")
            shown->setCancelButton(shown->addButton("Cancel", { 200, 100, 280, 120 }, &answers, cancelTag, false, nullptr));
        shown->retain();
        shown->link(root);
        std::string label = kind + ", press type " + std::to_string(c.press);
        // Behind it, and on a free part of it (the panel behind lies under both).
        click(50, 50, c.press);
        click(300, 300, c.press);
        EXPECT_EQ(behind->presses, 0) << label;
        EXPECT_EQ(root->firstResponder(), shown) << label;
        send(key("a"));
        EXPECT_TRUE(behind->keys.empty()) << label;
        shown->unlink();
        shown->release();
        behind->presses = 0;
        root->setFirstResponder(behind);
    }
    EXPECT_TRUE(answers.tags.empty());
}

TEST_F(DialogKeys, WhatADialogOpensInFrontOfItTakesPresses)
{
    // A picker's panel linked into the window over the dialog, as a colour well opens it.
    makeDialog();
    auto* picker = new PanelBehind;
    picker->setFrame({ 40, 40, 200, 200 });
    picker->link(root);
    click(50, 50, LeftMouseDown);
    click(50, 50, RightMouseDown);
    EXPECT_EQ(picker->presses, 2);
    EXPECT_EQ(behind->presses, 0);
}

TEST_F(DialogKeys, WithoutADefaultReturnPressesNothingUntilTheFocusIsMoved)
{
    // The catalogue's erase confirmation: Delete and Cancel of equal weight.
    constexpr int deleteTag = 4;
    auto makeConfirmation = [&] {
        dialog = new FloatingMessageView(false, 20, 30);
        dialog->retain();
        dialog->setFrame({ 100, 100, 600, 300 });
        dialog->addButton("Delete", { 415, 77, 505, 97 }, &answers, deleteTag, false, nullptr);
        dialog->setCancelButton(dialog->addButton("Cancel", { 325, 77, 405, 97 }, &answers, cancelTag, false, nullptr));
        dialog->link(root);
    };
    struct Case {
        std::vector<const char*> keys;
        std::vector<int> reported;
        bool staysOpen;
    };
    const std::vector<Case> cases {
        { { "RETURN", "ENTER", " " }, {}, true },
        { { "ESCAPE" }, { cancelTag }, false },
        { { "TAB", "RETURN" }, { cancelTag }, false },
        { { "TAB", "TAB", "RETURN" }, { deleteTag }, false },
        { { "TAB", "TAB", " " }, { deleteTag }, false },
    };
    for (const Case& c : cases) {
        makeConfirmation();
        answers.tags.clear();
        std::string keys;
        for (const char* name : c.keys) {
            keys += std::string("[") + name + "]";
            // Each key comes while the panel behind has taken the keyboard back by itself.
            root->setFirstResponder(behind);
            send(key(name));
        }
        EXPECT_EQ(answers.tags, c.reported) << keys;
        if (c.staysOpen) {
            EXPECT_EQ(focused(), "dialog without a ring") << keys;
        }
        EXPECT_TRUE(behind->keys.empty()) << keys;
        dialog->unlink();
        dialog->release();
        dialog = nullptr;
    }
}

TEST_F(DialogKeys, StackedNoticesTakeTheKeysOneAtATimeTopFirst)
{
    // A confirmation under two notices: each Return closes the top notice, and only then does the
    // confirmation hear one.
    makeDialog(false);
    std::vector<FloatingMessageView*> notices;
    for (int i = 0; i < 2; ++i) {
        auto* notice = new FloatingMessageView(true, 26, 30);
        notice->setFrame({ 150.0f + 20 * i, 150.0f + 20 * i, 650.0f + 20 * i, 300.0f + 20 * i });
        notice->addCloseButton("Ok", { 384, 87, 454, 107 }, nullptr);
        notice->retain();
        notice->link(root);
        notices.push_back(notice);
    }
    for (int step = 1; step >= 0; --step) {
        // A click on the one below is no way round the top one.
        click(130, 130);
        send(key("RETURN"));
        EXPECT_FALSE(notices[size_t(step)]->linked()) << "notice " << step;
        if (step > 0) {
            EXPECT_TRUE(notices[0]->linked());
        }
        EXPECT_TRUE(answers.tags.empty()) << "notice " << step;
    }
    send(key("ESCAPE"));
    EXPECT_EQ(answers.tags, std::vector<int> { cancelTag });
    EXPECT_TRUE(behind->keys.empty());
    EXPECT_EQ(behind->presses, 0);
    for (FloatingMessageView* notice : notices)
        notice->release();
}

TEST_F(DialogKeys, EscapeFromAListInsideAPanelClosesThePanel)
{
    // A tool panel that waits for no answer, with a list that takes the keyboard; a text field
    // keeps Escape.
    for (bool textField : { false, true }) {
        auto* panel = new FloatingView(true, 26, 30, 0);
        panel->retain();
        panel->setFrame({ 100, 100, 600, 400 });
        View* inside = nullptr;
        if (textField) {
            inside = TextField::createTextField(panel->contentView, { 20, 30, 300, 50 }, GetDefaultFont(DefaultFontLarge),
                TextFieldSkinStandard, 0, nullptr);
        } else {
            inside = new PanelBehind;
            inside->setFrame({ 20, 30, 300, 200 });
            inside->link(panel->contentView);
        }
        panel->link(root);
        root->setFirstResponder(inside);
        ASSERT_EQ(root->firstResponder(), inside);
        send(key("ESCAPE"));
        EXPECT_EQ(panel->isVisible(), textField) << (textField ? "text field" : "list");
        if (!textField) {
            EXPECT_TRUE(static_cast<PanelBehind*>(inside)->keys.empty());
        }
        root->setFirstResponder(behind);
        panel->unlink();
        panel->release();
    }
    EXPECT_TRUE(behind->keys.empty());
}
