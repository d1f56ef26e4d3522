#include "platform/HostTestApplication.h"

#include "core/FileFaults.h"
#include "core/Preferences.h"
#include "app/SubsystemOrder.h"
#include "media/AppIntrospect.h"
#include "platform/linux/ApplicationNames.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel;

namespace {

constexpr int quitCommand = -1;
const char* const childModeVariable = "ORVEL_JOURNAL_CHILD";
const char* const childPipeVariable = "ORVEL_JOURNAL_PIPE";
const char* const loadAction = "FreeImageImport_1";
const char* const loadedPath = "/photos/Été à Genève.jpg";

// The child's side: a run of the host in a fresh process. In "crash" mode it tells the
// parent once launched and keeps running until it is killed; in "clean" mode it quits.
TEST(AppIntrospectChild, DISABLED_Run)
{
    const char* mode = getenv(childModeVariable);
    if (!mode)
        GTEST_SKIP() << "started by the tests below";
    int pipe = atoi(getenv(childPipeVariable));
    bool crash = std::string(mode) == "crash";
    HostScript script;
    script.onTick = [&](AbstractApplication& application, int tick) {
        if (tick != 1)
            return;
        if (crash) {
            AppIntrospect::beginAction(loadAction, loadedPath);
            (void)!write(pipe, "L", 1);
        } else {
            application.handleMenuMessage(quitCommand);
        }
    };
    // Kept up for the whole process, as inChildProcess does.
    SDL_Init(SDL_INIT_VIDEO);
    auto* application = new HostTestApplication(script);
    // The program's whole start and stop, whose last step ends the journal.
    SubsystemOrder::install();
    ApplicationService::launch(application);
    (void)!write(pipe, "E", 1);
}

class AppIntrospectTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
    }

    // Starts this test program again, running only the child's side; answers its pid and
    // the pipe on which it reports.
    pid_t startChild(const char* mode, int& reports)
    {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            // The child's own test report would only interleave with the parent's.
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            setenv(childModeVariable, mode, 1);
            setenv(childPipeVariable, std::to_string(ends[1]).c_str(), 1);
            char filter[] = "--gtest_filter=AppIntrospectChild.DISABLED_Run";
            char disabled[] = "--gtest_also_run_disabled_tests";
            char program[] = "/proc/self/exe";
            char* arguments[] = { program, filter, disabled, nullptr };
            execv(program, arguments);
            _exit(127);
        }
        close(ends[1]);
        reports = ends[0];
        return child;
    }

    static char nextReport(int reports)
    {
        char report = 0;
        return read(reports, &report, 1) == 1 ? report : 0;
    }

    static int exitStatus(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    TemporaryFolder home;
};

TEST_F(AppIntrospectTest, ARunKilledAfterLaunchIsReportedAtTheNextStart)
{
    int reports = -1;
    pid_t child = startChild("crash", reports);
    ASSERT_EQ(nextReport(reports), 'L');
    kill(child, SIGKILL);
    int status = exitStatus(child);
    close(reports);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(std::filesystem::exists(AppIntrospect::runningMarkerPath().asCString()));
    EXPECT_EQ(contentsOf(AppIntrospect::runningMarkerPath().asCString()), "Running");
    EXPECT_FALSE(AppIntrospect::wasClosedProperly());
    // The file being loaded is named by the action it died in, accents and all.
    String info("untouched");
    EXPECT_FALSE(AppIntrospect::actionDidFinish(loadAction, info));
    EXPECT_EQ(info.asCString(), loadedPath);
    EXPECT_FALSE(AppIntrospect::actionDidFinish(loadAction, info));
    AppIntrospect::finishAction(loadAction);
    EXPECT_TRUE(AppIntrospect::actionDidFinish(loadAction, info));
}

TEST_F(AppIntrospectTest, ACleanEndRemovesTheMarker)
{
    int reports = -1;
    pid_t child = startChild("clean", reports);
    EXPECT_EQ(nextReport(reports), 'E');
    int status = exitStatus(child);
    close(reports);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::is_directory(home / "data/Tessaly"));
    EXPECT_TRUE(AppIntrospect::wasClosedProperly());
}

