/*
 * Starts the program as a child process and talks to it over a Unix socket, one line of JSON for
 * each request and one for each answer. start launches it and connects; after that ask, and the
 * waits built on it, go through answer and readLine. Failures of the channel, an answer or a wait
 * meet in fail, which kills the program and throws ProgramFailure with the end of its log and its
 * crash reports. One object can be started again after its program has ended, and its state is the
 * pid, the exit status, the socket and the input not yet used.
 */
#include "e2e/support/ProgramUnderTest.h"

#include "e2e/support/TestPicture.h"
#include "e2e/support/TiedChild.h"
#include "e2e/support/VirtualDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// A pause between two polls of something the program does not announce.
void pollInterval() { poll(nullptr, 0, 10); }

// Every thread's stack of a program that stopped answering, read by gdb where it is installed:
// a hang seen once is then found from its report.
std::string threadStacks(pid_t pid)
{
    if (access("/usr/bin/gdb", X_OK) != 0)
        return "(no gdb to read the program's threads)";
    try {
        // The time limit keeps a stuck gdb from hanging the test as well. A failure here becomes
        // text, so the report of the hang itself is not lost.
        return fixtureToolOutput({ "timeout", "60", "/usr/bin/gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex",
            "thread apply all bt 30" });
    } catch (const ProgramFailure& failure) {
        return std::string("(gdb could not read the program's threads: ") + failure.what() + ")";
    }
}

// Only what the program needs: the rest of the test's environment stays out.
std::vector<std::string> environmentOf(const ProgramHome& home)
{
    std::vector<std::string> variables { "DISPLAY=" + VirtualDisplay::shared().name(),
        "HOME=" + home.path().string(), "XDG_DATA_HOME=" + home.dataHome().string(),
        "XDG_CONFIG_HOME=" + home.configHome().string(), "XDG_CACHE_HOME=" + (home.path() / "cache").string(),
        "XDG_RUNTIME_DIR=" + home.runtimeFolder().string(),
        "ORVEL_CONTROL_SOCKET=" + home.controlSocket().string(), "LIBGL_ALWAYS_SOFTWARE=1", "LANG=C.UTF-8",
        "NO_AT_BRIDGE=1" };
    // A variable the test does not have is left out, not passed on empty.
    for (const char* kept : { "PATH", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS", "ORVEL_LOCK_ORDER", "ORVEL_LOCK_ORDER_LOG" }) {
        if (const char* value = getenv(kept))
            variables.push_back(std::string(kept) + "=" + value);
    }
    return variables;
}

} // namespace

// The home cannot be copied and is held by reference, so it must outlive this object.
ProgramUnderTest::ProgramUnderTest(ProgramHome& home, std::vector<std::string> arguments)
    : m_home(home)
    , m_arguments(std::move(arguments))
{
}

ProgramUnderTest::~ProgramUnderTest()
{
    // The program is ended and reaped here, so it no longer writes into the home when that is
    // removed.
    kill();
    if (m_socket >= 0)
        close(m_socket);
}

void ProgramUnderTest::start()
{
    // A socket's file stays behind when its program is killed, and binding to a path that exists
    // fails. Removing a file that is not there does nothing.
    std::filesystem::remove(m_home.controlSocket());
    launch();
    connectToChannel();
}

void ProgramUnderTest::launch()
{
    TiedChild child;
    child.arguments = { QUILLFRAME_PROGRAM };
    child.arguments.insert(child.arguments.end(), m_arguments.begin(), m_arguments.end());
    child.environment = environmentOf(m_home);
    for (const std::string& entry : environment) {
        // The name is compared with its equals sign: LANG=fr replaces LANG=C.UTF-8 but would leave
        // LANGUAGE alone. Entries must have the form NAME=value.
        std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(child.environment, [&](const std::string& kept) { return kept.rfind(name, 0) == 0; });
        child.environment.push_back(entry);
    }
    child.workingFolder = m_home.path().string();
    child.outputFile = (m_home.path() / logName).string();
    m_pid = child.start();
    if (m_pid < 0)
        throw ProgramFailure(std::string("cannot start ") + QUILLFRAME_PROGRAM);
    // The status of an earlier run would make running() say no for the new process.
    m_exitStatus.reset();
}

void ProgramUnderTest::connectToChannel()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    // Bytes left from an earlier connection would otherwise be taken as the answer to the first
    // request on this one.
    m_input.clear();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, m_home.controlSocket().c_str(), sizeof(address.sun_path) - 1);
    waitUntil(
        [&] {
            // Each try takes a new socket, since the state of one whose connect failed is not
            // specified.
            int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(candidate, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
                m_socket = candidate;
                return true;
            }
            close(candidate);
            // A program that died at its start is reported at once, not after the whole timeout.
            if (!running())
                fail("the program ended before its control channel opened");
            pollInterval();
            return false;
        },
        "the program's control channel");
}

