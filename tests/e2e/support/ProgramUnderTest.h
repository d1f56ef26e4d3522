#pragma once

#include "e2e/support/ProgramHome.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Thrown by the driver when the program does not do what the test waits for (the test
// fails with its message, which ends with the tail of the program's output).
struct ProgramFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The real program (built with the control channel), started in a home folder on the test
// executable's virtual display and driven through its control socket. Every wait polls
// with a deadline. A program still running when this goes is killed.
class ProgramUnderTest {
public:
    static constexpr std::chrono::seconds defaultTimeout { 30 };

    explicit ProgramUnderTest(ProgramHome&, std::vector<std::string> arguments = {});
    ~ProgramUnderTest();

    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // Starts the program and connects to its channel.
    void start();
    // Starts the program without waiting for its channel: for a run that is to end by itself.
    void launch();
    bool running();
    pid_t pid() const { return m_pid; }

    // The command's answer, {"ok":..., "result" or "error"}.
    json answer(const json& request);
    // The command's result; a ProgramFailure when it failed.
    json ask(const json& request);
    json ask(const char* command) { return ask(json { { "command", command } }); }

    // Polls until the condition holds; a ProgramFailure saying `what` at the deadline.
    void waitUntil(const std::function<bool()>& condition, const std::string& what,
        std::chrono::milliseconds timeout = defaultTimeout);
    // Polls the query until the test accepts its result, and answers that result.
    json waitForQuery(const json& request, const std::function<bool(const json&)>& accepts, const std::string& what,
        std::chrono::milliseconds timeout = defaultTimeout);

    // Until the program has run that many more main ticks: what reached its event queue
    // before is handled.
    void waitForTicks(int count);

    void sendSignal(int);
    // The exit code, or 128 + the signal that ended it; a ProgramFailure (with the program
    // killed) at the deadline.
    int waitForExit(std::chrono::milliseconds timeout = defaultTimeout);

    // What the program wrote to its standard output and error.
    std::string output() const;

    const ProgramHome& home() const { return m_home; }

    // "NAME=value" entries the next start puts in the program's environment, in place of the
    // home's own of that name: a desktop without some program, for instance.
    std::vector<std::string> environment;
    // Where the program's output goes, in the home folder.
    std::string logName { "program.log" };

private:
    [[noreturn]] void fail(const std::string& what);
    std::string crashReports() const;
    void connectToChannel();
    // The next line the program answers to `request`.
    std::string readLine(std::chrono::milliseconds timeout, const json& request);
    void kill();

    ProgramHome& m_home;
    std::vector<std::string> m_arguments;
    pid_t m_pid { -1 };
    std::optional<int> m_exitStatus;
    int m_socket { -1 };
    std::string m_input;
};

} // namespace e2e
