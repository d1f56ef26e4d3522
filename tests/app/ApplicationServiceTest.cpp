/*
 * Runs a scripted application from launch to quit and compares the subsystem steps it reports with
 * the expected start and stop orders. The step names arrive through
 * ApplicationService::stepObserver and are copied when launch finishes, which separates the start
 * from all that follows. The remaining tests use a QFApp directly, without running it, to check
 * its names, its menu items and the blocking of quit.
 */
#include "platform/HostTestApplication.h"

#include "app/QFApp.h"
#include "app/SubsystemOrder.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "resources/TextTables.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orvel;

namespace {

constexpr int quitCommand = -1;

// The order carries dependencies: initLanguage comes after Preferences::init because it takes the
// language from the preferences.
const std::vector<std::string> startOrder {
    "CrashReporter::installReportWriter",
    "XMPManager::init",
    "ImageTagNames::init",
    "initSysInfo",
    "Object::init",
    "DirectoryWatcher::init",
    "Preferences::init",
    "initLanguage",
    "SharedContext::initContext",
    "OffscreenContextPool::init",
    "InitCaptionToCanvasCache",
    "InitShapeToCanvasCache",
    "MediaServer::init",
    "WorkspaceManager::init",
    "launchMediaServices",
    "MediaBrowserLibrary::init",
    "MBHTMLModel::init",
};

// Not simply the start reversed: XMPManager starts second and stops near the end, but
// DirectoryWatcher starts sixth and already stops second.
const std::vector<std::string> stopOrder {
    "MBHTMLModel::cleanup",
    "DirectoryWatcher::cleanup",
    "WorkspaceManager::cleanup",
    "Object::flushPool",
    "Object::cleanup",
    "Preferences::cleanup",
    "MediaBrowserLibrary::cleanup",
    "CleanupCaptionToCanvasCache",
    "CleanupShapeToCanvasCache",
    "OffscreenContextPool::cleanup",
    "MediaServer::cleanup",
    "SharedContext::cleanupContext",
    "XMPManager::cleanup",
    "AppIntrospect::finish",
};

TEST(ApplicationServiceTest, SubsystemsStartAndStopInTheirOrders)
{
    // Starting the subsystems changes state of the whole process, so the run gets a process of its
    // own.
    inChildProcess([&] {
        HostEnvironment environment;
        std::filesystem::create_directories(environment.dataFolder());
        // The language is chosen from preferences read before it: a German run.
        writeText(environment.dataFolder() + "/QuillframePrefs.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<dictionary>\n"
            "<key>LANGUAGE</key><string>de</string>\n</dictionary>\n</OrvelStruct>\n");

        std::vector<std::string> steps;
        std::vector<std::string> stepsBeforeLaunchFinished;
        int servicesAtLaunch = 0;
        bool markerDuringRun = false;
        ApplicationService::stepObserver = [&](const char* step) { steps.push_back(step); };
        SubsystemOrder::install();

        HostScript script;
        script.onLaunch = [&](AbstractApplication&) {
            // The copy marks the cut: steps noted later belong to the run and its end.
            stepsBeforeLaunchFinished = steps;
            servicesAtLaunch = MediaServer::server()->serviceCount();
        };
        script.onTick = [&](AbstractApplication& application, int tick) {
            // Looked up before the quit command, as the marker is gone once the run has ended.
            markerDuringRun = std::filesystem::exists(environment.runningMarker());
            application.handleMenuMessage(quitCommand);
        };
        environment.launch(script);
        // The observer refers to the local list of steps, so it must not outlive this block.
        ApplicationService::stepObserver = nullptr;

        EXPECT_EQ(stepsBeforeLaunchFinished, startOrder);
        // Then the run is marked as running, and at the end everything stops.
        std::vector<std::string> after(steps.begin() + long(startOrder.size()), steps.end());
        // Stops here on an empty list, because front() below needs an element.
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), "AppIntrospect::begin");
        EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()), stopOrder);
        EXPECT_EQ(servicesAtLaunch, 8);
        // The German table shows that the preference file was read before the language was chosen.
        EXPECT_EQ(currentTextTable, germanTranslateTable);
        // The run was marked as running, and only the clean end removed the marker.
        EXPECT_TRUE(markerDuringRun);
        EXPECT_FALSE(std::filesystem::exists(environment.runningMarker()));
        currentTextTable = englishTranslateTable;
    });
}

TEST(QFAppTest, NamesTheApplicationAndStartsUnblocked)
{
    // Emptied so that names set by another test cannot pass for the application's own.
    setApplicationNames("", "");
    QFApp application;
    EXPECT_EQ(AbstractApplication::initAppName().asCString(), "Quillframe");
    EXPECT_EQ(AbstractApplication::initCompName().asCString(), "Tessaly");
    EXPECT_EQ(application.quitBlocked, 0);
    EXPECT_FALSE(application.quitRequested);
    EXPECT_EQ(application.wantsTerminate(), AbstractApplication::TerminateNow);
}

TEST(QFAppTest, MinimizeAndZoomNeedAFrontWindowAndQuitCanBeBlocked)
{
    QFApp application;
    struct Case {
        int menuID;
        bool enabled;
    } cases[] = { { quitCommand, true }, { -300, false }, { -301, false }, { -2, true }, { 42, false } };
    // No window is open, so -300 and -301 are disabled while quit and -2 stay enabled. An id the
    // application does not know, such as 42, is disabled too.
    for (const Case& test : cases) {
        MenuItem item(test.menuID, String("x"), true, 0, 0, orvel_LanguageAny);
        application.updateMenuItem(&item);
        EXPECT_EQ(item.enabled, test.enabled) << test.menuID;
        EXPECT_TRUE(item.checked);
    }
    // A counter, not a flag: quit works again only at zero. While it is blocked the menu item is
    // disabled, and the command sent anyway sets no request.
    application.quitBlocked += 1;
    MenuItem quit(quitCommand, String("Quit"), false, 'q', 0, orvel_LanguageAny);
    application.updateMenuItem(&quit);
    EXPECT_FALSE(quit.enabled);
    application.handleMenuMessage(quitCommand);
    EXPECT_FALSE(application.quitRequested);
    application.quitBlocked -= 1;
    application.handleMenuMessage(quitCommand);
    EXPECT_TRUE(application.quitRequested);
}

} // namespace
