/*
 * Provides the one X display that the test executable shares, either a private Xvfb or the one
 * already in DISPLAY. The choice is made once, when shared() first builds the object, so
 * useCurrentDisplay() has no effect after that. Only a server started here is stopped at the end.
 */
#include "e2e/support/VirtualDisplay.h"

#include "e2e/support/TiedChild.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

bool currentDisplayUsed = false;

} // namespace

VirtualDisplay& VirtualDisplay::shared()
{
    static VirtualDisplay display;
    return display;
}

void VirtualDisplay::useCurrentDisplay() { currentDisplayUsed = true; }

VirtualDisplay::VirtualDisplay()
{
    const char* current = getenv("DISPLAY");
    if (currentDisplayUsed && current && *current)
        m_name = current;
    else
        startServer();
}

void VirtualDisplay::startServer()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    // Xvfb picks a free display number and writes it into the pipe once it accepts clients.
    TiedChild server;
    server.arguments = { "Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
        std::to_string(width()) + "x" + std::to_string(height()) + "x24", "-nolisten", "tcp", "-noreset" };
    for (char** variable = environ; *variable; ++variable)
        server.environment.emplace_back(*variable);
    server.inheritedDescriptor = pipeEnds[1];
    m_server = server.start();
    // With the parent's write end closed, a server that dies early ends the pipe, and the loop
    // below stops at once instead of waiting out its time.
    close(pipeEnds[1]);
    if (m_server < 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    std::string number;
    pollfd waiting { pipeEnds[0], POLLIN, 0 };
    // The limit of 20 seconds applies to each byte, not to the whole number.
    while (poll(&waiting, 1, 20000) > 0) {
        char c;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server <= 0)
        return;
    kill(m_server, SIGTERM);
    int status;
    // Waiting again after an interrupting signal makes sure the server is reaped.
    while (waitpid(m_server, &status, 0) < 0 && errno == EINTR) { }
}

} // namespace e2e
