/*
 * Launches the application in a child process and pushes Ctrl key presses at a window, to check
 * that an enabled menu item takes the key and a disabled one lets it through. The view enables
 * items by ID and logs both commands and keys in calls, whose order is compared once launch has
 * returned.
 */
#include "platform/HostTestApplication.h"

#include "platform/linux/Event.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "ui/RootView.h"

#include <string>
#include <vector>

using namespace orvel;

namespace {

std::vector<std::string> calls;

// Takes the keyboard, enables command -500 only, and logs commands and keys.
class CommandView : public View {
public:
    bool canBecomeFirstResponder() override { return true; }
    // Decides the outcome of the test: -500 is enabled, while -501 is refused, so its key goes on
    // to keyDown.
    void updateMenuItem(MenuItem* item) override { item->enabled = item->menuID == -500; }
    void handleMenuMessage(int id) override { calls.push_back("command " + std::to_string(id)); }
    void keyDown(const Event& e) override { calls.push_back("key " + e.key.asCString()); }
};

void pushKey(Window* window, SDL_Keycode key, Uint16 mod)
{
    pushKeyDown(SDL_GetWindowID(window->nativeWindow()->sdlWindow()), key, mod);
}

} // namespace

TEST(MenuKeyEquivalents, CtrlKeyChoosesAnEnabledItemBeforeTheViewsSeeTheKey)
{
    inChildProcess([] {
        HostEnvironment environment;
        HostScript script;
        Window* window = nullptr;
        script.onLaunch = [&](AbstractApplication&) {
            Menu file { "File", {} };
            file.items.emplace_back(-500, "New", false, 'n', 0, orvel_LanguageAny);
            file.items.emplace_back(-501, "Open", false, 'o', 0, orvel_LanguageAny);
            std::vector<Menu> menus { file };
            ApplicationService::getApplicationService()->installTopMenuBar("Quillframe", "", "", "", "", "", "", "",
                menus);
            window = new Window;
            window->init({ 100, 100, 400, 300 }, "menus", WindowTypeNormal, true, 0, 0);
            // The new view's floating reference passes to the root view.
            auto* view = new CommandView;
            view->link(window->rootView());
            // Makes the view the target for keys and menu commands; it must be linked into the
            // window first.
            window->rootView()->setFirstResponder(view);
        };
        script.onTick = [&](AbstractApplication& application, int tick) {
            // Keys are pushed on tick 1 and the window dies on tick 3, leaving the loop time
            // between to deliver them.
            if (tick == 1 && window && window->nativeWindow()) {
                pushKey(window, SDLK_n, KMOD_LCTRL);
                // A disabled item leaves the key to the views.
                pushKey(window, SDLK_o, KMOD_LCTRL);
            } else if (tick == 3) {
                window->die();
                application.quitRequested = true;
            }
        };
        environment.launch(script);
        // The missing "key n" shows that the view did not also get the key the menu used.
        EXPECT_EQ(calls, (std::vector<std::string> { "command -500", "key o" }));
    });
}
