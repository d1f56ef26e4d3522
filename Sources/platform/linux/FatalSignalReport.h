#pragma once

#include <string>

namespace orvel {

// The program's own report of a crash, which Linux keeps nowhere the program could send it
// from: on SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT or SIGTRAP the handler writes a new file
// with the header given at installation (the program and its version), the signal, the step
// last noted and a backtrace, then lets the signal end the process as it would have (core
// file and exit status alike). The handler makes only async-signal-safe calls on what the
// installation prepared; it runs on a stack of its own, so that a stack overflow is reported
// too: the installing thread's, and on the threads the framework starts the one that
// SignalStack gives each of them.
class FatalSignalReport {
public:
    FatalSignalReport() = delete;

    // The report goes to `path`, made only by a crash and never over an existing file;
    // `header` (lines ending in "\n") opens it. False when the handlers could not be set.
    static bool install(const std::string& path, const std::string& header);

    // The step the program is in, for the report; any thread; longer texts are cut.
    static void noteStep(const std::string& step);
};

} // namespace orvel
