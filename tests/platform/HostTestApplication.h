#pragma once

#include "platform/TemporaryFolder.h"

#include "core/List.h"
#include "core/Thread.h"
#include "platform/linux/AbstractApplication.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "platform/linux/ApplicationService.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

// What a test scripts for one run of the host, and what the run did. It outlives the
// application object, which the service deletes at the end of the run.
struct HostScript {
    // Called at each main tick with its number, from 1.
    std::function<void(orvel::AbstractApplication&, int tick)> onTick;
    std::function<void(orvel::AbstractApplication&)> onLaunch;
    // The successive answers of wantsTerminate; "now" once they are used up.
    std::vector<int> terminateAnswers;

    int ticks { 0 };
    int wantsTerminateCalls { 0 };
    int willTerminateCalls { 0 };
    int keepForRecoveryCalls { 0 };
    int ticksAtLaunch { -1 };
    int ticksWhenFilesOpened { -1 };
    std::vector<std::vector<std::string>> openedFileLists;
};

// An application that follows a HostScript, run in this process through the real host.
class HostTestApplication : public orvel::AbstractApplication, public orvel::ApplicationMainThreadPeriodical {
public:
    // After this many main ticks (10 s) the run is ended whatever the script says, so that a
    // broken protocol fails the test instead of hanging it.
    static constexpr int tickLimit = 300;

    explicit HostTestApplication(HostScript& script)
        : AbstractApplication(orvel::String("Quillframe"), orvel::String("Tessaly"))
        , m_script(script)
    {
    }
    ~HostTestApplication() override { orvel::ApplicationService::unregisterMainThreadPeriodical(this, true); }

    void didFinishLaunching() override
    {
        m_script.ticksAtLaunch = m_script.ticks;
        orvel::ApplicationService::registerMainThreadPeriodical(this);
        if (m_script.onLaunch)
            m_script.onLaunch(*this);
    }

    void willTerminate() override { ++m_script.willTerminateCalls; }

    int wantsTerminate() override
    {
        ++m_script.wantsTerminateCalls;
        if (m_script.ticks >= tickLimit || m_script.terminateAnswers.empty())
            return TerminateNow;
        int answer = m_script.terminateAnswers.front();
        m_script.terminateAnswers.erase(m_script.terminateAnswers.begin());
        return answer;
    }

    bool keepForRecoveryAtSignal() override
    {
        ++m_script.keepForRecoveryCalls;
        return false;
    }

    void openFiles(orvel::List& files) override
    {
        std::vector<std::string> paths;
        for (int index = 0; index < files.length(); ++index)
            paths.push_back(files.objectAtPosNoRetain(index)->asString().asCString());
        m_script.openedFileLists.push_back(paths);
        m_script.ticksWhenFilesOpened = m_script.ticks;
    }

    void mainThreadSpendTime() override
    {
        int tick = ++m_script.ticks;
        if (tick >= tickLimit) {
            quitBlocked = 0;
            quitRequested = true;
            return;
        }
        if (m_script.onTick)
            m_script.onTick(*this, tick);
    }

private:
    HostScript& m_script;
};

// A fresh home and data folder for one launch of the host, and the arguments it is given.
class HostEnvironment {
public:
    HostEnvironment()
    {
        setenv("HOME", m_home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
        // No sound card here: the system's sound libraries, loaded and unloaded again, leave
        // allocations the leak checker can no longer name.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::string dataFolder() const { return m_home / "data/Tessaly"; }
    std::string runningMarker() const { return dataFolder() + "/QuillframeIntrospectRunning.log"; }

    // Runs the host with an application that follows the script, and these arguments after
    // the program name.
    int launch(HostScript& script, std::vector<std::string> arguments = {})
    {
        return launchApplication(new HostTestApplication(script), std::move(arguments));
    }

    // Runs the host with this application object, which the service deletes at the end.
    int launchApplication(orvel::AbstractApplication* application, std::vector<std::string> arguments = {})
    {
        m_arguments = { "Quillframe" };
        m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
        m_argv.clear();
        for (std::string& argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        orvel::orvelGlobal_argc = int(m_arguments.size());
        orvel::orvelGlobal_argv = m_argv.data();
        int result = orvel::ApplicationService::launch(application);
        orvel::orvelGlobal_argc = 0;
        orvel::orvelGlobal_argv = nullptr;
        return result;
    }

private:
    TemporaryFolder m_home;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
};

// A key press for the window, through SDL's queue as the keyboard sends it.
inline void pushKeyDown(uint32_t sdlWindowID, SDL_Keycode key, Uint16 modifiers)
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = sdlWindowID;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// Runs a test's body in a child process of its own. The program starts its host once per
// process (the object pool, for one, ends with the run), so each run gets a fresh process.
// The child's failures are printed by the child and make its exit status fail the test.
inline void inChildProcess(const std::function<void()>& body)
{
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // Kept up to the end, so that the display driver stays loaded and its kept
        // allocations can be told apart from the framework's.
        SDL_Init(SDL_INIT_VIDEO);
        body();
        // Workers end soon after the run; one that is still ending would race the leak
        // checker's stop of every thread, and one that never ends is a fault of its own.
        EXPECT_TRUE(orvel::Thread::waitForDetachedThreads(10.0)) << "a worker thread outlived the run";
        fflush(stdout);
        // exit, not _exit: the leak checker runs at exit.
        exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run in the child process failed, see above";
}

