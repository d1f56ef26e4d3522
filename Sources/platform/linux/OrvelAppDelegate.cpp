#include "platform/linux/OrvelAppDelegate.h"

#include "core/List.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "platform/linux/AbstractApplication.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/ClipboardSync.h"
#include "platform/linux/DataFolderClaim.h"
#include "platform/linux/GtkHost.h"
#include "platform/linux/Pasteboard.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/TerminationSignal.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowTicks.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace orvel {

namespace {

OrvelAppDelegate* globDelegate = nullptr;

void dummyThread(void*) { }

std::vector<String> filesOfCommandLine(int argc, char** argv)
{
    std::vector<String> files;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (!optionsEnded && strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument[0] != '-')
            files.emplace_back(argument);
    }
    return files;
}

// The SDL subsystems the run started, and ends: 0 when none could start.
Uint32 initSDL()
{
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    // Without a display the program still runs, with no window, until it is told to quit.
    fprintf(stderr, "No display (%s): running without windows\n", sdl().SDL_GetError());
    return sdl().SDL_InitSubSystem(SDL_INIT_EVENTS) == 0 ? SDL_INIT_EVENTS : 0;
}

// Said where the user looks: a window when there is a display, else the terminal.
void tellAlreadyRunning(bool withDisplay)
{
    std::string name = applicationName().asCString();
    std::string text = name + " is already running and using its data folder. Use its window, or quit it first.";
    // SDL turns these into events the notice never reads: a logout must still end it, also
    // one that comes as soon as the text is out.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    fprintf(stderr, "%s\n", text.c_str());
    if (withDisplay)
        sdl().SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, name.c_str(), text.c_str(), nullptr);
}

// A run just quitting is given the time to end.
constexpr double quittingRunWait = 5.0;

} // namespace

OrvelAppDelegate::OrvelAppDelegate(AbstractApplication* application)
    : m_application(application)
    , m_displayLink(ApplicationService::renderThreadSpendTime)
{
}

OrvelAppDelegate::~OrvelAppDelegate()
{
    m_displayLink.stop();
    if (m_preDidLaunchOpenFiles)
        m_preDidLaunchOpenFiles->release();
    if (globDelegate == this)
        globDelegate = nullptr;
}

OrvelAppDelegate* OrvelAppDelegate::mainDelegate() { return globDelegate; }

int OrvelAppDelegate::run(int argc, char** argv)
{
    Uint32 subsystems = initSDL();
    if (!subsystems) {
        fprintf(stderr, "Cannot start SDL: %s\n", sdl().SDL_GetError());
        return 1;
    }
    if (!claimDataFolder(quittingRunWait)) {
        tellAlreadyRunning(subsystems & SDL_INIT_VIDEO);
        sdl().SDL_QuitSubSystem(subsystems);
        return 1;
    }
    TerminationSignal::install();
    std::vector<String> files = filesOfCommandLine(argc, argv);
    if (!files.empty())
        openFilesNotice(files);
    applicationDidFinishLaunching();

    double deadline = Timer::timeStamp() + mainTickPeriod;
    while (!m_terminated) {
        waitForEventsUntil(deadline);
        if (TerminationSignal::take())
            m_terminationSignalled = true;
        if (m_terminationSignalled)
            terminateAtSignal();
        if (m_terminateNow) {
            applicationWillTerminate();
            break;
        }
        double now = Timer::timeStamp();
        if (now < deadline)
            continue;
        slowTimerEntry();
        // A tick that overran does not make the next ones come in a burst.
        deadline += mainTickPeriod;
        if (deadline < now)
            deadline = now + mainTickPeriod;
        if (m_terminateNow) {
            applicationWillTerminate();
            break;
        }
    }
    sdl().SDL_QuitSubSystem(subsystems);
    return 0;
}

void OrvelAppDelegate::waitForEventsUntil(double deadline)
{
    SDL_Event event;
    double wait = deadline - Timer::timeStamp();
    int milliseconds = wait > 0 ? int(std::ceil(wait * 1000.0)) : 0;
    if (!sdl().SDL_WaitEventTimeout(&event, milliseconds))
        return;
    handleEvent(event);
    while (!m_terminateNow && sdl().SDL_PollEvent(&event))
        handleEvent(event);
}

void OrvelAppDelegate::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        terminate();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            m_hasFocus = true;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            m_hasFocus = false;
        // The window manager's close takes the road of the Quit command, which asks about
        // modified catalogues first.
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE && m_application)
            m_application->handleMenuMessage(ApplicationService::quitCommand);
        windowsHandleEvent(event);
        break;
    default:
        windowsHandleEvent(event);
        break;
    }
}

void OrvelAppDelegate::applicationDidFinishLaunching()
{
    globDelegate = this;
    // Whatever assumes that the process is multi-threaded may do so from the start.
    Thread::detachThread(dummyThread, nullptr);
    ApplicationService::init();
    if (m_application)
        m_application->didFinishLaunching();
    m_timerRunning = true;
    initDisplayLink();
    m_appDidLaunch = true;
    if (List* files = m_preDidLaunchOpenFiles) {
        m_preDidLaunchOpenFiles = nullptr;
        if (m_application)
            m_application->openFiles(*files);
        files->release();
    }
    ApplicationService::launched();
}

