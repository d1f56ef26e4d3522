/*
 * Checks how crash reports are written, collected and posted, using a temporary home folder and a
 * local HTTP server. Reports come either from addReport() or from a child process that crashes on
 * purpose. An upload turns the files into a dictionary of name and text, then into XML, a zipped
 * block and hexadecimal text in one form field; expectedField() builds that field independently
 * and unpacked() takes it apart again. The report folder follows from the environment and the
 * application's names, so SetUp sets both before anything asks for it.
 */
#include "platform/LocalHTTPServer.h"
#include "platform/TemporaryFolder.h"

#include "app/CrashReporter.h"
#include "media/AppIntrospect.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Preferences.h"
#include "core/RunInParallel.h"
#include "core/Thread.h"
#include "platform/linux/ApplicationNames.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so that the child gets the temporary HOME and the kind of crash set here.
extern char** environ;

using namespace orvel;

namespace fs = std::filesystem;

namespace {

const char* const scriptPath = "/fd/qf/crashlogs/externRecordCrashLog.php";

class CrashReporterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the tests away from the real user's reports and preferences.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        // With this unset the state folder falls back to .local/state below HOME, where the folder
        // below expects it.
        unsetenv("XDG_STATE_HOME");
        setApplicationNames("Quillframe", "Tessaly");
        folder = home / ".local/state/Tessaly/CrashReports";
    }

    void addReport(const std::string& name, const std::string& text)
    {
        // The folder exists only after the first report is added, so a test that adds none can
        // also cover a missing folder.
        fs::create_directories(folder);
        writeText(folder + "/" + name, text);
    }

    // The "log" field of a posted multipart body, checked to be the body's only field.
    static std::string logField(const std::string& request)
    {
        std::string boundary = boundaryOf(request);
        std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"log\"\r\n\r\n";
        std::string tail = "\r\n--" + boundary + "--\r\n";
        std::string body = bodyOf(request);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(body.rfind(head, 0), 0u);
        EXPECT_GE(body.size(), head.size() + tail.size());
        EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
        // All between the first field's head and the closing boundary is returned. A second field
        // would stay in this text and fail the comparison that follows.
        return body.substr(head.size(), body.size() - head.size() - tail.size());
    }

    // The reports as the server reads them back: hexadecimal text, zipped block, XML object.
    static std::map<std::string, std::string> unpacked(const std::string& field)
    {
        std::map<std::string, std::string> reports;
        Data zipped;
        Data xml;
        // A failure comes back as a map with one telling key, so the caller's comparison fails and
        // prints the field received.
        if (!zipped.assignBinhexed(String(field.c_str()), 0) || !xml.assignZipped(&zipped))
            return { { "damaged", field } };
        Object* object = xml.readObject();
        // Covers both a failed read and an object of another class, since a dynamic cast of null
        // is null.
        auto* dictionary = dynamic_cast<Dictionary*>(object);
        if (!dictionary)
            return { { "no dictionary", field } };
        // The lock taken with the map is held until unlock() below, after the last text has been
        // copied out.
        for (const auto& [key, value] : dictionary->getMapAndLock())
            reports[key.asCString()] = value->asString().asCString();
        dictionary->unlock();
        deleteObject(dictionary);
        return reports;
    }

    // The field the server expects for these reports: the dictionary in the XML object form,
    // zipped, then as hexadecimal text of 16 bytes a line.
    static std::string expectedField(const std::map<std::string, std::string>& reports)
    {
        Dictionary dictionary;
        for (const auto& [name, text] : reports)
            dictionary.setObject(String(name.c_str()), new String(text.c_str()));
        Data xml;
        // The mode picks the form writeObject() uses, so it has to be set first.
        xml.mode = StreamModeXML;
        xml.writeObject(&dictionary);
        Data zipped;
        EXPECT_TRUE(xml.zipTo(&zipped));
        String field;
        // 16 bytes a line give lines of 32 digits.
        zipped.binhexTo(field, 0, 16, nullptr);
        return field.asCString();
    }

    TemporaryFolder home;
    std::string folder;
};

