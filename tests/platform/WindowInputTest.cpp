/*
 * Drives a real window with hand-made SDL events and checks which view, key spy or text client
 * hears of them, and in what order. The fixture's helpers push mouse, key, text and composition
 * events; the window turns these into calls on the recording classes, which append short strings
 * to one shared log that tests compare with the expected sequence. Focus changes are logged too,
 * so tests clear the log after their preparations. Views belong to the tree once linked, while the
 * spy and the text clients are locals that a test detaches from the window before it returns.
 * Closing a window takes two steps, die and then the main thread's tick, and the tests about
 * closing check what happens during them.
 */
#include "render/GLTestSupport.h"

#include "SDLWindowEvents.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/TextInputClientProtocole.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowKeyEventSpy.h"
#include "platform/linux/WindowTicks.h"
#include "render/DefaultFont.h"
#include "ui/MenuBar.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

using Log = std::vector<std::string>;

// A view that logs every input call it gets as "name:call".
class RecordingView : public View {
public:
    // The log is kept by reference and must outlive the view. By default a view takes presses but
    // not the keyboard, so a click on it leaves the first responder as it was.
    RecordingView(const char* name, Rectangle frame, Log& log, bool takesMouse = true, bool takesKeys = false)
        : m_name(name)
        , m_log(log)
        , m_takesMouse(takesMouse)
        , m_takesKeys(takesKeys)
    {
        setFrame(frame);
    }

    // False makes the view transparent to presses: they go on to whatever lies behind it.
    bool handleMouseEvent(const Event&) override { return m_takesMouse; }
    bool canBecomeFirstResponder() override { return m_takesKeys; }
    void leftMouseDown(const Event& e) override { note("leftDown", e); }
    void leftMouseUp(const Event& e) override { note("leftUp", e); }
    void rightMouseDown(const Event& e) override { note("rightDown", e); }
    void rightMouseUp(const Event& e) override { note("rightUp", e); }
    void mouseDrag(const Event& e) override { note("drag", e); }
    void scrollWheel(const Event& e) override
    {
        // The deltas are cut to whole numbers, so a test should use wheel amounts that come out
        // whole.
        add("scroll " + std::to_string(int(e.deltaX)) + " " + std::to_string(int(e.deltaY)));
    }
    void keyDown(const Event& e) override
    {
        // The entry holds the key's name, the modifiers as a plain number and the x position, so
        // "keyDown A 17 0" is key A, modifiers 17, x 0.
        add("keyDown " + e.key.asCString() + " " + std::to_string(e.modifiers) + " " + std::to_string(int(e.x)));
    }
    void keyUp(const Event& e) override { add("keyUp " + e.key.asCString()); }
    void enterRollOver() override { add("enter"); }
    void exitRollOver() override { add("exit"); }
    void enterFirstResponder() override { add("focus"); }
    void exitFirstResponder() override { add("unfocus"); }

    // Copy of the latest button or drag event, for checks on positions and modifiers that the log
    // leaves out. Scrolling, keys and roll-over do not change it.
    Event last;

private:
    void note(const char* call, const Event& e)
    {
        last = e;
        add(call);
    }
    void add(const std::string& call) { m_log.push_back(m_name + ":" + call); }

    std::string m_name;
    Log& m_log;
    bool m_takesMouse;
    bool m_takesKeys;
};

class RecordingSpy : public WindowKeyEventSpy {
public:
    explicit RecordingSpy(Log& log)
        : m_log(log)
    {
    }
    // The "spy:" prefix sets these entries apart from those of a view, so one log shows that the
    // spy hears a key before the first responder does.
    void spyKeyEvent(const Event& e) override { m_log.push_back("spy:" + e.key.asCString()); }

private:
    Log& m_log;
};

