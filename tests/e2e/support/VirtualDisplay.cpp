#include "e2e/support/VirtualDisplay.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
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
    std::string fd = std::to_string(pipeEnds[1]);
    std::string screen = "0";
    std::string geometry = std::to_string(width()) + "x" + std::to_string(height()) + "x24";
    const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", screen.c_str(), geometry.c_str(), "-nolisten",
        "tcp", "-noreset", nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int failed = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    std::string number;
    pollfd waiting { pipeEnds[0], POLLIN, 0 };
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
    while (waitpid(m_server, &status, 0) < 0 && errno == EINTR) { }
}

} // namespace e2e
