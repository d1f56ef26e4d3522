/*
 * Drives the virtual display's pointer and keyboard by running xdotool processes and waiting for
 * each to end. Pointer actions pass through RealPointer::run, which then lets the program tick
 * twice, so that the next action finds the last one handled; keyboard calls return without that
 * wait. The pointer's last position is kept between calls, because a move in steps starts from it.
 */
#include "e2e/support/RealPointer.h"

#include "e2e/support/VirtualDisplay.h"

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace e2e {

void runXdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> strings { "xdotool" };
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    // The virtual display's entry goes in first and the inherited DISPLAY is left out below, so
    // the tool sees one value and cannot act on the desktop the tests were started from.
    std::vector<std::string> variables { "DISPLAY=" + VirtualDisplay::shared().name() };
    for (char** variable = environ; *variable; ++variable) {
        if (strncmp(*variable, "DISPLAY=", 8) != 0)
            variables.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw ProgramFailure("cannot run xdotool");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ProgramFailure("xdotool " + arguments.front() + " failed");
}

void RealKeyboard::key(const std::string& name) { runXdotool({ "key", name }); }
void RealKeyboard::type(const std::string& text) { runXdotool({ "type", "--delay", "30", text }); }

std::string RealKeyboard::focusedWindowName()
{
    // The tool's error text is dropped, so a failed lookup shows up as an empty name.
    std::string command = "DISPLAY=" + VirtualDisplay::shared().name() + " xdotool getwindowfocus getwindowname 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        throw ProgramFailure("cannot run xdotool");
    std::string name;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, output))
        name += buffer;
    pclose(output);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

void RealPointer::run(const std::vector<std::string>& arguments)
{
    runXdotool(arguments);
    m_program.waitForTicks(2);
}

void RealPointer::press(int x, int y)
{
    moveTo(x, y);
    run({ "mousedown", "1" });
}

void RealPointer::moveTo(int x, int y, int steps)
{
    int fromX = m_x;
    int fromY = m_y;
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 100 in
    // 8 steps gives 12, 25, 37 and so on up to 100. The start is copied beforehand because the
    // loop overwrites the position.
    for (int step = 1; step <= steps; ++step) {
        m_x = fromX + (x - fromX) * step / steps;
        m_y = fromY + (y - fromY) * step / steps;
        run({ "mousemove", "--sync", std::to_string(m_x), std::to_string(m_y) });
    }
}

void RealPointer::release() { run({ "mouseup", "1" }); }

void RealPointer::drag(int fromX, int fromY, int toX, int toY, int steps)
{
    press(fromX, fromY);
    moveTo(toX, toY, steps);
    release();
}

void RealPointer::click(int x, int y, int button)
{
    moveTo(x, y);
    run({ "click", std::to_string(button) });
}

} // namespace e2e
