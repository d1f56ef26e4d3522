#pragma once

#include "platform/linux/AbstractApplication.h"

namespace orvel {

// The application object: lives from `orvel_main` to the end of the process. Its start
// (splash, user interface, main window), its quit-time saving and its commands arrive with
// the application's own windows; until then it answers as the host's defaults do.
class QFApp : public AbstractApplication {
public:
    // The program's build, compared by the update check and sent with crash reports.
    static constexpr int buildNumber = 16;

    QFApp();
    ~QFApp() override;

    // Starts the application: splash window, user interface, main window.
    void didFinishLaunching() override;
    // Saves what the application keeps across runs and closes the catalogues; opens the
    // download page when one was chosen.
    void willTerminate() override;
    // Later, after the save dialog, when catalogues are modified; otherwise now.
    int wantsTerminate() override;
    // Imports the files as a drop on the media browser.
    void openFiles(List&) override;
    void handleMenuMessage(int menuID) override;
    void updateMenuItem(MenuItem*) override;

    // Posts the crash reports of the previous runs in the background, with this
    // installation's identifier.
    void sendCrashLog();
    // Made at the first call and kept in the preference "InstallationID": random, it names
    // this installation and nothing else.
    static String installationID();

    // The page that the update window's "Download" chose, opened in the web browser when the
    // program ends. Main thread.
    String downloadAddress;
};

} // namespace orvel
