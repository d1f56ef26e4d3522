/*
 * Serves a Unix domain socket on which each request is a line of JSON and each answer another.
 * `start` opens the socket, registers the commands and hooks the channel into the periodic calls
 * of the main and render threads. All socket work and all commands run in the main thread's call,
 * without blocking: new clients are accepted, then each client is read, answered and flushed. What
 * cannot be finished in one call stays in the client's `input` and `output` for the next.
 */
#include "platform/linux/control/ControlChannel.h"

#include "platform/linux/ApplicationService.h"
#include "platform/linux/PointerState.h"
#include "platform/linux/StaleSocket.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlInput.h"
#include "platform/linux/control/ControlPanels.h"
#include "platform/linux/control/ControlWindows.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvel {

namespace {

ControlChannel* theChannel = nullptr;

int listenAt(const char* path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The size includes the terminating zero, so a path has to be shorter than the field; the
    // `strcpy` below relies on this.
    if (strlen(path) >= sizeof(address.sun_path)) {
        fprintf(stderr, "Control channel: socket path too long: %s\n", path);
        return -1;
    }
    strcpy(address.sun_path, path);
    std::string blocked;
    if (!removeStaleSocket(path, blocked)) {
        fprintf(stderr, "Control channel: cannot listen at %s: %s\n", path, blocked.c_str());
        return -1;
    }
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0) {
        fprintf(stderr, "Control channel: cannot listen at %s: %s\n", path, strerror(errno));
        close(listener);
        return -1;
    }
    return listener;
}

} // namespace

ControlChannel::ControlChannel(int listener)
    : m_listener(listener)
{
}

bool ControlChannel::start()
{
    const char* path = getenv(socketVariable);
    // An unset or empty variable leaves the channel off, and a second start is refused while one
    // runs.
    if (!path || !*path || theChannel)
        return false;
    int listener = listenAt(path);
    if (listener < 0)
        return false;
    // Lives as long as the process: the program ends with _exit.
    theChannel = new ControlChannel(listener);
    // The commands are in place before the first periodic call can read a request.
    addCommands();
    ApplicationService::registerMainThreadPeriodical(theChannel);
    ApplicationService::registerRenderThreadPeriodical(theChannel);
    return true;
}

ControlChannel* ControlChannel::running() { return theChannel; }

void ControlChannel::addCommands()
{
    // Answers with the state a client can wait on: comparing the ticks of two calls shows whether
    // both threads still turn, and `inputPending` whether queued input steps remain.
    ControlCommands::add("hello", [](const nlohmann::json&) {
        int x = 0;
        int y = 0;
        PointerState::global(x, y);
        return nlohmann::json { { "pointer", { x, y } }, { "pid", int(getpid()) },
            { "mainTicks", theChannel->mainTicks() }, { "renderTicks", theChannel->renderTicks() },
            { "inputPending", ControlInput::pendingSteps() }, { "commands", ControlCommands::names() } };
    });
    ControlInput::addCommands();
    ControlPanels::addCommands();
    ControlWindows::addCommands();
}

void ControlChannel::renderThreadSpendTime() { ++m_renderTicks; }

void ControlChannel::mainThreadSpendTime()
{
    ++m_mainTicks;
    // Runs before any client is served, so an answer given in this call already sees this tick's
    // input.
    ControlInput::tick();
    acceptClients();
    for (auto client = m_clients.begin(); client != m_clients.end();) {
        if (serviceClient(*client)) {
            ++client;
            continue;
        }
        close(client->socket);
        client = m_clients.erase(client);
    }
}

void ControlChannel::acceptClients()
{
    // Takes all who wait; the non-blocking listener ends the loop with an error once none is left.
    for (;;) {
        int socket = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        m_clients.push_back({ socket, {}, {} });
    }
}

// False tells the caller to close the socket and drop the client.
bool ControlChannel::serviceClient(Client& client)
{
    char buffer[4096];
    for (;;) {
        ssize_t count = recv(client.socket, buffer, sizeof(buffer), 0);
        if (count > 0) {
            client.input.append(buffer, size_t(count));
            continue;
        }
        if (count == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        break;
    }
    // One request per client and call: with three lines waiting, the answers go out over three
    // calls, and one busy client cannot hold up the main thread.
    size_t end = client.input.find('\n');
    if (end != std::string::npos) {
        std::string line = client.input.substr(0, end);
        client.input.erase(0, end + 1);
        // Without exceptions: bad JSON comes back as a discarded value and is answered with an
        // error, and the client stays connected.
        nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
        nlohmann::json answer = request.is_discarded()
            ? nlohmann::json { { "ok", false }, { "error", "a request is one line of JSON" } }
            : ControlCommands::run(request);
        // Written without line breaks, so an answer stays one line. Invalid UTF-8 in a string is
        // replaced, where the default would throw.
        client.output += answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        client.output += '\n';
    }
    return flush(client);
}

bool ControlChannel::flush(Client& client)
{
    while (!client.output.empty()) {
        // `MSG_NOSIGNAL` turns a closed peer into an error result; otherwise SIGPIPE could end the
        // program.
        ssize_t count = send(client.socket, client.output.data(), client.output.size(), MSG_NOSIGNAL);
        if (count > 0) {
            client.output.erase(0, size_t(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // A full socket buffer is no failure: the rest stays in `output` until the next call.
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace orvel