// A text field's side of editing, reduced to what the input method does to it.
class RecordingClient : public TextInputClientProtocole {
public:
    explicit RecordingClient(Log& log)
        : m_log(log)
    {
    }
    // Client entries have no "name:" prefix, which tells text that reached the input client from
    // keys that reached a view.
    void insertText(String text) override { m_log.push_back("insert " + text.asCString()); }
    void setMarkedText(String text, int selStart, int selLength) override
    {
        // Marked text exists as long as the last composition was not empty; composing an empty
        // string ends it.
        m_marked = !text.isEmpty();
        m_log.push_back("marked " + std::to_string(text.length()) + " " + std::to_string(selStart) + " "
            + std::to_string(selLength));
    }
    void unmarkText() override { m_log.push_back("unmark"); }
    bool hasMarkedText() override { return m_marked; }
    // The queries describe an empty document with nothing selected, so results in the log depend
    // only on the events pushed and not on earlier text.
    String stringFromRange(int, int) override { return {}; }
    int stringLength() override { return 0; }
    void markedRange(int& start, int& end) override { start = end = 0; }
    void selectedRange(int& start, int& end) override { start = end = 0; }
    Rectangle firstRectForCharacterRange(int, int) override { return { 10, 10, 20, 30 }; }
    void deleteBackward() override { m_log.push_back("deleteBackward"); }
    void deleteForward() override { m_log.push_back("deleteForward"); }
    void moveLeft() override { m_log.push_back("moveLeft"); }
    // Commands with an empty body leave no trace in the log. A test that wants to check one of
    // them has to make it log first.
    void moveRight() override { }
    void moveUp() override { }
    void moveDown() override { }
    void moveRightAndModifySelection() override { }
    void moveLeftAndModifySelection() override { m_log.push_back("moveLeftAndModifySelection"); }
    void moveToBeginningOfLine() override { m_log.push_back("moveToBeginningOfLine"); }
    void moveToBeginningOfDocument() override { }
    void moveToEndOfLine() override { }
    void moveToEndOfDocument() override { }
    void moveUpAndModifySelection() override { }
    void moveDownAndModifySelection() override { }
    void insertNewLine() override { m_log.push_back("insertNewLine"); }
    void insertTab() override { m_log.push_back("insertTab"); }
    void insertBacktab() override { m_log.push_back("insertBacktab"); }

private:
    Log& m_log;
    bool m_marked { false };
};

// The test framework builds a new fixture for each test, so each has its own window, root view and
// empty log. The root is borrowed from the window and must not be used once the window is closed.
class WindowInputTest : public ::testing::Test, protected test::SDLWindowEvents {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        window = new Window;
        window->init({ 100, 100, 500, 400 }, "input", WindowTypeNormal, true, 0, 0);
        ASSERT_NE(window->nativeWindow(), nullptr);
        root = window->rootView();
        // Frames are left, top, right, bottom: the window's { 100, 100, 500, 400 } is 400 by 300,
        // the same size as the root. Event points in the tests can therefore be read as root
        // coordinates.
        root->setFrame({ 0, 0, 400, 300 });
        // SDL keeps the modifier state for the whole process, so a modifier set by one test would
        // otherwise still be held in the next one.
        SDL_SetModState(KMOD_NONE);
        // Opening a window queues events of its own; they are handled here so that they do not mix
        // with those of the test.
        drain();
    }

    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        // Null after closeWindow, when the window and its root no longer exist and must not be
        // touched again.
        if (window) {
            // The recording views log into this fixture, which ends before the object pool's
            // thread deletes the window's tree: they leave it here, and whatever they are told
            // on leaving (the focus ending) is logged while the log still lives.
            root->deleteAllSubViews();
            window->die();
            Window::mainThreadPeriodical();
        }
    }

    // As the program closes a window: marked dead, then deleted by the main thread's tick.
    void closeWindow()
    {
        window->die();
        Window::mainThreadPeriodical();
        // Tells TearDown that there is nothing left to close. The root pointer is not reset, so a
        // test must not use it after this call.
        window = nullptr;
    }

    // The returned pointer is borrowed from the tree. A test that reads a view after closing the
    // window has to retain it first.
    RecordingView* add(View* parent, RecordingView* view)
    {
        // The new view's floating reference passes to its superview.
        view->link(parent);
        return view;
    }

    // The modifiers travel inside the key event. Mouse events carry none, which is why the click
    // tests set them through SDL_SetModState instead.
    void key(bool down, SDL_Keycode code, Uint16 mod)
    {
        // Zeroed first, so the fields not set here, such as the repeat count and the scancode, are
        // 0.
        SDL_Event e {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowID();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        push(e);
    }

    // Text is an event apart from the key press, as SDL delivers it, and one event may carry
    // several characters. The event's buffer has a fixed size, so longer text would be cut.
    void text(const char* utf8)
    {
        SDL_Event e {};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowID();
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        push(e);
    }

    // The start and length of the selection count code points here, not bytes; the window has to
    // convert them for the client.
    void composing(const char* utf8, int start, int length)
    {
        SDL_Event e {};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = windowID();
        SDL_strlcpy(e.edit.text, utf8, sizeof(e.edit.text));
        e.edit.start = start;
        e.edit.length = length;
        push(e);
    }

    RootView* root { nullptr };
    Log log;
};

