/*
 * Runs the program from launch to exit and holds process-wide state that other code asks for.
 * `launch` builds the service, records the calling thread as the main one and gives control to the
 * delegate's loop. Start and stop go through lists of named steps, either registered beforehand
 * through `setSteps` or taken from the host's own. Two registries hold the objects called on the
 * main tick and on the render tick, and each tick combines them with the windows' own work. The
 * foreground, clipboard and refresh states are atomics, so threads can read them without a lock.
 */
#include "platform/linux/ApplicationService.h"

#include "core/Object.h"
#include "platform/linux/AbstractApplication.h"
#include "platform/linux/Language.h"
#include "platform/linux/OffscreenContextPool.h"
#include "platform/linux/OrvelAppDelegate.h"
#include "platform/linux/PeriodicalRegistry.h"
#include "platform/linux/SharedContext.h"
#include "platform/linux/SystemInfo.h"
#include "platform/linux/WindowTicks.h"
#include "render/CaptionCache.h"
#include "render/ShapeCache.h"

#include <atomic>
#include <thread>

namespace orvel {

int orvelGlobal_argc = 0;
char** orvelGlobal_argv = nullptr;

std::function<void(const char*)> ApplicationService::stepObserver;

namespace {

// Null before `launch` and after its loop. It stays set while the service is being deleted, so the
// application's destructor can still reach the service.
ApplicationService* appService = nullptr;
// A default id equals no running thread's, so `isMainThread` answers false on every thread until
// `launch` stores the caller's id.
std::atomic<std::thread::id> mainThread {};
std::atomic<bool> applicationServiceForeground { true };
std::atomic<bool> clipboardLocal { false };
// Only the pointer is atomic. The stamp behind it belongs to whoever set it and must live as long
// as a reader may use it.
std::atomic<const RenderTimeStamp*> renderTimeStamp { nullptr };

// Never destroyed: objects that the deletion thread ends after the program's static
// destructors began still leave their registry.
PeriodicalRegistry<ApplicationMainThreadPeriodical>& mainThreadPeriodicals()
{
    static auto* registry = new PeriodicalRegistry<ApplicationMainThreadPeriodical>;
    return *registry;
}

PeriodicalRegistry<ApplicationRenderThreadPeriodical>& renderThreadPeriodicals()
{
    static auto* registry = new PeriodicalRegistry<ApplicationRenderThreadPeriodical>;
    return *registry;
}

// The step lists are function-local statics, built on first use, so `setSteps` finds them ready
// even if it is called during static initialisation.
std::vector<ApplicationService::Step>& registeredStartSteps()
{
    static std::vector<ApplicationService::Step> steps;
    return steps;
}

std::vector<ApplicationService::Step>& registeredLaunchedSteps()
{
    static std::vector<ApplicationService::Step> steps;
    return steps;
}

std::vector<ApplicationService::Step>& registeredStopSteps()
{
    static std::vector<ApplicationService::Step> steps;
    return steps;
}

// Steps run strictly in list order. They return nothing, so a step cannot report a failure here or
// skip those that follow. The list must not be replaced while it is walked.
void runSteps(const std::vector<ApplicationService::Step>& steps)
{
    for (const ApplicationService::Step& step : steps) {
        // Calling an empty std::function throws, hence the test before each step.
        if (ApplicationService::stepObserver)
            ApplicationService::stepObserver(step.name);
        step.run();
    }
}

} // namespace

ApplicationService::ApplicationService(AbstractApplication* application)
    : m_application(application)
{
}

ApplicationService::~ApplicationService() { delete m_application; }

// The service takes ownership of `application`, which must therefore be allocated with `new`. The
// delegate only borrows it.
int ApplicationService::launch(AbstractApplication* application)
{
    appService = new ApplicationService(application);
    // Stored before the loop starts, because code that the loop runs may already ask
    // `isMainThread`.
    mainThread = std::this_thread::get_id();
    int result;
    {
        // The inner block ends the delegate before the application it was given is deleted with
        // the service below.
        OrvelAppDelegate delegate(application);
        result = delegate.run(orvelGlobal_argc, orvelGlobal_argv);
    }
    delete appService;
    appService = nullptr;
    return result;
}

ApplicationService* ApplicationService::getApplicationService() { return appService; }

std::vector<ApplicationService::Step> ApplicationService::hostStartSteps()
{
    // Each step may rely on every earlier one.
    return {
        { "initSysInfo", initSysInfo },
        { "Object::init", Object::init },
        { "initLanguage", initLanguage },
        { "SharedContext::initContext", SharedContext::initContext },
        { "OffscreenContextPool::init", OffscreenContextPool::init },
        { "InitCaptionToCanvasCache", InitCaptionToCanvasCache },
        { "InitShapeToCanvasCache", InitShapeToCanvasCache },
    };
}

// Not a plain reversal of the start order: the object pool and the objects go first, while the
// caches and contexts still exist. The shared context, set up before the offscreen pool, goes
// last.
std::vector<ApplicationService::Step> ApplicationService::hostStopSteps()
{
    return {
        { "Object::flushPool", Object::flushPool },
        { "Object::cleanup", Object::cleanup },
        { "CleanupCaptionToCanvasCache", CleanupCaptionToCanvasCache },
        { "CleanupShapeToCanvasCache", CleanupShapeToCanvasCache },
        { "OffscreenContextPool::cleanup", OffscreenContextPool::cleanup },
        { "SharedContext::cleanupContext", SharedContext::cleanupContext },
    };
}

// Replaces all three lists. A start or stop list given here runs instead of the host's, so it has
// to contain the host's steps as well; an empty one brings the host's back.
void ApplicationService::setSteps(std::vector<Step> start, std::vector<Step> launched, std::vector<Step> stop)
{
    registeredStartSteps() = std::move(start);
    registeredLaunchedSteps() = std::move(launched);
    registeredStopSteps() = std::move(stop);
}

void ApplicationService::init()
{
    const std::vector<Step>& steps = registeredStartSteps();
    // The two branches have a common type only as a value, so a registered list is copied. A start
    // step that calls `setSteps` does not disturb this walk.
    runSteps(steps.empty() ? hostStartSteps() : steps);
}

// No host fallback here: an empty list runs nothing. The registered list itself is walked, not a
// copy, so a launched step must not call `setSteps`.
void ApplicationService::launched() { runSteps(registeredLaunchedSteps()); }

void ApplicationService::cleanup()
{
    const std::vector<Step>& steps = registeredStopSteps();
    runSteps(steps.empty() ? hostStopSteps() : steps);
}

bool ApplicationService::isMainThread() { return std::this_thread::get_id() == mainThread.load(); }

// `standIn` is ignored as soon as the service exists.
bool ApplicationService::isMainThreadOr(std::thread::id standIn)
{
    return appService ? isMainThread() : std::this_thread::get_id() == standIn;
}

bool ApplicationService::isApplicationActive() { return applicationServiceForeground; }

void ApplicationService::setApplicationActive(bool active) { applicationServiceForeground = active; }

void ApplicationService::keepClipboardLocal(bool local) { clipboardLocal = local; }

bool ApplicationService::clipboardKeptLocal() { return clipboardLocal; }

const RenderTimeStamp* ApplicationService::getOSRenderTimeSync() { return renderTimeStamp.load(); }

void ApplicationService::setOSRenderTimeSync(const RenderTimeStamp* stamp) { renderTimeStamp = stamp; }

void ApplicationService::registerMainThreadPeriodical(ApplicationMainThreadPeriodical* periodical)
{
    mainThreadPeriodicals().add(periodical);
}

void ApplicationService::unregisterMainThreadPeriodical(ApplicationMainThreadPeriodical* periodical, bool now)
{
    mainThreadPeriodicals().remove(periodical, now);
}

// Pair each call with `unlockMainThreadPeriodicals`. The result refers to the registry's own set,
// so use it only between the two calls.
std::set<ApplicationMainThreadPeriodical*>& ApplicationService::lockGetMainThreadPeriodicals()
{
    return mainThreadPeriodicals().lockAndGet();
}

void ApplicationService::unlockMainThreadPeriodicals() { mainThreadPeriodicals().unlock(); }

void ApplicationService::registerRenderThreadPeriodical(ApplicationRenderThreadPeriodical* periodical)
{
    renderThreadPeriodicals().add(periodical);
}

void ApplicationService::unregisterRenderThreadPeriodical(ApplicationRenderThreadPeriodical* periodical, bool now)
{
    renderThreadPeriodicals().remove(periodical, now);
}

std::set<ApplicationRenderThreadPeriodical*>& ApplicationService::lockGetRenderThreadPeriodicals()
{
    return renderThreadPeriodicals().lockAndGet();
}

void ApplicationService::unlockRenderThreadPeriodicals() { renderThreadPeriodicals().unlock(); }

void ApplicationService::mainThreadSpendTime()
{
    windowsMainThreadTick();
    mainThreadPeriodicals().tick([](ApplicationMainThreadPeriodical* periodical) { periodical->mainThreadSpendTime(); });
}

// The reverse of the main tick's order: periodicals go first, so what they change can appear in
// the rendering of the same tick.
void ApplicationService::renderThreadSpendTime()
{
    renderThreadPeriodicals().tick(
        [](ApplicationRenderThreadPeriodical* periodical) { periodical->renderThreadSpendTime(); });
    windowsRenderThreadTick();
}

void ApplicationService::installTopMenuBar(String applicationName, String aboutTitle, String preferencesTitle,
    String hideTitle, String hideOthersTitle, String showAllTitle, String quitTitle, String checkForUpdateTitle,
    std::vector<Menu>& menus)
{
    // The application menu comes first, as on a desktop with a menu bar across the screen;
    // hiding has no meaning here, so its items go.
    Menu application { applicationName, {} };
    application.items.emplace_back(aboutCommand, aboutTitle, false, 0, 0, orvel_LanguageAny);
    application.items.emplace_back(preferencesCommand, preferencesTitle, false, 0, 0, orvel_LanguageAny);
    application.items.emplace_back(checkForUpdateCommand, checkForUpdateTitle, false, 0, 0, orvel_LanguageAny);
    application.items.emplace_back(0, String(), false, 0, 0, orvel_LanguageAny);
    application.items.emplace_back(quitCommand, quitTitle, false, 'q', 0, orvel_LanguageAny);
    // Cleared first so that a repeated call replaces the menus instead of adding to them: with two
    // menus given, three are kept after every call, the application menu at index 0.
    m_menus.clear();
    m_menus.push_back(std::move(application));
    // The caller's menus are copied, so later changes to that vector show only after another call.
    m_menus.insert(m_menus.end(), menus.begin(), menus.end());
}

} // namespace orvel
