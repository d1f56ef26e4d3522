#pragma once

namespace orvel {

// The application's share of the test-only control channel: it starts the host's channel
// and adds the queries of the application's state. Only in programs built with
// ORVEL_CONTROL_CHANNEL; called by the process entry before anything else runs.
class AppControl {
public:
    // Nothing when the channel's socket variable is unset.
    static void start();
};

} // namespace orvel
