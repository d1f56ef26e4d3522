/*
 * Drives a menu bar by mouse, by keyboard and through SDL events, and checks which menus are open
 * and which commands arrive. The fixture links a bar and a CommandView to a root view and makes
 * the CommandView first responder. Opening a menu asks that responder to validate the items, and a
 * chosen command comes back to it through the bar and lands in a log. Building the bar again
 * replaces its titles, so pointers from menu() hold only until the next build.
 */
#include "platform/HostTestApplication.h"
#include "ui/MouseEvents.h"

#include "core/MenuMessage.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/MenuBar.h"
#include "ui/PullDownMenu.h"
#include "ui/PullDownView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace orvel;

namespace {

using Log = std::vector<std::string>;

// The first responder of the window: it enables the commands it is given, marks -502, and
// logs the commands that reach it.
class CommandView : public View {
public:
    CommandView(Log& log, std::vector<int> enabled)
        : m_enabled(std::move(enabled))
        , m_log(log)
    {
    }
    bool canBecomeFirstResponder() override { return true; }
    void updateMenuItem(MenuItem* item) override
    {
        // An item is enabled only if its id is in the list at the moment of asking, so a test must
        // change the list before it opens the menu.
        item->enabled = std::find(m_enabled.begin(), m_enabled.end(), item->menuID) != m_enabled.end();
        item->checked = item->menuID == -502;
        if (item->menuID == -502)
            item->titles[0] = "Recent (3)";
    }
    void handleMenuMessage(int id) override { m_log.push_back("command " + std::to_string(id)); }
    void keyDown(const Event& e) override { m_log.push_back("key " + e.key.asCString()); }

    // The commands it enables; a test changes them as it goes.
    std::vector<int> m_enabled;

private:
    // Held by reference, so the log has to outlive the view. In the fixture the view is deleted in
    // TearDown, while the log is still a live member.
    Log& m_log;
};

MenuItem item(int id, const char* title, unsigned short key = 0)
{
    return MenuItem(id, title, false, key, 0, orvel_LanguageAny);
}

std::vector<Menu> fileAndEdit()
{
    // -501 stands in both menus on purpose: the lookup of a choice by its command depends on which
    // menu comes first.
    return { { "File", { item(-500, "New", 'n'), item(-501, "Open", 'o'), item(-502, "Recent") } },
        { "Edit", { item(-100, "Copy", 'c'), item(-501, "Open again") } } };
}

constexpr auto mouse = &test::mouseEvent;

// A window-sized root with a bar along its top and a responder below it.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 600, 400 });
        bar = new MenuBar;
        bar->setFrame({ 0, 0, 600, float(MenuBar::defaultHeight()) });
        bar->link(root);
        // -100 is left out, so Copy becomes disabled once the Edit menu has been validated.
        responder = new CommandView(log, { -500, -501, -502 });
        responder->setFrame({ 0, 40, 600, 400 });
        responder->link(root);
        root->setFirstResponder(responder);
        menus = fileAndEdit();
        bar->build(menus);
    }
    void TearDown() override
    {
        // The responder is one of the subviews, so the root must let go of it before they are
        // deleted. The root's own reference goes last.
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
    }

    PullDownMenu* menu(size_t index)
    {
        // The lock covers only the lookup; the pointer is used after it is released. An index past
        // the last title throws from at().
        ReadLockHold hold(bar->menusLock());
        return bar->menusNoLock().at(index);
    }

    // A quick click on a title: the menu opens and stays open.
    void clickTitle(PullDownMenu* title)
    {
        Rectangle r = title->absRect();
        title->leftMouseDown(mouse(LeftMouseDown, r.left + 5, r.top + 5, 5, 5));
        // An opening time far ahead of any clock makes the release count as quick, however slowly
        // the test runs. Half the maximum leaves room for adding a delay to it.
        title->openTime = std::numeric_limits<double>::max() / 2;
        title->leftMouseUp(mouse(LeftMouseUp, r.left + 5, r.top + 5, 5, 5));
    }

    bool rootEvent(int type, double x, double y)
    {
        // The root starts at (0, 0), so window and local coordinates are the same point.
        Event event = mouse(type, x, y, x, y);
        return root->notifyRootMouseEvent(event);
    }

    std::pair<double, double> rowCentre(PullDownMenu* open, int row)
    {
        Rectangle list = open->pullDownView()->absRect();
        int rowHeight = open->font->height() + 1;
        // The rows begin 8 pixels below the top of the list and are one pixel higher than the
        // font. With a font 14 high, the centre of row 1 is 8 + 15 + 7.5 = 30.5 pixels down.
        return { list.left + 10, list.top + 8 + rowHeight * row + rowHeight / 2.0 };
    }

    RootView* root { nullptr };
    MenuBar* bar { nullptr };
    CommandView* responder { nullptr };
    std::vector<Menu> menus;
    Log log;
};

} // namespace