TEST_F(AppIntrospectTest, WithinARunTheAnswerIsThePreviousRunsNotTheLiveMarker)
{
    std::filesystem::create_directories(home / "data/Tessaly");
    std::string marker = AppIntrospect::runningMarkerPath().asCString();
    EXPECT_TRUE(AppIntrospect::wasClosedProperly());
    AppIntrospect::begin();
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_TRUE(AppIntrospect::wasClosedProperly()) << "this run's own marker is no crash of the previous one";
    AppIntrospect::finish();
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(AppIntrospect::wasClosedProperly());

    // A marker left by a run that died: every answer of the next run says so.
    String("Running").writeToFile(String(marker.c_str()));
    EXPECT_FALSE(AppIntrospect::wasClosedProperly());
    AppIntrospect::begin();
    EXPECT_FALSE(AppIntrospect::wasClosedProperly());
    AppIntrospect::finish();
    EXPECT_TRUE(AppIntrospect::wasClosedProperly());
    String info("untouched");
    EXPECT_TRUE(AppIntrospect::actionDidFinish("Thesaurus", info));
    EXPECT_EQ(info.asCString(), "untouched");
}

// The marker's job is to be there for a crash of the program: the start does not wait for
// the disk to take it, and a disk that cannot sync leaves it in place all the same.
TEST_F(AppIntrospectTest, TheRunningMarkerIsInPlaceWithoutWaitingForTheDisk)
{
    std::filesystem::create_directories(home / "data/Tessaly");
    std::string marker = AppIntrospect::runningMarkerPath().asCString();
    FileFaults::failNext(FileStep::sync, 1, EIO, "IntrospectRunning");
    AppIntrospect::begin();
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(contentsOf(marker), "Running");
    FileFaults::clear();
    AppIntrospect::finish();
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(AppIntrospectTest, APreferenceFileThatARunDiedReadingIsKeptAsideNotRead)
{
    std::filesystem::create_directories(home / "data/Tessaly");
    std::string file = home / "data/Tessaly/QuillframePrefs.xml";
    writeText(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<dictionary>\n"
        "<key>count</key><integer>5</integer>\n</dictionary>\n</OrvelStruct>\n");
    AppIntrospect::beginAction("Preferences", "preferences");

    Preferences::init();
    EXPECT_EQ(Preferences::integerValue("count", 1), 1);
    String info;
    EXPECT_TRUE(AppIntrospect::actionDidFinish("Preferences", info));
    Preferences::cleanup();
    EXPECT_TRUE(std::filesystem::exists(file + ".unreadable"));

    // The next start reads the file normally again.
    std::filesystem::rename(file + ".unreadable", file);
    Preferences::init();
    EXPECT_EQ(Preferences::integerValue("count", 1), 5);
    EXPECT_TRUE(AppIntrospect::actionDidFinish("Preferences", info));
    Preferences::cleanup();
}

} // namespace

// A run ended by a signal did not crash: the next start finds its marker (its changes are
// recovered as after a kill) but no action to blame, and none begun after the signal.
TEST_F(AppIntrospectTest, ARunEndedByASignalLeavesItsMarkerButNoActionToBlame)
{
    std::filesystem::create_directories(home / "data/Tessaly");
    pid_t child = fork();
    if (child == 0) {
        AppIntrospect::begin();
        AppIntrospect::beginAction(loadAction, loadedPath);
        AppIntrospect::beginAction("PreferencesWrite", "settings");
        AppIntrospect::endAtSignal();
        AppIntrospect::beginAction("FreeImageImport_2", "/photos/later.jpg");
        _exit(0);
    }
    ASSERT_TRUE(WIFEXITED(exitStatus(child)));
    EXPECT_FALSE(AppIntrospect::wasClosedProperly());
    String info;
    for (const char* action : { loadAction, "PreferencesWrite", "FreeImageImport_2" })
        EXPECT_TRUE(AppIntrospect::actionDidFinish(action, info)) << action << ": " << info.asCString();
}