TEST_F(CrashReporterTest, TheReportFolderIsInTheUsersStateFolder)
{
    EXPECT_EQ(CrashReporter::reportFolder().asCString(), home / ".local/state/Tessaly/CrashReports/");
    // Set with a slash at its end, which must not appear twice in the resulting path.
    setenv("XDG_STATE_HOME", (home / "state/").c_str(), 1);
    EXPECT_EQ(CrashReporter::reportFolder().asCString(), home / "state/Tessaly/CrashReports/");
    // The last part of the path has to begin with the application's name and an underscore, the
    // same start the collecting of reports looks for.
    std::string name = fs::path(CrashReporter::reportPathOfThisRun().asCString()).filename();
    EXPECT_EQ(name.rfind("Quillframe_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 6), ".crash") << name;
}

TEST_F(CrashReporterTest, NoServerIsSetUntilOneIsChosenAndWithoutOneNothingIsOffered)
{
    Preferences::init();
    // Before an address is chosen it reads as an empty string, and that alone turns the reporter
    // off.
    EXPECT_EQ(CrashReporter::serverAddress(), String());
    EXPECT_FALSE(CrashReporter::enabled());
    Preferences::setStringValue("CrashServerAddress", String("https://crash.example.org"));
    EXPECT_TRUE(CrashReporter::enabled());
    EXPECT_EQ(CrashReporter::uploadScriptAddress().asCString(), std::string("https://crash.example.org") + scriptPath);
    // Ends what init() above began, so the address chosen here does not stay for other tests.
    Preferences::cleanup();
}

namespace {

volatile int overflowDepth = 0;

// Deeper until the thread's stack runs out.
[[gnu::noinline]] void overflowStack(void* = nullptr)
{
    // Volatile, so the compiler cannot drop the buffer and every call takes at least 1 KiB of
    // stack. A stack of 8 MiB is used up in fewer than 8192 calls.
    volatile char frame[1024];
    overflowDepth = overflowDepth + 1;
    frame[0] = char(overflowDepth);
    // The compiler cannot know the value of a volatile, so it cannot treat the recursion as
    // endless and change it.
    if (overflowDepth != 0)
        overflowStack();
    // Work left after the call keeps it from becoming a jump, which would use no further stack.
    frame[1] = frame[0];
}

} // namespace

// Started by the test below as a child process: installs the report writer as the program's
// start does, notes a step of the crash journal and crashes as CRASH_REPORT_SIGNAL says: a
// signal's number, a stack overflow on a worker thread or on a thread of a parallel run, or a call to no code.
TEST(CrashReporterChild, DISABLED_CrashesOnPurpose)
{
    const char* signalText = std::getenv("CRASH_REPORT_SIGNAL");
    // Running all disabled tests by hand would also reach this one; without the variable it skips
    // instead of crashing.
    if (!signalText)
        GTEST_SKIP() << "started by the crash report test only";
    setApplicationNames("Quillframe", "Tessaly");
    ASSERT_TRUE(CrashReporter::installReportWriter(String("1.2.1"), 16));
    // The report's "Last step" line is expected to hold this action and path.
    AppIntrospect::beginAction(String("ImageToolkitImport_0"), String("/photos/beach.jpg"));
    std::string crash = signalText;
    if (crash == "worker overflow") {
        // The overflow happens on the new thread while this one sleeps in pause() until the signal
        // ends the process.
        ASSERT_TRUE(Thread::detachThread(overflowStack, nullptr));
        for (;;)
            pause();
    }
    // Part 1 overflows while the other sleeps, so the run cannot finish before the crash.
    if (crash == "parallel overflow")
        runInParallel(2, [](size_t part) { if (part == 1) overflowStack(); for (;;) pause(); }, [] {});
    if (crash == "jump to nowhere") {
        // As a call through a pointer of a freed object does.
        auto* nowhere = reinterpret_cast<void (*)()>(uintptr_t(0x20));
        // Hides the constant from the compiler, which then has to make a real call to address
        // 0x20.
        asm volatile("" : "+r"(nowhere));
        nowhere();
    }
    // abort() is called for SIGABRT, as a failing program would; other numbers are raised
    // directly, so "11" arrives as SIGSEGV without a bad memory access.
    if (std::atoi(signalText) == SIGABRT)
        std::abort();
    raise(std::atoi(signalText));
}

TEST_F(CrashReporterTest, ACrashLeavesTheProgramsOwnReportWhichTheNextStartSends)
{
    struct Case {
        std::string crash;
        int signal;
        const char* line;
    };
    // An overflow leaves no room on the thread's own stack, so the handler can only write those
    // reports from a separate signal stack, on worker threads and on those of a parallel run
    // alike.
    const Case cases[] = { { "11", SIGSEGV, "Signal: 11 (SIGSEGV)\n" }, { "6", SIGABRT, "Signal: 6 (SIGABRT)\n" },
        { "worker overflow", SIGSEGV, "Signal: 11 (SIGSEGV)\n" }, { "parallel overflow", SIGSEGV, "Signal: 11 (SIGSEGV)\n" },
        { "jump to nowhere", SIGSEGV, "Jumped to 0x20, where no code is; from the caller:\n" } };
    for (const Case& c : cases) {
        // Removes the previous case's report, as exactly one is expected below.
        fs::remove_all(folder);
        // The child is this same test program, started anew and narrowed to the crashing test by
        // its filter.
        std::string program = fs::read_symlink("/proc/self/exe");
        std::string filter = "--gtest_filter=CrashReporterChild.DISABLED_CrashesOnPurpose";
        char* argv[] = { program.data(), filter.data(), const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr };
        // Must be set before the spawn, which copies the environment, and is removed again right
        // after it.
        setenv("CRASH_REPORT_SIGNAL", c.crash.c_str(), 1);
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
        unsetenv("CRASH_REPORT_SIGNAL");
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The signal still ends the process as it would have.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.crash;
        // The writer has to pass the signal on after its work; a normal exit or another signal
        // would hide the crash from the parent.
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.crash;

        // What the next start sends.
        auto* reports = new Dictionary;
        reports->retain();
        // Reads the folder the way an upload does, so a report that was written but would not be
        // collected fails here too.
        ASSERT_TRUE(CrashReporter::collectReports(CrashReporter::reportFolder(), reports));
        std::map<std::string, std::string> found;
        for (const auto& [name, text] : reports->getMapAndLock())
            found[name.asCString()] = text->asString().asCString();
        reports->unlock();
        reports->release();
        ASSERT_EQ(found.size(), 1u) << c.crash;
        const auto& [name, report] = *found.begin();
        // The key is the bare file name, without the folders of the user's machine.
        EXPECT_EQ(name, fs::path(name).filename().string());
        EXPECT_EQ(name.rfind("Quillframe_", 0), 0u) << name;
        // The child's process number ties the report to this very crash.
        for (const std::string& line : { std::string("Program: Quillframe\n"), std::string("Version: 1.2.1 (build 16)\n"),
                 std::string(c.line), std::string("Process: ") + std::to_string(child) + "\n",
                 std::string("Last step: ImageToolkitImport_0: /photos/beach.jpg\n") })
            EXPECT_NE(report.find(line), std::string::npos) << line << "in\n" << report;
        // At least the frames of the crashing test, each with its address.
        size_t backtrace = report.find("Backtrace:\n");
        ASSERT_NE(backtrace, std::string::npos) << report;
        std::string frames = report.substr(backtrace);
        EXPECT_NE(frames.find("app_CrashReporterTest"), std::string::npos) << report;
        EXPECT_NE(frames.find("[0x"), std::string::npos) << report;
    }
}

TEST_F(CrashReporterTest, OnlyThisApplicationsReportsArePostedToTheScriptWithTheInstallationAndBuild)
{
    addReport("Quillframe_2026-12-01_host.crash", "Process: Quillframe [812]\nThread 0 Crashed\n");
    // The byte E9 alone is not valid UTF-8, yet it must arrive as é, and the control character 01
    // must survive the XML form.
    addReport("Quillframe_2026-12-02_host.crash", std::string("caf\xe9 \x01 end", 10));
    // These four must stay behind: a settings file, a name that only contains the application's,
    // another application's report and one whose name differs in case.
    addReport("Quillframe.plist", "<plist/>");
    addReport("com.tessaly.Quillframe.plist.crash", "settings");
    addReport("Otherapp_2026-12-01_host.crash", "not ours");
    addReport("quillframe_lower.crash", "not ours either");
    // A report that cannot be read is sent empty.
    fs::create_directories(folder + "/Quillframe_unreadable.crash");

    LocalHTTPServer server(200, "ok");
    WebRequestLimits limits;
    // Bounds the wait if the server does not answer.
    limits.totalSeconds = 5;
    EXPECT_TRUE(CrashReporter::upload(
        String(folder.c_str()), "abc", String(server.url(scriptPath).c_str()), 16, limits));
    std::string request = server.request();
    EXPECT_EQ(request.rfind(std::string("POST ") + scriptPath + "?id=abc&version=16 HTTP/1.1\r\n", 0), 0u) << request;

    std::string field = logField(request);
    // Compares the exact text of the field, while the next check shows that it can also be read
    // back into the same reports.
    EXPECT_EQ(field, expectedField({ { "Quillframe_2026-12-01_host.crash", "Process: Quillframe [812]\nThread 0 Crashed\n" },
                         { "Quillframe_2026-12-02_host.crash", "café \x01 end" }, { "Quillframe_unreadable.crash", "" } }));
    EXPECT_EQ(unpacked(field),
        (std::map<std::string, std::string> {
            { "Quillframe_2026-12-01_host.crash", "Process: Quillframe [812]\nThread 0 Crashed\n" },
            { "Quillframe_2026-12-02_host.crash", "café \x01 end" },
            { "Quillframe_unreadable.crash", "" },
        }));
    // Hexadecimal text: the size in 8 digits, then 16 bytes a line, no indentation.
    EXPECT_EQ(field.find_first_not_of("0123456789ABCDEFabcdef\n"), std::string::npos);
    size_t firstLineEnd = field.find('\n');
    EXPECT_EQ(firstLineEnd, 8u);
    // The size line ends at index 8, so the second line ends at 8 + 1 + 32 = 41.
    EXPECT_EQ(field.find('\n', firstLineEnd + 1), firstLineEnd + 1 + 32);
    EXPECT_TRUE(fs::exists(folder + "/Quillframe_2026-12-01_host.crash")) << "reports stay where they are";
}

TEST_F(CrashReporterTest, TheInstallationCannotChangeTheAddressBeyondItsOwnValue)
{
    LocalHTTPServer server(200, "ok");
    addReport("Quillframe_1.crash", "one");
    // The id holds characters with a meaning in an address. Left as it is, its & would add a
    // second version and its # would cut off the rest.
    CrashReporter::upload(String(folder.c_str()), "a b&version=99#x/é", String(server.url(scriptPath).c_str()), 16,
        WebRequestLimits());
    // Each special byte is percent-encoded, é as the two bytes C3 A9 of its UTF-8 form, and the
    // real version still follows as 16.
    EXPECT_EQ(server.request().rfind(std::string("POST ") + scriptPath + "?id=a%20b%26version%3D99%23x%2F%C3%A9&version=16 "
                                                                          "HTTP/1.1\r\n",
                  0),
        0u)
        << server.request();
}

TEST_F(CrashReporterTest, WithoutAFolderOrAReportNothingIsPosted)
{
    struct Case {
        const char* name;
        bool folder;
        std::vector<std::string> reports;
    } cases[] = {
        { "no folder", false, { } },
        { "empty folder", true, { } },
        { "only others' reports and settings", true, { "Otherapp_1.crash", "Quillframe.plist" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        if (c.folder)
            fs::create_directories(folder);
        for (const std::string& report : c.reports)
            addReport(report, "text");
        // A new server for each case, so a request can only come from that case.
        LocalHTTPServer server(200, "ok");
        WebRequestLimits limits;
        limits.totalSeconds = 2;
        // Nothing to send counts as false, the same for a missing folder as for one without
        // matching reports.
        EXPECT_FALSE(CrashReporter::upload(
            String(folder.c_str()), "abc", String(server.url(scriptPath).c_str()), 16, limits));
        EXPECT_EQ(server.request(), "");
    }
}

TEST_F(CrashReporterTest, AReportsSizeIsKnownBeforeItIsReadAndNoFIFOIsOpened)
{
    addReport("Quillframe_small.crash", "Signal: 11\n");
    // One byte over the limit. Such a report is not cut short but sent with an empty text.
    addReport("Quillframe_huge.crash", std::string(CrashReporter::maximumReportBytes + 1, 'x'));
    // Reading a FIFO would wait for a writer that never comes.
    ASSERT_EQ(mkfifo((folder + "/Quillframe_fifo.crash").c_str(), 0600), 0);
    auto* reports = new Dictionary;
    reports->retain();
    ASSERT_TRUE(CrashReporter::collectReports(String(folder.c_str()), reports));
    std::map<std::string, std::string> found;
    for (const auto& [name, text] : reports->getMapAndLock())
        found[name.asCString()] = text->asString().asCString();
    reports->unlock();
    reports->release();
    // The two that are not read keep their names in the collection, so it still shows that they
    // were there.
    EXPECT_EQ(found,
        (std::map<std::string, std::string> {
            { "Quillframe_fifo.crash", "" }, { "Quillframe_huge.crash", "" }, { "Quillframe_small.crash", "Signal: 11\n" } }));
}

TEST_F(CrashReporterTest, TheReportsTogetherStayWithinTheUploadsBound)
{
    std::string large(CrashReporter::maximumReportBytes, 'r');
    // As many reports as fit whole, and two more that cannot. If four fitted, six files would be
    // written.
    int count = int(CrashReporter::maximumUploadBytes / CrashReporter::maximumReportBytes) + 2;
    for (int i = 0; i < count; ++i)
        addReport("Quillframe_" + std::to_string(i) + ".crash", large);
    auto* reports = new Dictionary;
    reports->retain();
    ASSERT_TRUE(CrashReporter::collectReports(String(folder.c_str()), reports));
    long long total = 0;
    int full = 0;
    for (const auto& [name, text] : reports->getMapAndLock()) {
        total += text->asString().length();
        full += text->asString().length() > 0 ? 1 : 0;
    }
    reports->unlock();
    // Reports beyond the bound stay as entries with empty texts, so the count is that of the
    // files.
    EXPECT_EQ(reports->length(), count);
    reports->release();
    EXPECT_LE(total, CrashReporter::maximumUploadBytes);
    // Since all reports are of the largest size, exactly the quotient of the two limits arrives in
    // full.
    EXPECT_EQ(full, int(CrashReporter::maximumUploadBytes / CrashReporter::maximumReportBytes));
}

TEST_F(CrashReporterTest, SendingRunsOnAThreadOfItsOwnFromTheReportFolder)
{
    addReport("Quillframe_1.crash", "one");
    LocalHTTPServer server(200, "ok");
    // Takes no folder, so it reads the one that follows from the environment set in SetUp.
    CrashReporter::sendLastCrashLog("id1", String(server.url(scriptPath).c_str()), 16);
    std::string request;
    // The upload runs on another thread, so its request is polled for, 500 times 10 ms or about
    // five seconds at most.
    for (int wait = 0; wait < 500 && request.empty(); ++wait) {
        usleep(10'000);
        request = server.request();
    }
    EXPECT_EQ(request.rfind(std::string("POST ") + scriptPath + "?id=id1&version=16 ", 0), 0u);
    EXPECT_EQ(unpacked(logField(request)), (std::map<std::string, std::string> { { "Quillframe_1.crash", "one" } }));
}

} // namespace