TEST_F(WindowInputTest, PressGoesToTheDeepestFrontMostViewThatWantsIt)
{
    RecordingView* back = add(root, new RecordingView("back", { 0, 0, 200, 200 }, log));
    RecordingView* inner = add(back, new RecordingView("inner", { 50, 50, 150, 150 }, log));
    // In front of inner, but a plain view: presses fall through it.
    add(root, new RecordingView("glass", { 40, 40, 160, 160 }, log, false));
    RecordingView* right = add(root, new RecordingView("right", { 200, 0, 300, 200 }, log));

    button(true, SDL_BUTTON_LEFT, 60, 70);
    button(false, SDL_BUTTON_LEFT, 250, 70);
    EXPECT_EQ(log, (Log { "inner:leftDown", "inner:leftUp" })) << "the release goes to the view that took the press";
    // The release lies outside inner, yet its position is still relative to inner's corner at (50,
    // 50): 250 - 50 = 200 and 70 - 50 = 20, although the view is only 100 wide.
    EXPECT_DOUBLE_EQ(inner->last.localX, 200.0);
    EXPECT_DOUBLE_EQ(inner->last.localY, 20.0);

    log.clear();
    // The right edge of back belongs to the view on its right.
    button(true, SDL_BUTTON_LEFT, 200, 10);
    button(false, SDL_BUTTON_LEFT, 200, 10);
    EXPECT_EQ(log, (Log { "right:leftDown", "right:leftUp" }));
    // A frame includes its left edge but not its right one: x = 200 is past the end of back and is
    // the first column of the view named right, so the local x is 0.
    EXPECT_DOUBLE_EQ(right->last.localX, 0.0);

    log.clear();
    inner->setVisible(false);
    button(true, SDL_BUTTON_LEFT, 60, 70);
    button(false, SDL_BUTTON_LEFT, 60, 70);
    EXPECT_EQ(log, (Log { "back:leftDown", "back:leftUp" })) << "a hidden view lets the press through";
}

TEST_F(WindowInputTest, SuperClickIsARightClickWhoseDragReachesNoViewAndCtrlClickStaysLeft)
{
    RecordingView* view = add(root, new RecordingView("v", { 0, 0, 200, 200 }, log));
    SDL_SetModState(KMOD_LGUI);
    button(true, SDL_BUTTON_LEFT, 10, 10);
    motion(20, 20, SDL_BUTTON_LMASK);
    button(false, SDL_BUTTON_LEFT, 20, 20);
    // There is no "v:drag" between the two: the motion at (20, 20) is dropped because the press
    // counted as a right click.
    EXPECT_EQ(log, (Log { "v:rightDown", "v:rightUp" }));
    EXPECT_EQ(view->last.modifiers, ControlModifier);

    log.clear();
    SDL_SetModState(KMOD_LCTRL);
    button(true, SDL_BUTTON_LEFT, 10, 10);
    motion(20, 25, SDL_BUTTON_LMASK);
    button(false, SDL_BUTTON_LEFT, 20, 25);
    EXPECT_EQ(log, (Log { "v:leftDown", "v:drag", "v:leftUp" }));
    // The modifiers are exchanged on the way in: Super arrives as ControlModifier above, and Ctrl
    // arrives here as CommandModifiers.
    EXPECT_EQ(view->last.modifiers, CommandModifiers);
}

