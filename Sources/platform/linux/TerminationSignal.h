#pragma once

namespace orvel {

// SIGTERM, as a logout or a shutdown sends it, noted for the main loop to act on: the handler
// only sets a flag, which the loop reads between its waits.
class TerminationSignal {
public:
    TerminationSignal() = delete;

    // Replaces the handler SDL installs, which would make the signal an ordinary quit request.
    static void install();
    // Whether the signal came since the last call.
    static bool take();
    // Whether it came and was not taken yet.
    static bool pending();
    // Ends the process by the signal itself, as the system asked: no shutdown step runs.
    [[noreturn]] static void endProcess();
};

} // namespace orvel
