// A dialog waiting for an answer holds its window's keys: Tab moves its focus, Return, Space and
// Escape answer, nothing behind it hears a key or a command, and the keyboard goes back when it
// closes.

#include "ui/ControlMessageLog.h"

#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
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
    void keyDown(const Event& event) override { keys.push_back(event.key.asCString()); }
    void handleMenuMessage(int id) override { commands.push_back(id); }
    void updateMenuItem(MenuItem* item) override { item->enabled = true; }
    std::vector<std::string> keys;
    std::vector<int> commands;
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

Event key(const char* name, int modifiers = 0)
{
    Event event;
    event.type = KeyDown;
    event.key = name;
    event.modifiers = modifiers;
    return event;
}

Event pressAt(float x, float y)
{
    Event event;
    event.type = LeftMouseDown;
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

TEST_F(DialogKeys, ADialogWithoutAnAnswerButtonHoldsNoKeys)
{
    // A progress window with its Abort button; a notice with its OK, which takes the keyboard
    // when shown, so that Return or Escape dismisses it, but lets a click behind take it.
    for (bool notice : { false, true }) {
        auto* shown = new FloatingMessageView(notice, 20, 36);
        shown->setFrame({ 100, 100, 600, 400 });
        if (notice)
            shown->addCloseButton("OK", { 300, 100, 380, 120 }, nullptr);
        else
            shown->addButton("Abort", { 300, 100, 380, 120 }, &answers, okTag, false, nullptr);
        shown->retain();
        shown->link(root);
        EXPECT_EQ(root->firstResponder() == shown, notice);
        Event press = pressAt(50, 50);
        root->deliverPress(press);
        root->letMouseGo();
        EXPECT_EQ(root->firstResponder(), behind) << notice;
        send(key("a"));
        EXPECT_EQ(behind->keys, std::vector<std::string> { "a" }) << notice;
        behind->keys.clear();
        if (notice) {
            root->setFirstResponder(shown);
            send(key("RETURN"));
            EXPECT_FALSE(shown->linked()) << "Return presses the OK";
        }
        shown->unlink();
        shown->release();
    }
}