TEST_F(WindowInputTest, TheViewThatTookThePressHoldsTheMouseButNotTheWheel)
{
    add(root, new RecordingView("a", { 0, 0, 100, 100 }, log));
    add(root, new RecordingView("b", { 100, 0, 200, 100 }, log));
    button(true, SDL_BUTTON_LEFT, 10, 10);
    button(true, SDL_BUTTON_RIGHT, 150, 10);
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = windowID();
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.preciseX = 1.0f;
    // The wheel event carries its own pointer position, which puts it over b while a still holds
    // the mouse.
    wheel.wheel.mouseX = 150;
    wheel.wheel.mouseY = 10;
    push(wheel);
    // The right button is still down after this release, so the capture goes on and the next
    // release also belongs to a, though the pointer is over b.
    button(false, SDL_BUTTON_LEFT, 150, 10);
    button(false, SDL_BUTTON_RIGHT, 150, 10);
    // Both buttons are up: the capture has ended.
    button(true, SDL_BUTTON_RIGHT, 150, 10);
    button(false, SDL_BUTTON_RIGHT, 150, 10);
    // The wheel amounts are multiplied by 4 and the horizontal one changes sign: 1.0 across
    // becomes -4 and 1.5 down the other axis becomes 6.
    EXPECT_EQ(log, (Log { "a:leftDown", "a:rightDown", "b:scroll -4 6", "a:leftUp", "a:rightUp", "b:rightDown",
                       "b:rightUp" }));
}

TEST_F(WindowInputTest, ALostReleaseIsMadeGoodAtTheNextPress)
{
    add(root, new RecordingView("v", { 0, 0, 100, 100 }, log));
    button(true, SDL_BUTTON_LEFT, 10, 10);
    // A second press without a release in between: the view first gets the missing leftUp and then
    // the new leftDown, so its presses and releases stay paired.
    button(true, SDL_BUTTON_LEFT, 10, 10);
    button(false, SDL_BUTTON_LEFT, 10, 10);
    EXPECT_EQ(log, (Log { "v:leftDown", "v:leftUp", "v:leftDown", "v:leftUp" }));
}

TEST_F(WindowInputTest, AClickGivesTheKeyboardOnlyToAViewThatTakesIt)
{
    RecordingView* field = add(root, new RecordingView("field", { 0, 0, 100, 100 }, log, true, true));
    add(root, new RecordingView("button", { 100, 0, 200, 100 }, log));
    button(true, SDL_BUTTON_LEFT, 10, 10);
    button(false, SDL_BUTTON_LEFT, 10, 10);
    EXPECT_EQ(root->firstResponder(), field);
    EXPECT_TRUE(field->isFirstResponder());
    button(true, SDL_BUTTON_LEFT, 150, 10);
    button(false, SDL_BUTTON_LEFT, 150, 10);
    EXPECT_EQ(root->firstResponder(), field);
    // The focus moves before the press is delivered, so a view is already first responder when its
    // leftDown runs. The click on button causes no "field:unfocus".
    EXPECT_EQ(log, (Log { "field:focus", "field:leftDown", "field:leftUp", "button:leftDown", "button:leftUp" }));

    log.clear();
    // The field is first responder already, so this call logs nothing; the single "unfocus" below
    // comes from the null that follows.
    root->setFirstResponder(field);
    root->setFirstResponder(nullptr);
    EXPECT_EQ(log, (Log { "field:unfocus" }));
    EXPECT_FALSE(field->isFirstResponder());
}

