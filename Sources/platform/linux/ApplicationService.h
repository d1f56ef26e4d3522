#pragma once

#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "platform/linux/Menu.h"
#include "platform/linux/RenderTimeStamp.h"

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace orvel {

class AbstractApplication;

// The command-line arguments, stored by the process entry before anything else runs.
extern int orvelGlobal_argc;
extern char** orvelGlobal_argv;

// Defined by the application: makes its application object and returns
// `ApplicationService::launch(application)`.
int orvel_main();

// The spine of the running program: starts and stops every subsystem in the orders the
// application gives and keeps the periodicals that the two clocks call. One exists, from `launch` to the end of
// the main loop; it owns the application object.
class ApplicationService {
public:
    virtual ~ApplicationService();

    // Makes the service and the host's main loop and runs it until the program ends; then
    // deletes the service and the application. On the main thread.
    static int launch(AbstractApplication*);
    static ApplicationService* getApplicationService();
    AbstractApplication* application() const { return m_application; }

    // One start or stop step of a subsystem.
    struct Step {
        const char* name;
        void (*run)();
    };
    // The orders of start and stop, set by the application before it launches, which puts
    // its subsystems' steps among the host's own. Until it does, only the host's run. The
    // launched steps run once launching has finished and the files given before have been
    // handed over.
    static void setSteps(std::vector<Step> start, std::vector<Step> launched, std::vector<Step> stop);
    static std::vector<Step> hostStartSteps();
    static std::vector<Step> hostStopSteps();

    // Start and stop every subsystem, in their orders. Called by the delegate.
    static void init();
    static void launched();
    static void cleanup();
    // Called with the name of each start or stop step just before it runs; for tests.
    static std::function<void(const char* step)> stepObserver;

    static bool isMainThread();
    // Before the service runs (tests, tools), the thread `standIn` counts as the main thread.
    static bool isMainThreadOr(std::thread::id standIn);
    static bool isApplicationActive();
    static void setApplicationActive(bool);
    static void keepClipboardLocal(bool);
    static bool clipboardKeptLocal();

    // The refresh the running render tick draws for; null outside a render tick.
    static const RenderTimeStamp* getOSRenderTimeSync();
    static void setOSRenderTimeSync(const RenderTimeStamp*);

    // Registration takes effect at the next tick of that clock, and so does a queued
    // removal; an immediate one (`now`) waits for a tick running on another thread.
    static void registerMainThreadPeriodical(ApplicationMainThreadPeriodical*);
    static void unregisterMainThreadPeriodical(ApplicationMainThreadPeriodical*, bool now = false);
    static std::set<ApplicationMainThreadPeriodical*>& lockGetMainThreadPeriodicals();
    static void unlockMainThreadPeriodicals();
    static void registerRenderThreadPeriodical(ApplicationRenderThreadPeriodical*);
    static void unregisterRenderThreadPeriodical(ApplicationRenderThreadPeriodical*, bool now = false);
    static std::set<ApplicationRenderThreadPeriodical*>& lockGetRenderThreadPeriodicals();
    static void unlockRenderThreadPeriodicals();

    // One main tick: the windows' work, then every main-thread periodical.
    static void mainThreadSpendTime();
    // The render tick's periodicals, then the windows' rendering; the delegate's render
    // thread calls it holding the render-tick lock.
    static void renderThreadSpendTime();

    // The commands of the application menu's items.
    static constexpr int quitCommand = -1;
    static constexpr int aboutCommand = -2;
    static constexpr int preferencesCommand = -3;
    static constexpr int checkForUpdateCommand = -12;

    // There is no system menu bar here: the menus are kept for the framework's in-window
    // menu bar and for the key equivalents, behind an application menu made of the texts
    // given (About, Preferences..., Check for Update..., Quit with Ctrl+Q).
    virtual void installTopMenuBar(String applicationName, String aboutTitle, String preferencesTitle,
        String hideTitle, String hideOthersTitle, String showAllTitle, String quitTitle, String checkForUpdateTitle,
        std::vector<Menu>& menus);
    const std::vector<Menu>& topMenus() const { return m_menus; }

    // In other programs, through the desktop (GIO); on the main thread only, otherwise
    // nothing happens. An image-sequence path stands for its folder. A program file is not
    // handed to its default handler, which would run it: the user is asked which program
    // opens it instead. False when no program took the file (the system has none for its
    // kind, or it is gone) off the main thread, so that the caller tells the user.
    static bool openFileInWorkspace(String path);
    // Who asks; the desktop's application chooser unless replaced. Null restores it.
    static void setOpenQuestion(void (*ask)(const String& path));
    // Shows the file in the file manager, or opens its folder (a folder: itself); false when
    // nothing could show it (no such file, or no program of the desktop opens folders).
    static bool revealFileWorkspace(String path);
    // `application` is a program's desktop entry (".desktop") or the program file itself.
    // Answers why the program could not be started, in words for the user; empty when it was.
    static String openFileInWorkspaceWithApp(String application, String path);

private:
    explicit ApplicationService(AbstractApplication*);

    AbstractApplication* m_application;
    std::vector<Menu> m_menus;
};

} // namespace orvel
