#pragma once

#include "core/String.h"

#include <atomic>
#include <cstdint>

namespace orvel {

class List;
struct MenuItem;

// What the application object gives the host: its names, its answers to the termination
// protocol and the end of the menu-command chain. Everything here runs on the main thread.
class AbstractApplication {
public:
    // Answers of `wantsTerminate`.
    enum TerminateReply : int {
        TerminateNow = 0,
        TerminateCancel = 1,
        TerminateLater = 2,
    };

    // Stores the application's and its maker's names, which name the data folder, the
    // preference file and the crash journal.
    AbstractApplication(const String& applicationName, const String& makerName);
    virtual ~AbstractApplication();

    AbstractApplication(const AbstractApplication&) = delete;
    AbstractApplication& operator=(const AbstractApplication&) = delete;

    // Once, after the service started every subsystem.
    virtual void didFinishLaunching();
    // Once, before the last main tick and the shutdown of the subsystems.
    virtual void willTerminate();
    virtual int wantsTerminate();
    // The late answer after `TerminateLater`: true ends the run, false cancels.
    virtual void confirmTerminate(bool terminate);
    // The system ends the session (SIGTERM) and nobody may answer a question. True when the
    // application kept what `wantsTerminate` would ask about for the next start to recover:
    // the process then ends at once, as after a kill. False when the run may end as usual.
    virtual bool keepForRecoveryAtSignal();
    // One String path per file.
    virtual void openFiles(List&);
    // The quit (-1), minimize (-300) and zoom (-301) commands; any other id does nothing.
    virtual void handleMenuMessage(int menuID);
    virtual void updateMenuItem(MenuItem*);

    static String initAppName();
    static String initCompName();

    // Above 0 while a job that must not be interrupted runs: quitting is refused. Changed
    // only by atomic additions.
    std::atomic<int32_t> quitBlocked { 0 };
    // Set by the quit command; the next main tick acts on it.
    std::atomic<bool> quitRequested { false };
};

} // namespace orvel