// SDL's text input, and the input method with it, runs only while a text field of the focused
// window edits.
TEST_F(WindowInputTest, TextInputRunsOnlyWhileATextFieldHasTheFocus)
{
    TextField::createTextField(root, { 0, 0, 100, 20 }, GetDefaultFont(DefaultFontSmall),
        TextFieldSkinStandard, 1, nullptr);
    add(root, new RecordingView("button", { 100, 0, 200, 100 }, log));
    add(root, new RecordingView("list", { 200, 0, 300, 100 }, log, true, true));
    // At y = 10 the click hits one of three neighbours by its x alone: 50 the text field, 150 the
    // button, 250 the list.
    auto click = [this](int x) {
        button(true, SDL_BUTTON_LEFT, x, 10);
        button(false, SDL_BUTTON_LEFT, x, 10);
    };
    auto focusEvent = [this](Uint8 change) {
        SDL_Event e {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowID();
        e.window.event = change;
        push(e);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool runs;
    };
    // The steps run in this order in one window, and each starts from the state the previous one
    // left. Moving or removing one changes what the later ones test: the last focus gain expects
    // no text input only because the step before it took the keyboard from the field.
    const Step steps[] = {
        { "a new window", [] {}, false },
        { "a click into the field", [&] { click(50); }, true },
        { "a click on a button leaves the keyboard with the field", [&] { click(150); }, true },
        { "a click on a view that takes the keyboard", [&] { click(250); }, false },
        { "back into the field", [&] { click(50); }, true },
        { "the window loses the focus", [&] { focusEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, false },
        { "the window gets it back", [&] { focusEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, true },
        { "the field lets go of the keyboard", [&] { root->setFirstResponder(nullptr); }, false },
        { "the window gets the focus without a field editing", [&] { focusEvent(SDL_WINDOWEVENT_FOCUS_GAINED); },
            false },
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(SDL_IsTextInputActive() == SDL_TRUE, step.runs) << step.what;
    }
}

// Closing a window ends its focus on the closing thread while the window stands, not later on
// the thread that deletes the view tree.
TEST_F(WindowInputTest, ClosingTheWindowEndsTheFocusWhileTheWindowStands)
{
    // Records, at the moment the focus ends, which thread made the call and whether the view could
    // still reach its window through the root.
    class FocusWitness : public RecordingView {
    public:
        using RecordingView::RecordingView;
        void exitFirstResponder() override
        {
            RecordingView::exitFirstResponder();
            thread = std::this_thread::get_id();
            RootView* root = rootView();
            hadWindow = root && root->window();
        }
        std::thread::id thread;
        bool hadWindow { false };
    };
    auto* witness = new FocusWitness("witness", { 0, 0, 100, 100 }, log, true, true);
    add(root, witness);
    // Keeps the witness alive after its tree is deleted, since its fields are read after the
    // close; the release at the end gives this reference back.
    witness->retain();
    root->setFirstResponder(witness);
    log.clear();
    closeWindow();
    EXPECT_EQ(log, (Log { "witness:unfocus" }));
    EXPECT_EQ(witness->thread, std::this_thread::get_id());
    EXPECT_TRUE(witness->hadWindow);
    witness->release();
}

TEST_F(WindowInputTest, ClosingTheWindowEndsTheTextInputOfItsEditingField)
{
    TextField* field = TextField::createTextField(root, { 0, 0, 100, 20 }, GetDefaultFont(DefaultFontSmall),
        TextFieldSkinStandard, 1, nullptr);
    field->editFlags = TextFieldSendOnExit;
    // The reference lets the test read the field's focused flag after the window and its tree are
    // gone.
    field->retain();
    button(true, SDL_BUTTON_LEFT, 50, 10);
    button(false, SDL_BUTTON_LEFT, 50, 10);
    ASSERT_TRUE(SDL_IsTextInputActive());
    closeWindow();
    EXPECT_FALSE(field->focused);
    EXPECT_FALSE(SDL_IsTextInputActive());
    field->release();
}

TEST_F(WindowInputTest, RollOverFollowsTheFrontMostViewUnderThePointer)
{
    RecordingView* outer = add(root, new RecordingView("outer", { 0, 0, 200, 200 }, log));
    add(outer, new RecordingView("inner", { 50, 50, 100, 100 }, log));
    // Only outer subscribes. inner gets no calls of its own, but being in front it still ends
    // outer's roll-over when the pointer reaches (60, 60).
    outer->setNeedsRollOver(true);
    motion(10, 10, 0);
    motion(20, 20, 0);
    motion(60, 60, 0);
    motion(10, 10, 0);
    // Outside every view but the root: the root is under the pointer and is no subscriber.
    motion(350, 250, 0);
    // A right-button drag is movement.
    motion(10, 10, SDL_BUTTON_RMASK);
    // Of the six motions the second logs nothing, because the pointer stays within outer. The
    // others alternate between entering and leaving, and the last enters although the right button
    // is down.
    EXPECT_EQ(log, (Log { "outer:enter", "outer:exit", "outer:enter", "outer:exit", "outer:enter" }));
    EXPECT_EQ(root->mouseX(), 10);
}

TEST_F(WindowInputTest, KeysReachTheSpiesThenTheFirstResponderOneKeyDownPerCharacter)
{
    RecordingView* field = add(root, new RecordingView("f", { 0, 0, 100, 100 }, log, true, true));
    RecordingSpy spy(log);
    window->subscribeKeyEventSpy(&spy);
    // Subscribing the same spy twice is intended: the expected logs hold one "spy:" entry for each
    // key, so the second call must not double them.
    window->subscribeKeyEventSpy(&spy);
    // No text field edits in this test, so it switches SDL's text input on itself.
    SDL_StartTextInput();

    key(true, SDLK_F12, KMOD_NONE);
    EXPECT_EQ(log, (Log { "spy:F12" })) << "without a first responder only the spies see keys";

    log.clear();
    root->setFirstResponder(field);
    log.clear();
    // A character key waits for its text, which has Shift and the layout applied.
    key(true, SDLK_a, KMOD_LSHIFT);
    text("Ab");
    key(true, SDLK_a, KMOD_LCTRL | KMOD_LSHIFT);
    key(false, SDLK_a, KMOD_LCTRL | KMOD_LSHIFT);
    text("stray");
    // One press followed by the text "Ab" gives two keyDowns, A and b, both with the modifiers of
    // that press. With Ctrl held the key does not wait for text and is sent at once, so the
    // "stray" text that follows finds no waiting press and is dropped.
    EXPECT_EQ(log, (Log { "spy:A", "f:keyDown A 17 0", "spy:b", "f:keyDown b 17 0", "spy:A", "f:keyDown A 115 0",
                       "spy:A", "f:keyUp A" }));
    // The spy is a local of this test and the window outlives it until TearDown, so it has to be
    // unsubscribed before the test returns.
    window->unsubscribeKeyEventSpy(&spy);
}

TEST_F(WindowInputTest, WhileAFieldEditsKeysBecomeTextAndCommandsInUTF16Units)
{
    RecordingView* field = add(root, new RecordingView("f", { 0, 0, 100, 100 }, log, true, true));
    root->setFirstResponder(field);
    RecordingClient client(log);
    window->startTextEdit(&client);
    log.clear();

    // The clef is one code point and two UTF-16 units.
    composing("\xF0\x9D\x84\x9E" "a", 1, 1);
    // An empty composition takes the marked text away; the client sees it as "marked 0 0 0".
    composing("", 0, 0);
    // The key press itself logs nothing while the client edits; the character comes from the text
    // event after it.
    key(true, SDLK_a, KMOD_NONE);
    text("\xC3\xA9");
    key(true, SDLK_BACKSPACE, KMOD_NONE);
    key(true, SDLK_LEFT, KMOD_LSHIFT);
    key(true, SDLK_LEFT, KMOD_LCTRL);
    key(true, SDLK_RETURN, KMOD_NONE);
    key(true, SDLK_TAB, KMOD_NONE);
    key(true, SDLK_TAB, KMOD_LSHIFT);
    key(true, SDLK_ESCAPE, KMOD_NONE);
    key(false, SDLK_ESCAPE, KMOD_NONE);
    // The clef and the "a" make 2 + 1 = 3 units, and a selection that starts after 1 code point
    // starts after 2 units, hence "marked 3 2 1". Escape leaves no entry, neither as a command nor
    // as a key of the view.
    EXPECT_EQ(log, (Log { "marked 3 2 1", "marked 0 0 0", "insert \xC3\xA9", "deleteBackward",
                       "moveLeftAndModifySelection", "moveToBeginningOfLine", "insertNewLine", "insertTab",
                       "insertBacktab" }));

    // Ends the edit before the client goes out of scope. With no client the same Escape key
    // reaches the first responder again as a plain keyDown.
    window->endTextEdit();
    log.clear();
    key(true, SDLK_ESCAPE, KMOD_NONE);
    EXPECT_EQ(log, (Log { "f:keyDown ESCAPE 0 0" }));
}

// F10, or the left Alt key pressed and let go alone, opens the window's menu bar, also while a
// text field edits; Escape and F10 close it; the keys of an open menu reach nobody else.
TEST_F(WindowInputTest, F10AndAltAloneOpenTheMenuBarAlsoWhileAFieldEdits)
{
    auto* bar = new MenuBar;
    bar->setFrame({ 0, 0, 400, float(MenuBar::defaultHeight()) });
    bar->link(root);
    std::vector<Menu> menus { { "File", { MenuItem(-500, "New", false, 0, 0, orvel_LanguageAny) } },
        { "Edit", { MenuItem(-100, "Copy", false, 0, 0, orvel_LanguageAny) } } };
    bar->build(menus);
    PullDownMenu* file = nullptr;
    {
        // The menu list is read under its lock, and the inner scope gives the lock back before any
        // key is pushed. The menu still belongs to the bar.
        ReadLockHold hold(bar->menusLock());
        file = bar->menusNoLock().front();
    }
    RecordingView* field = add(root, new RecordingView("f", { 0, 40, 100, 100 }, log, true, true));
    root->setFirstResponder(field);
    RecordingClient client(log);
    window->startTextEdit(&client);
    log.clear();

    key(true, SDLK_LALT, KMOD_LALT);
    key(false, SDLK_LALT, KMOD_NONE);
    // The menu opens when Alt is let go, not when it is pressed, since only then is it certain
    // that no other key came in between. The first menu of the bar is the one that opens.
    EXPECT_TRUE(file->isDown());
    key(true, SDLK_DOWN, KMOD_NONE);
    key(true, SDLK_ESCAPE, KMOD_NONE);
    EXPECT_FALSE(file->isDown());

    // Alt with another key is no opening, nor Alt let go after the window lost the keyboard.
    key(true, SDLK_LALT, KMOD_LALT);
    // A key pressed while Alt is down makes it a combination, so letting go of Alt afterwards
    // opens nothing.
    key(true, SDLK_F5, KMOD_LALT);
    key(false, SDLK_F5, KMOD_LALT);
    key(false, SDLK_LALT, KMOD_NONE);
    EXPECT_FALSE(file->isDown());
    key(true, SDLK_LALT, KMOD_LALT);
    SDL_Event lost {};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = windowID();
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Losing the focus forgets the pending Alt press; otherwise the release that follows would
    // open the menu.
    push(lost);
    key(false, SDLK_LALT, KMOD_NONE);
    EXPECT_FALSE(file->isDown());

    key(true, SDLK_F10, KMOD_NONE);
    EXPECT_TRUE(file->isDown());
    key(true, SDLK_F10, KMOD_NONE);
    EXPECT_FALSE(file->isDown());
    // The log is shared by the view and the text client, so an empty one shows that neither of
    // them got a key, including the Down and Escape that the open menu used.
    EXPECT_EQ(log, Log {}) << "the field saw none of these keys";
    window->endTextEdit();
}

} // namespace
