#include "platform/HostTestApplication.h"

#include "core/String.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/OrvelAppDelegate.h"
#include "ui/Clipboard.h"

// After the framework's headers: the X headers' macros would meet their names.
#include "platform/ClipboardPeers.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel;

namespace {

constexpr int quitCommand = -1;

void pushQuitEvent()
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

class TerminationTest : public testing::Test {
protected:
    HostEnvironment environment;
    HostScript script;
};

TEST_F(TerminationTest, QuitCommandEndsTheRunThroughEveryStep)
{
    inChildProcess([&] {
        script.onTick = [](AbstractApplication& application, int tick) {
            if (tick == 3)
                application.handleMenuMessage(quitCommand);
        };
        EXPECT_EQ(environment.launch(script), 0);
        EXPECT_EQ(script.wantsTerminateCalls, 1);
        EXPECT_EQ(script.willTerminateCalls, 1);
        // The tick that asked, then the last one after willTerminate.
        EXPECT_EQ(script.ticks, 4);
        EXPECT_FALSE(std::filesystem::exists(environment.runningMarker()));
        EXPECT_EQ(OrvelAppDelegate::mainDelegate(), nullptr);
    });
}

TEST_F(TerminationTest, ACancelledQuitStaysCancelled)
{
    inChildProcess([&] {
        script.terminateAnswers = { AbstractApplication::TerminateCancel };
        script.onTick = [this](AbstractApplication& application, int tick) {
            if (tick == 2)
                application.handleMenuMessage(quitCommand);
            // Ten ticks later nobody has asked again: the cancelled request is gone.
            if (tick == 12) {
                EXPECT_EQ(script.wantsTerminateCalls, 1);
                EXPECT_FALSE(application.quitRequested);
                application.handleMenuMessage(quitCommand);
            }
        };
        environment.launch(script);
        EXPECT_EQ(script.wantsTerminateCalls, 2);
        EXPECT_EQ(script.willTerminateCalls, 1);
    });
}

TEST_F(TerminationTest, ALaterAnswerIsRefusedThenConfirmed)
{
    inChildProcess([&] {
        script.terminateAnswers = { AbstractApplication::TerminateLater, AbstractApplication::TerminateLater };
        script.onTick = [this](AbstractApplication& application, int tick) {
            if (tick == 2)
                application.handleMenuMessage(quitCommand);
            // While the answer is awaited, further requests are not asked again.
            if (tick == 3)
                pushQuitEvent();
            if (tick == 5) {
                EXPECT_EQ(script.wantsTerminateCalls, 1);
                application.confirmTerminate(false);
            }
            if (tick == 8) {
                EXPECT_EQ(script.willTerminateCalls, 0);
                application.handleMenuMessage(quitCommand);
            }
            if (tick == 10)
                application.confirmTerminate(true);
        };
        environment.launch(script);
        EXPECT_EQ(script.wantsTerminateCalls, 2);
        EXPECT_EQ(script.willTerminateCalls, 1);
        EXPECT_EQ(script.ticks, 11);
    });
}

TEST_F(TerminationTest, NothingQuitsWhileQuittingIsBlocked)
{
    inChildProcess([&] {
        script.onTick = [this](AbstractApplication& application, int tick) {
            if (tick == 2) {
                application.quitBlocked += 1;
                application.handleMenuMessage(quitCommand);
                EXPECT_FALSE(application.quitRequested);
                MenuItem quit(quitCommand, String("Quit"), false, 'q', 0, orvel_LanguageAny);
                application.updateMenuItem(&quit);
                EXPECT_FALSE(quit.enabled);
                // The system's request (a signal, a logout) is refused without asking.
                pushQuitEvent();
            }
            if (tick == 6) {
                EXPECT_EQ(script.wantsTerminateCalls, 0);
                application.quitBlocked -= 1;
                pushQuitEvent();
            }
        };
        environment.launch(script);
        EXPECT_EQ(script.wantsTerminateCalls, 1);
        EXPECT_GE(script.ticks, 6);
    });
}

// A logout's SIGTERM waits for no answer. With nothing kept for recovery the run ends as after
// the Quit command, once no job blocks quitting; a question the application would ask is not.
TEST_F(TerminationTest, SIGTERMEndsTheRunWithoutAskingOnceQuittingIsNoLongerBlocked)
{
    inChildProcess([&] {
        script.terminateAnswers = { AbstractApplication::TerminateLater };
        script.onTick = [this](AbstractApplication& application, int tick) {
            if (tick == 2) {
                application.quitBlocked += 1;
                kill(getpid(), SIGTERM);
            }
            if (tick == 6) {
                EXPECT_EQ(script.keepForRecoveryCalls, 0);
                application.quitBlocked -= 1;
            }
        };
        EXPECT_EQ(environment.launch(script), 0);
        EXPECT_EQ(script.keepForRecoveryCalls, 1);
        EXPECT_EQ(script.wantsTerminateCalls, 0);
        EXPECT_EQ(script.willTerminateCalls, 1);
        EXPECT_EQ(script.ticks, 7);
        EXPECT_FALSE(std::filesystem::exists(environment.runningMarker()));
    });
}

// What the application kept is what the next start recovers after a kill: the process ends by
// the signal, with no shutdown step after the keeping.
TEST_F(TerminationTest, SIGTERMEndsTheProcessByTheSignalOnceTheApplicationKeptItsWorkForRecovery)
{
    // Writes down, where the parent can read it, what the child process went through.
    class Recorder : public HostTestApplication {
    public:
        Recorder(HostScript& script, std::string steps)
            : HostTestApplication(script)
            , m_steps(std::move(steps))
        {
        }
        bool keepForRecoveryAtSignal() override
        {
            std::ofstream(m_steps, std::ios::app) << "kept ";
            return true;
        }
        void willTerminate() override { std::ofstream(m_steps, std::ios::app) << "terminated "; }

    private:
        std::string m_steps;
    };
    TemporaryFolder folder;
    std::string steps = folder / "steps";
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        SDL_Init(SDL_INIT_VIDEO);
        script.onTick = [](AbstractApplication&, int tick) {
            if (tick == 2)
                kill(getpid(), SIGTERM);
        };
        environment.launchApplication(new Recorder(script, steps));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(contentsOf(steps), "kept ");
}

// Copied while the program is active, so never written out on a deactivation: at the end the
// clip reaches the system's clipboard and its manager, which keeps it after the program.
TEST_F(TerminationTest, WhatTheProgramCopiedIsHandedToTheClipboardManagerAtTheEnd)
{
    inChildProcess([&] {
        test::ClipboardManagerPeer manager;
        ASSERT_TRUE(manager.ownsTheSelection());
        script.onTick = [](AbstractApplication& application, int tick) {
            if (tick == 2) {
                Clipboard::setClip(new String("copied, then quit \u2713"), ClipboardFromProgram);
                application.handleMenuMessage(quitCommand);
            }
        };
        EXPECT_EQ(environment.launch(script), 0);
        EXPECT_EQ(manager.saved(), (std::vector<std::string> { "copied, then quit \u2713" }));
    });
}

TEST_F(TerminationTest, FilesOfTheCommandLineAndOfEarlyRequestsReachTheApplicationOnceAfterLaunch)
{
    inChildProcess([&] {
        script.onLaunch = [this](AbstractApplication&) {
            // Still launching: held with the command line's files, not in their place.
            OrvelAppDelegate::mainDelegate()->openFilesNotice({ String("/photos/c.jpg") });
            EXPECT_TRUE(script.openedFileLists.empty());
        };
        script.onTick = [](AbstractApplication& application, int tick) {
            if (tick == 2)
                OrvelAppDelegate::mainDelegate()->openFilesNotice({ String("/photos/after.jpg") });
            if (tick == 3)
                application.handleMenuMessage(quitCommand);
        };
        environment.launch(script, { "-psn_0_1", "/photos/a.jpg", "/photos/b é.jpg", "--", "-dash.jpg" });
        std::vector<std::vector<std::string>> expected {
            { "/photos/a.jpg", "/photos/b é.jpg", "-dash.jpg", "/photos/c.jpg" },
            { "/photos/after.jpg" },
        };
        EXPECT_EQ(script.openedFileLists, expected);
        EXPECT_EQ(script.ticksAtLaunch, 0);
    });
}

} // namespace