TEST_F(MenuBarTest, TitlesSitSideBySideFromThirtyPixels)
{
    Font* font = GetDefaultFont(DefaultFontLarge);
    EXPECT_EQ(MenuBar::defaultHeight(), font->height() + 4);
    // The first title starts at 30 and is 20 pixels wider than its text; the second starts exactly
    // where the first ends. The titles lie 5 pixels down and are as high as the bar's default
    // height.
    float fileRight = float(30 + font->stringWidth("File") + 20);
    EXPECT_EQ(menu(0)->frame(), (Rectangle { 30, 5, fileRight, float(font->height() + 9) }));
    EXPECT_EQ(menu(1)->frame().left, fileRight);
    EXPECT_EQ(menu(1)->frame().right, fileRight + float(font->stringWidth("Edit") + 20));
    for (size_t i = 0; i < 2; ++i) {
        PullDownMenu* title = menu(i);
        EXPECT_EQ(title->superView(), bar);
        EXPECT_EQ(title->menuBar(), bar);
        EXPECT_EQ(title->menuKind, PullDownMenuKindMenuBarTitle);
        EXPECT_EQ(title->font, font);
        EXPECT_EQ(title->messageHandler, static_cast<MessageHandler*>(bar));
        EXPECT_FALSE(title->localizedCaption());
    }
    EXPECT_EQ(menu(0)->caption(), "File");
    EXPECT_EQ(menu(1)->numberOfItems(), 2);

    // A later build replaces every title.
    PullDownMenu* oldFile = menu(0);
    // The extra reference keeps the old title alive through the build, so that its missing
    // superview can be checked afterwards.
    oldFile->retain();
    std::vector<Menu> one { { "View", { item(-700, "Zoom") } } };
    bar->build(one);
    EXPECT_EQ(oldFile->superView(), nullptr);
    oldFile->release();
    ASSERT_EQ(bar->menusNoLock().size(), 1u);
    EXPECT_EQ(menu(0)->caption(), "View");
    EXPECT_EQ(bar->subViews().size(), 1u);
}

TEST_F(MenuBarTest, OpeningAMenuAsksTheResponderChainForItsItems)
{
    // Only Open may be enabled, while Recent still gets its check mark and new title, as the
    // responder marks -502 whatever its list holds.
    responder->m_enabled = { -501 };
    clickTitle(menu(0));
    ASSERT_TRUE(menu(0)->isDown());
    EXPECT_EQ(menu(0)->pullDownView()->superView(), root);
    std::vector<MenuItem> shown = menu(0)->items();
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_TRUE(shown[1].enabled);
    EXPECT_FALSE(shown[1].checked);
    EXPECT_TRUE(shown[2].checked);
    EXPECT_EQ(shown[2].titles[0].asCString(), "Recent (3)");
    EXPECT_EQ(shown[0].titles[0].asCString(), "New");
    // The other menu is asked when it opens, not before.
    EXPECT_TRUE(menu(1)->items()[0].enabled);
}

TEST_F(MenuBarTest, AChosenItemReachesTheFirstResponder)
{
    clickTitle(menu(0));
    auto [x, y] = rowCentre(menu(0), 1);
    // The press alone chooses the item and closes the menu; no release is sent.
    EXPECT_TRUE(rootEvent(LeftMouseDown, x, y));
    EXPECT_FALSE(menu(0)->isDown());
    EXPECT_EQ(log, (Log { "command -501" }));

    // Disabled by the responder: the menu closes and nothing is sent.
    log.clear();
    responder->m_enabled = {};
    clickTitle(menu(0));
    std::tie(x, y) = rowCentre(menu(0), 0);
    EXPECT_TRUE(rootEvent(LeftMouseDown, x, y));
    EXPECT_FALSE(menu(0)->isDown());
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuBarTest, MovingAlongTheBarOpensTheTitleUnderThePointer)
{
    clickTitle(menu(0));
    Rectangle edit = menu(1)->absRect();
    // Over the list, and over the bar between titles, nothing changes.
    auto [x, y] = rowCentre(menu(0), 0);
    // False means that the root did not consume the move. The moves that do switch menus below
    // return false as well.
    EXPECT_FALSE(rootEvent(MouseMoved, x, y));
    EXPECT_FALSE(rootEvent(MouseMoved, 500, 8));
    EXPECT_TRUE(menu(0)->isDown());
    EXPECT_FALSE(menu(1)->isDown());

    // The top-left corner already counts as inside the title. The drag further down uses the last
    // pixel inside the opposite corner.
    EXPECT_FALSE(rootEvent(MouseMoved, edit.left, edit.top));
    EXPECT_FALSE(menu(0)->isDown());
    EXPECT_TRUE(menu(1)->isDown());
    EXPECT_EQ(menu(0)->pullDownView()->superView(), nullptr);
    EXPECT_EQ(menu(1)->pullDownView()->superView(), root);
    // Opened by the move, the menu was validated as well.
    EXPECT_FALSE(menu(1)->items()[0].enabled);

    // A drag moves back the same way; the menu under it chooses.
    Rectangle file = menu(0)->absRect();
    EXPECT_FALSE(rootEvent(MouseDrag, file.right - 1, file.bottom - 1));
    ASSERT_TRUE(menu(0)->isDown());
    EXPECT_FALSE(menu(1)->isDown());
    std::tie(x, y) = rowCentre(menu(0), 0);
    EXPECT_TRUE(rootEvent(LeftMouseDown, x, y));
    EXPECT_EQ(log, (Log { "command -500" }));
}