bool ProgramUnderTest::running()
{
    // Once the process has been reaped its pid may belong to another, so it is not asked about
    // again.
    if (m_pid <= 0 || m_exitStatus)
        return false;
    int status;
    pid_t ended = waitpid(m_pid, &status, WNOHANG);
    if (ended == 0)
        return true;
    // An end by signal is coded as shells do it, 128 plus the signal: 139 for SIGSEGV, which is
    // 11.
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

json ProgramUnderTest::answer(const json& request)
{
    if (m_socket < 0)
        fail("not connected");
    std::string line = request.dump() + "\n";
    // dump() escapes line breaks inside strings, so a request stays one line. MSG_NOSIGNAL turns a
    // closed channel into an error here instead of a SIGPIPE that would end the test.
    if (send(m_socket, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
        fail("cannot send " + request.dump());
    // Without exceptions the parser returns a discarded value, so an unreadable answer also goes
    // through fail and brings the log.
    json reply = json::parse(readLine(defaultTimeout, request), nullptr, false);
    if (reply.is_discarded())
        fail("unreadable answer to " + request.dump());
    return reply;
}

json ProgramUnderTest::ask(const json& request)
{
    json reply = answer(request);
    // An answer without "ok" counts as a refusal. A caller that expects a refusal must use answer,
    // since this one kills the program.
    if (!reply.value("ok", false))
        fail(request.dump() + " failed: " + reply.value("error", std::string("?")));
    return reply["result"];
}

std::string ProgramUnderTest::readLine(std::chrono::milliseconds timeout, const json& request)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        size_t end = m_input.find('\n');
        if (end != std::string::npos) {
            std::string line = m_input.substr(0, end);
            // Only the line and its break are taken out; what was received after it stays for the
            // next call.
            m_input.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            // The stacks must be read before fail, which kills the program.
            std::string stacks = running() ? threadStacks(m_pid) : "";
            if (stacks.size() > 200000)
                stacks = stacks.substr(0, 200000) + "...";
            fail("no answer from the program to " + request.dump() + "\n--- its threads:\n" + stacks);
        }
        pollfd waiting { m_socket, POLLIN, 0 };
        // A timeout or an interrupted poll goes round again, and the deadline check above decides
        // whether to give up.
        if (poll(&waiting, 1, int(left)) <= 0)
            continue;
        char buffer[65536];
        ssize_t count = recv(m_socket, buffer, sizeof(buffer), 0);
        if (count > 0)
            m_input.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            fail("the program closed its control channel");
    }
}

void ProgramUnderTest::waitUntil(
    const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    // The condition is tried at least once, and the clock is read only between tries. There is no
    // pause here: a condition that asks the program is held back by the answer, and one that does
    // not must pause by itself.
    while (!condition()) {
        if (Clock::now() > deadline)
            fail("timed out waiting for " + what);
    }
}

json ProgramUnderTest::waitForQuery(const json& request, const std::function<bool(const json&)>& accepts,
    const std::string& what, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    // Each question takes a main tick of the program: no pause is needed between two.
    for (;;) {
        json result = ask(request);
        if (accepts(result))
            return result;
        if (Clock::now() > deadline)
            fail("timed out waiting for " + what + " (last answer: " + result.dump().substr(0, 2000) + ")");
    }
}

void ProgramUnderTest::waitForTicks(int count)
{
    // The target is counted from the tick at the call: 100 now and a count of 30 wait for 130 or
    // more.
    uint64_t now = ask("hello")["mainTicks"];
    waitForQuery({ { "command", "hello" } },
        [&](const json& hello) { return hello["mainTicks"].get<uint64_t>() >= now + uint64_t(count); },
        std::to_string(count) + " main ticks");
}

void ProgramUnderTest::sendSignal(int signal)
{
    // running() comes first so that a pid already reaped, and perhaps given to another process,
    // gets no signal.
    if (running())
        ::kill(m_pid, signal);
}

int ProgramUnderTest::waitForExit(std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() > deadline)
            fail("timed out waiting for the program to end");
        pollInterval();
    }
    // Closing the channel makes a later request fail as not connected until the next start.
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    return m_exitStatus.value_or(-1);
}

std::string ProgramUnderTest::output() const { return ProgramHome::readFile(m_home.path() / logName); }

void ProgramUnderTest::kill()
{
    if (!running())
        return;
    ::kill(m_pid, SIGKILL);
    int status;
    // The wait blocks until the process is reaped, so no zombie is left; a signal that interrupts
    // it only repeats it.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    m_exitStatus = 128 + SIGKILL;
}

namespace {

// libtiff warns of every private tag it meets, a line each: in a failure's tail those lines
// would leave no room for the program's own messages.
std::string withoutTagWarnings(const std::string& log)
{
    static const std::string warning = "TIFFFieldWithTag: Internal error, unknown tag";
    std::string kept;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // The end lies past the line break, so kept lines stay whole; a last line without a break
        // runs to the end of the log.
        end = end == std::string::npos ? log.size() : end + 1;
        if (log.compare(start, warning.size(), warning) != 0)
            kept.append(log, start, end - start);
        start = end;
    }
    return kept;
}

} // namespace

void ProgramUnderTest::fail(const std::string& what)
{
    // The program is stopped before its output is read, so the log no longer grows. The warnings
    // are taken out before the cut, so the last 4000 characters hold useful lines. This never
    // returns, and callers rely on that.
    kill();
    std::string log = withoutTagWarnings(output());
    if (log.size() > 4000)
        log = "..." + log.substr(log.size() - 4000);
    throw ProgramFailure(what + "\n--- program output:\n" + log + crashReports());
}

// The reports the program wrote of a fatal signal, which go with the home when the test ends.
std::string ProgramUnderTest::crashReports() const
{
    std::string found;
    std::error_code error;
    // environmentOf sets no XDG_STATE_HOME, whose standard default is this folder under HOME. When
    // the folder does not exist the error code is set and the loop does not run, so a failure
    // without a crash adds nothing.
    for (std::filesystem::recursive_directory_iterator entry(m_home.path() / ".local" / "state", error), end;
         !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() != ".crash")
            continue;
        found += "\n--- " + entry->path().filename().string() + ":\n" + ProgramHome::readFile(entry->path()).substr(0, 8000);
    }
    return found;
}

} // namespace e2e
