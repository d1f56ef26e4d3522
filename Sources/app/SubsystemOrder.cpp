/*
 * Sets down the program's start, launched and stop sequences as lists of named steps and hands
 * them to ApplicationService. Building the lists runs none of the steps; the service gets them as
 * callables, each with a name beside it. The position of a step is its contract, so moving one
 * changes what it may rely on. Media services are launched inside a single start step, which has
 * an order of its own.
 */
#include "app/SubsystemOrder.h"

#include "app/CrashReporter.h"
#include "app/QFApp.h"

#include "browser/MediaBrowser.h"
#include "core/Preferences.h"
#include "browser/WorkspaceManager.h"
#include "catalog/DirectoryWatcher.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Object.h"
#include "media/AppIntrospect.h"
#include "media/FreeImageService.h"
#include "media/MediaServer.h"
#include "media/formats/FlashService.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/IWorksService.h"
#include "media/formats/ImageTagNames.h"
#include "media/formats/ImageToolkitService.h"
#include "media/formats/InDesignService.h"
#include "media/formats/QTMovieService.h"
#include "media/formats/RawImageService.h"
#include "metadata/XMPManager.h"
#include "platform/linux/Language.h"
#include "platform/linux/OffscreenContextPool.h"
#include "platform/linux/SharedContext.h"
#include "platform/linux/SystemInfo.h"
#include "render/CaptionCache.h"
#include "render/ShapeCache.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

namespace {

// Needs the server that MediaServer::init sets up, so launchMediaServices stands after that step.
void launchService(MediaService* service) { MediaServer::server()->launchService(service); }

void launchMediaServices()
{
    // The order is the order in which a file is offered to the services: the first that
    // knows the file takes it.
    auto* rawImages = new RawImageService;
    launchService(rawImages);
    launchService(new IWorksService);
    // The raw service is offered files first and would take this extension too. With it disabled
    // there, such files pass on to the services launched after it.
    rawImages->disableExt("dng");
    launchService(new FolderSequenceService);
    launchService(new ImageToolkitService);
    launchService(new FreeImageService);
    launchService(new FlashService);
    launchService(new InDesignService);
    launchService(new QTMovieService);
}

} // namespace

// A step added here goes after all those it uses. Steps without arguments are given as plain
// function pointers; the report writer needs the version and build, so a lambda supplies them.
std::vector<ApplicationService::Step> SubsystemOrder::startSteps()
{
    return {
        // First, so that a crash anywhere after it leaves its report.
        { "CrashReporter::installReportWriter",
            [] { CrashReporter::installReportWriter(String(QFApp::versionNumber), QFApp::buildNumber); } },
        { "XMPManager::init", [] { XMPManager::init(); } },
        { "ImageTagNames::init", ImageTagNames::init },
        { "initSysInfo", initSysInfo },
        { "Object::init", Object::init },
        { "DirectoryWatcher::init", DirectoryWatcher::init },
        { "Preferences::init", Preferences::init },
        { "initLanguage", initLanguage },
        { "SharedContext::initContext", SharedContext::initContext },
        { "OffscreenContextPool::init", OffscreenContextPool::init },
        { "InitCaptionToCanvasCache", InitCaptionToCanvasCache },
        { "InitShapeToCanvasCache", InitShapeToCanvasCache },
        { "MediaServer::init", MediaServer::init },
        { "WorkspaceManager::init", WorkspaceManager::init },
        { "launchMediaServices", launchMediaServices },
        { "MediaBrowserLibrary::init", MediaBrowserLibrary::init },
        { "MBHTMLModel::init", MBHTMLModel::init },
    };
}

// This is not the start order reversed: XMPManager starts second and stops almost last, and
// DirectoryWatcher stops early although it starts before the preferences. Place a new step by what
// the later ones still use, not by mirroring startSteps. Some start steps, such as initLanguage
// and ImageTagNames::init, have no partner here.
std::vector<ApplicationService::Step> SubsystemOrder::stopSteps()
{
    return {
        { "MBHTMLModel::cleanup", MBHTMLModel::cleanup },
        { "DirectoryWatcher::cleanup", DirectoryWatcher::cleanup },
        // Writes the workspaces into the preferences, so before those are written.
        { "WorkspaceManager::cleanup", WorkspaceManager::cleanup },
        { "Object::flushPool", Object::flushPool },
        { "Object::cleanup", Object::cleanup },
        { "Preferences::cleanup", Preferences::cleanup },
        { "MediaBrowserLibrary::cleanup", MediaBrowserLibrary::cleanup },
        { "CleanupCaptionToCanvasCache", CleanupCaptionToCanvasCache },
        { "CleanupShapeToCanvasCache", CleanupShapeToCanvasCache },
        { "OffscreenContextPool::cleanup", OffscreenContextPool::cleanup },
        { "MediaServer::cleanup", MediaServer::cleanup },
        { "SharedContext::cleanupContext", SharedContext::cleanupContext },
        { "XMPManager::cleanup", XMPManager::cleanup },
        // Only from here on does the run count as properly ended.
        { "AppIntrospect::finish", AppIntrospect::finish },
    };
}

// Kept apart from the start steps so that begin is not one of them; its partner,
// AppIntrospect::finish, is the last stop step.
std::vector<ApplicationService::Step> SubsystemOrder::launchedSteps()
{
    // From here on a run that does not end properly is noticed at the next start.
    return { { "AppIntrospect::begin", AppIntrospect::begin } };
}

// The launched steps are the middle argument. All three lists have the same type, so swapped
// arguments would still compile.
void SubsystemOrder::install() { ApplicationService::setSteps(startSteps(), launchedSteps(), stopSteps()); }

} // namespace orvel
