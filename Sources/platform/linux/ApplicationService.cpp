#include "platform/linux/ApplicationService.h"

#include "app/PendingSubsystems.h"
#include "app/Preferences.h"
#include "browser/WorkspaceManager.h"
#include "catalog/DirectoryWatcher.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Object.h"
#include "media/AppIntrospect.h"
#include "media/FreeImageService.h"
#include "media/MediaServer.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/ImageTagNames.h"
#include "media/formats/IWorksService.h"
#include "media/formats/ImageToolkitService.h"
#include "media/formats/InDesignService.h"
#include "media/formats/QTMovieService.h"
#include "media/formats/RawImageService.h"
#include "metadata/XMPManager.h"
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
#include "webexport/MBHTMLModel.h"

#include <atomic>
#include <thread>

namespace orvel {

int orvelGlobal_argc = 0;
char** orvelGlobal_argv = nullptr;

std::function<void(const char*)> ApplicationService::stepObserver;

namespace {

ApplicationService* appService = nullptr;
std::atomic<std::thread::id> mainThread {};
std::atomic<bool> applicationServiceForeground { true };
std::atomic<bool> clipboardLocal { false };
std::atomic<const RenderTimeStamp*> renderTimeStamp { nullptr };

PeriodicalRegistry<ApplicationMainThreadPeriodical>& mainThreadPeriodicals()
{
    static PeriodicalRegistry<ApplicationMainThreadPeriodical> registry;
    return registry;
}

PeriodicalRegistry<ApplicationRenderThreadPeriodical>& renderThreadPeriodicals()
{
    static PeriodicalRegistry<ApplicationRenderThreadPeriodical> registry;
    return registry;
}

void runStep(const char* name, void (*step)())
{
    if (ApplicationService::stepObserver)
        ApplicationService::stepObserver(name);
    step();
}

void launchService(MediaService* service) { MediaServer::server()->launchService(service); }

void launchMediaServices()
{
    // The order is the order in which a file is offered to the services: the first that
    // knows the file takes it.
    auto* rawImages = new RawImageService;
    launchService(rawImages);
    launchService(new IWorksService);
    rawImages->disableExt("dng");
    launchService(new FolderSequenceService);
    launchService(new ImageToolkitService);
    launchService(new FreeImageService);
    launchService(new FlashService);
    launchService(new InDesignService);
    launchService(new QTMovieService);
}

} // namespace

ApplicationService::ApplicationService(AbstractApplication* application)
    : m_application(application)
{
}

ApplicationService::~ApplicationService() { delete m_application; }

int ApplicationService::launch(AbstractApplication* application)
{
    appService = new ApplicationService(application);
    mainThread = std::this_thread::get_id();
    int result;
    {
        OrvelAppDelegate delegate(application);
        result = delegate.run(orvelGlobal_argc, orvelGlobal_argv);
    }
    delete appService;
    appService = nullptr;
    return result;
}

ApplicationService* ApplicationService::getApplicationService() { return appService; }

void ApplicationService::init()
{
    // Each step may rely on every earlier one.
    runStep("XMPManager::init", [] { XMPManager::init(); });
    runStep("ImageTagNames::init", ImageTagNames::init);
    runStep("initSysInfo", initSysInfo);
    runStep("Object::init", Object::init);
    runStep("DirectoryWatcher::init", DirectoryWatcher::init);
    runStep("Preferences::init", Preferences::init);
    runStep("initLanguage", initLanguage);
    runStep("SharedContext::initContext", SharedContext::initContext);
    runStep("OffscreenContextPool::init", OffscreenContextPool::init);
    runStep("InitCaptionToCanvasCache", InitCaptionToCanvasCache);
    runStep("InitShapeToCanvasCache", InitShapeToCanvasCache);
    runStep("MediaServer::init", MediaServer::init);
    runStep("WorkspaceManager::init", WorkspaceManager::init);
    runStep("launchMediaServices", launchMediaServices);
    runStep("MediaBrowserLibrary::init", MediaBrowserLibrary::init);
    runStep("MBHTMLModel::init", MBHTMLModel::init);
}

void ApplicationService::cleanup()
{
    runStep("MBHTMLModel::cleanup", MBHTMLModel::cleanup);
    runStep("DirectoryWatcher::cleanup", DirectoryWatcher::cleanup);
    // Writes the workspaces into the preferences, so before those are written.
    runStep("WorkspaceManager::cleanup", WorkspaceManager::cleanup);
    runStep("Object::flushPool", Object::flushPool);
    runStep("Object::cleanup", Object::cleanup);
    runStep("Preferences::cleanup", Preferences::cleanup);
    runStep("MediaBrowserLibrary::cleanup", MediaBrowserLibrary::cleanup);
    runStep("CleanupCaptionToCanvasCache", CleanupCaptionToCanvasCache);
    runStep("CleanupShapeToCanvasCache", CleanupShapeToCanvasCache);
    runStep("OffscreenContextPool::cleanup", OffscreenContextPool::cleanup);
    runStep("MediaServer::cleanup", MediaServer::cleanup);
    runStep("SharedContext::cleanupContext", SharedContext::cleanupContext);
    runStep("XMPManager::cleanup", XMPManager::cleanup);
    // Only from here on does the run count as properly ended.
    runStep("AppIntrospect::finish", AppIntrospect::finish);
}

bool ApplicationService::isMainThread() { return std::this_thread::get_id() == mainThread.load(); }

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
    m_menus.clear();
    m_menus.push_back(std::move(application));
    m_menus.insert(m_menus.end(), menus.begin(), menus.end());
}

} // namespace orvel