TEST_F(MenuBarTest, AChoiceIsFoundAgainByItsCommandInTheFirstMenuHoldingIt)
{
    // Open and close both menus: -501 is validated disabled in File, enabled in Edit.
    responder->m_enabled = { -100 };
    clickTitle(menu(0));
    menu(0)->setDown(false);
    responder->m_enabled = { -501 };
    clickTitle(menu(1));
    menu(1)->setDown(false);

    MenuMessage choice;
    choice.identifier = -501;
    // The lookup stops at File, whose copy of -501 is disabled, and does not go on to the enabled
    // one in Edit.
    bar->handle(&choice);
    EXPECT_TRUE(log.empty()) << "the first menu's item decides";

    // Opening File again validates it against the present list, which holds -501, so the same
    // choice now goes through.
    clickTitle(menu(0));
    menu(0)->setDown(false);
    bar->handle(&choice);
    EXPECT_EQ(log, (Log { "command -501" })) << "sent once, though two menus hold it";

    // Commands that no menu holds, and other messages, are dropped.
    log.clear();
    choice.identifier = -999;
    bar->handle(&choice);
    Message other(-2, nullptr);
    bar->handle(&other);
    bar->handle(nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(MenuBarOutsideAWindow, ValidatesNothingAndSendsNothing)
{
    auto* bar = new MenuBar;
    bar->retain();
    std::vector<Menu> menus = fileAndEdit();
    bar->build(menus);
    MenuItem disabled = item(-500, "New");
    // Disabled but checked is a mixed state that a validation clearing both flags, or setting
    // both, would disturb. With no root above the bar, both flags must stay as they were.
    disabled.enabled = false;
    disabled.checked = true;
    bar->validateItem(disabled);
    EXPECT_FALSE(disabled.enabled);
    EXPECT_TRUE(disabled.checked);
    MenuMessage choice;
    choice.identifier = -500;
    bar->handle(&choice);
    bar->sendMenuMessage(disabled);
    bar->release();
}

// Through the host: the bar in a real window and the same menus installed for the key
// equivalents, driven by SDL events.
TEST(MenuBarInAWindow, KeyEquivalentsAndClicksSendTheSameCommands)
{
    inChildProcess([] {
        Log log;
        HostEnvironment environment;
        HostScript script;
        Window* window = nullptr;
        MenuBar* bar = nullptr;
        // Asked for at each push, since the window is made only in onLaunch, after this lambda is
        // defined.
        auto windowID = [&] { return SDL_GetWindowID(window->nativeWindow()->sdlWindow()); };
        auto pushKey = [&](SDL_Keycode key, Uint16 mod) {
            SDL_Event e {};
            e.type = SDL_KEYDOWN;
            e.key.windowID = windowID();
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = key;
            e.key.keysym.mod = mod;
            SDL_PushEvent(&e);
        };
        auto pushClick = [&](int x, int y) {
            for (bool down : { true, false }) {
                SDL_Event e {};
                e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = windowID();
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = x;
                e.button.y = y;
                SDL_PushEvent(&e);
            }
        };
        PullDownMenu* file = nullptr;
        script.onLaunch = [&](AbstractApplication&) {
            std::vector<Menu> menus = fileAndEdit();
            ApplicationService::getApplicationService()->installTopMenuBar("Quillframe", "", "", "", "", "", "", "",
                menus);
            window = new Window;
            window->init({ 100, 100, 500, 300 }, "menus", WindowTypeNormal, true, 0, 0);
            RootView* root = window->rootView();
            root->setFrame({ 0, 0, 500, 300 });
            bar = new MenuBar;
            bar->setFrame({ 0, 0, 500, float(MenuBar::defaultHeight()) });
            bar->link(root);
            bar->build(menus);
            file = bar->menusNoLock().front();
            auto* view = new CommandView(log, { -500, -501 });
            view->setFrame({ 0, 40, 500, 300 });
            view->link(root);
            root->setFirstResponder(view);
        };
        script.onTick = [&](AbstractApplication& application, int tick) {
            // Ticks can come before the window is ready, and after tick 6 the pointer is null
            // again.
            if (!window || !window->nativeWindow())
                return;
            // The steps are two ticks apart, so that the events pushed in one are handled before
            // the next looks at their result.
            if (tick == 2) {
                pushKey(SDLK_n, KMOD_LCTRL);
                // A disabled command leaves the key to the views.
                pushKey(SDLK_c, KMOD_LCTRL);
                Rectangle title = file->absRect();
                pushClick(int(title.left) + 5, int(title.top) + 4);
            } else if (tick == 4) {
                EXPECT_TRUE(file->isDown());
                // Without an open list there is nowhere to click. Skipping the click still lets
                // tick 6 close the window and quit.
                if (file->isDown()) {
                    Rectangle list = file->pullDownView()->absRect();
                    int rowHeight = file->font->height() + 1;
                    pushClick(int(list.left) + 10, int(list.top) + 8 + rowHeight + rowHeight / 2);
                }
            } else if (tick == 6) {
                EXPECT_FALSE(file->isDown());
                window->die();
                // The next main tick deletes it.
                window = nullptr;
                application.quitRequested = true;
            }
        };
        environment.launch(script);
        // Ctrl+N sends New. Ctrl+C belongs to Copy, which the view does not enable, so it arrives
        // as a plain key. The click on row 1 sends Open last.
        EXPECT_EQ(log, (Log { "command -500", "key c", "command -501" }));
    });
}

Event key(int type, const char* name, int modifiers = 0)
{
    Event event;
    event.type = type;
    event.key = String(name);
    event.modifiers = modifiers;
    return event;
}

// From the keyboard: F10 or Alt alone opens the first menu, the arrows walk the items and
// the bar, Return sends the command, Escape closes; keys pass on while no menu is open.
TEST_F(MenuBarTest, TheKeyboardOpensWalksAndChoosesAlongTheBar)
{
    auto send = [&](int type, const char* name, int modifiers = 0) {
        Event event = key(type, name, modifiers);
        // True means that the bar took the key, false that it goes on to the views.
        return root->interceptKey(event);
    };
    auto open = [&]() -> int {
        for (size_t i = 0; i < 2; ++i)
            if (menu(i)->isDown())
                return int(i);
        // No menu is down; otherwise the lower index wins, should both be open.
        return -1;
    };
    std::vector<Menu> withSeparator { { "File",
                                          { item(-500, "New"), item(0, ""), item(-100, "Copy"), item(-501, "Open") } },
        { "Edit", { item(-502, "Recent") } } };
    bar->build(withSeparator);

    EXPECT_FALSE(send(KeyDown, "UPARROW")) << "no menu open: the key keeps its road";
    EXPECT_FALSE(send(KeyDown, "F10", CommandModifiers));
    EXPECT_TRUE(send(KeyDown, "F10"));
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(menu(0)->highlightedItem(), 0);
    EXPECT_TRUE(send(KeyDown, "DOWNARROW"));
    EXPECT_EQ(menu(0)->highlightedItem(), 3) << "the separator and disabled Copy are passed";
    EXPECT_TRUE(send(KeyDown, "RIGHTARROW"));
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(menu(1)->highlightedItem(), 0);
    // With two menus, going right from index 1 wraps to 0, and going left from 0 wraps back to 1.
    EXPECT_TRUE(send(KeyDown, "RIGHTARROW"));
    EXPECT_EQ(open(), 0) << "round the bar";
    EXPECT_TRUE(send(KeyDown, "LEFTARROW"));
    EXPECT_EQ(open(), 1);
    EXPECT_TRUE(send(KeyDown, "RETURN"));
    EXPECT_EQ(open(), -1);
    EXPECT_EQ(log, (Log { "command -502" }));

    // Alt alone comes as a key release under its own name, since only the release tells that no
    // other key was pressed with it.
    EXPECT_TRUE(send(KeyUp, altAloneKeyName));
    EXPECT_EQ(open(), 0);
    EXPECT_TRUE(send(KeyDown, "ESCAPE"));
    EXPECT_EQ(open(), -1);
    EXPECT_TRUE(send(KeyDown, "F10"));
    EXPECT_TRUE(send(KeyDown, "F10"));
    EXPECT_EQ(open(), -1) << "F10 again closes";
    // Still only the command from Return: opening and closing menus sends nothing.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MenuBarTest, AnItemNoHandlerAnswersIsShownDisabledAndUnchecked)
{
    // The bar still has a root here, only no responder. That clears both flags, whereas a bar
    // outside a window leaves an item untouched.
    root->setFirstResponder(nullptr);
    MenuItem nobody(-999, "Nobody", true, 0, 0, orvel_LanguageAny);
    bar->validateItem(nobody);
    EXPECT_FALSE(nobody.enabled);
    EXPECT_FALSE(nobody.checked);
}
