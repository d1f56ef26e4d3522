#pragma once

#include "platform/linux/ApplicationPeriodical.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// The test-only control channel: a Unix socket through which a test drives the running
// program. A client writes one JSON request per line, {"command":name, ...}, and reads one
// JSON answer per line (see ControlCommands). Requests are serviced from the main tick, one
// per client and tick, so the events a request pushed are handled before the next request
// runs; nothing here ever blocks a tick.
class ControlChannel : public ApplicationMainThreadPeriodical, public ApplicationRenderThreadPeriodical {
public:
    // Names the socket's path; without it there is no channel.
    static constexpr const char* socketVariable = "ORVEL_CONTROL_SOCKET";

    // Listens on the socket and adds the host's commands; false, with nothing started, when
    // the variable is unset or the socket cannot be made. Once, before the service launches.
    static bool start();
    static ControlChannel* running();

    void mainThreadSpendTime() override;
    void renderThreadSpendTime() override;

    uint64_t mainTicks() const { return m_mainTicks.load(); }
    uint64_t renderTicks() const { return m_renderTicks.load(); }

private:
    struct Client {
        int socket;
        std::string input;
        std::string output;
    };

    explicit ControlChannel(int listener);
    void acceptClients();
    // False once the client hung up.
    bool serviceClient(Client&);
    static bool flush(Client&);
    static void addCommands();

    int m_listener;
    std::vector<Client> m_clients;
    std::atomic<uint64_t> m_mainTicks { 0 };
    std::atomic<uint64_t> m_renderTicks { 0 };
};

} // namespace orvel