void OrvelAppDelegate::slowTimerEntry()
{
    if (!m_timerRunning)
        return;
    followFocus();
    // GTK answers other programs' clipboard requests and finishes closing its dialogs here.
    GtkHost::pumpEvents();
    ApplicationService::mainThreadSpendTime();
    // Cleared when acted on, so that a cancelled quit stays cancelled.
    if (m_application && m_application->quitRequested.exchange(false))
        terminate();
}

void OrvelAppDelegate::followFocus()
{
    if (m_hasFocus != ApplicationService::isApplicationActive()) {
        if (m_hasFocus)
            applicationWillBecomeActive();
        else
            applicationWillResignActive();
    }
}

void OrvelAppDelegate::initDisplayLink() { m_displayLink.start(DisplayLink::displayRefreshPeriod()); }

void OrvelAppDelegate::releaseDisplayLink() { m_displayLink.stop(); }

void OrvelAppDelegate::endAfterThisTick()
{
    m_terminateNow = true;
    // A frame started now would draw the windows about to close (the grid under a closing save
    // dialog, with llvmpipe a long one) and the quit would wait for it.
    m_displayLink.requestStop();
}

void OrvelAppDelegate::terminate()
{
    if (m_awaitingReply || m_terminateNow || m_terminated)
        return;
    switch (applicationShouldTerminate()) {
    case AbstractApplication::TerminateCancel:
        break;
    case AbstractApplication::TerminateLater:
        m_awaitingReply = true;
        break;
    default:
        // Ends after the event or tick in progress, never from inside a tick.
        endAfterThisTick();
        break;
    }
}

// Nobody may be there to answer a question: what one would be about is kept for the next start
// to recover, and the process ends as after a kill. With nothing to ask about, the run ends as
// after the Quit command.
void OrvelAppDelegate::terminateAtSignal()
{
    if (m_terminateNow || m_terminated)
        return;
    // A job that must not be interrupted ends first; the signal is acted on after it.
    if (m_application && m_application->quitBlocked.load() != 0)
        return;
    m_terminationSignalled = false;
    if (m_application && m_application->keepForRecoveryAtSignal())
        TerminationSignal::endProcess();
    // Nothing is left that a question would be about: none is asked, and one open is not
    // waited for.
    m_awaitingReply = false;
    endAfterThisTick();
}

int OrvelAppDelegate::applicationShouldTerminate()
{
    if (!m_application)
        return AbstractApplication::TerminateNow;
    if (m_application->quitBlocked.load() != 0)
        return AbstractApplication::TerminateCancel;
    int answer = m_application->wantsTerminate();
    if (answer == AbstractApplication::TerminateCancel || answer == AbstractApplication::TerminateLater)
        return answer;
    return AbstractApplication::TerminateNow;
}

void OrvelAppDelegate::replyToApplicationShouldTerminate(bool terminate)
{
    if (!m_awaitingReply)
        return;
    m_awaitingReply = false;
    if (terminate)
        endAfterThisTick();
}

void OrvelAppDelegate::applicationWillTerminate()
{
    m_terminated = true;
    releaseDisplayLink();
    if (m_application)
        m_application->willTerminate();
    // The last main tick; the timer stops after it.
    slowTimerEntry();
    m_timerRunning = false;
    keepClipboardAfterExit();
    ApplicationService::cleanup();
    globDelegate = nullptr;
}

void OrvelAppDelegate::openFilesNotice(const std::vector<String>& paths)
{
    auto* files = new List;
    files->retain();
    for (const String& path : paths)
        files->add(new String(path));
    if (m_appDidLaunch) {
        if (m_application)
            m_application->openFiles(*files);
        files->release();
        return;
    }
    // Every request before launch is kept: a later one must not drop the earlier files.
    if (m_preDidLaunchOpenFiles) {
        m_preDidLaunchOpenFiles->addList(files);
        files->release();
    } else {
        m_preDidLaunchOpenFiles = files;
    }
}

// What the program copied outlives it: a clip made while it was active has not reached the
// system yet, and the system's clipboard manager keeps it once the program is gone. An inactive
// program gave its clip when it resigned, and the system may hold a newer one since.
void OrvelAppDelegate::keepClipboardAfterExit()
{
    if (ApplicationService::clipboardKeptLocal())
        return;
    if (ApplicationService::isApplicationActive() && clipboardSync().giveToSystem)
        clipboardSync().giveToSystem();
    Pasteboard::general().keepAfterExit();
}

void OrvelAppDelegate::applicationWillBecomeActive()
{
    ApplicationService::setApplicationActive(true);
    if (!ApplicationService::clipboardKeptLocal() && clipboardSync().takeFromSystem)
        clipboardSync().takeFromSystem();
}

void OrvelAppDelegate::applicationWillResignActive()
{
    ApplicationService::setApplicationActive(false);
    if (!ApplicationService::clipboardKeptLocal() && clipboardSync().giveToSystem)
        clipboardSync().giveToSystem();
    Window::convertAnyDragToSystemDrag();
}

} // namespace orvel
