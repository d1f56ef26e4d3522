#pragma once

#include "core/String.h"
#include "platform/linux/DisplayLink.h"

#include <SDL2/SDL.h>
#include <vector>

namespace orvel {

class AbstractApplication;
class List;

// The host's main loop, in the place of the system's application object and its delegate:
// it turns SDL's events into the notices of the application service and the application
// object, runs the main tick every 1/30 s on the main thread and owns the render clock.
//
// All of it runs on the main thread, except the render ticks of its display link.
class OrvelAppDelegate {
public:
    static constexpr double mainTickPeriod = 1.0 / 30.0;

    explicit OrvelAppDelegate(AbstractApplication*);
    ~OrvelAppDelegate();

    OrvelAppDelegate(const OrvelAppDelegate&) = delete;
    OrvelAppDelegate& operator=(const OrvelAppDelegate&) = delete;

    // The delegate from the end of launching to the end of termination; null otherwise.
    static OrvelAppDelegate* mainDelegate();

    // Launches, runs the loop until the program has terminated, and answers the exit code.
    // The arguments that are not options ("-x", and everything after "--" counts as a
    // name) are files the application is asked to open.
    int run(int argc, char** argv);

    // The system asks the application to open files: after launch at once, before it once
    // launch has finished, together with every other request made meanwhile.
    void openFilesNotice(const std::vector<String>& paths);

    // Asks to end the program: the termination protocol. Does nothing while a late answer
    // is awaited.
    void terminate();
    // The application's late answer to a pending request.
    void replyToApplicationShouldTerminate(bool terminate);

    void applicationWillBecomeActive();
    void applicationWillResignActive();

    // The render clock; null before launch has finished and after termination began.
    DisplayLink* displayLink() { return m_displayLink.isRunning() ? &m_displayLink : nullptr; }

private:
    void applicationDidFinishLaunching();
    int applicationShouldTerminate();
    void applicationWillTerminate();
    void keepClipboardAfterExit();
    void slowTimerEntry();
    void initDisplayLink();
    void releaseDisplayLink();
    // The run ends after the event or tick in progress: no frame is drawn from here on.
    void endAfterThisTick();
    void handleEvent(const SDL_Event&);
    void waitForEventsUntil(double deadline);
    void followFocus();
    // SIGTERM: ends the program without asking, once no job blocks quitting.
    void terminateAtSignal();

    AbstractApplication* m_application;
    DisplayLink m_displayLink;
    List* m_preDidLaunchOpenFiles { nullptr };
    bool m_appDidLaunch { false };
    bool m_timerRunning { false };
    bool m_awaitingReply { false };
    bool m_terminateNow { false };
    bool m_terminated { false };
    bool m_terminationSignalled { false };
    // Keyboard focus as SDL last reported it; activation follows it one main tick later,
    // so that focus moving between our own windows does not flicker the state.
    bool m_hasFocus { true };
};

} // namespace orvel
