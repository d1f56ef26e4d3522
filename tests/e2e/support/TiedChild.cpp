/*
 * Forks a child whose life is bound to its parent's through the kernel's parent-death signal, then
 * sets up its descriptors and folder and runs the program. All that needs memory or a PATH search
 * is prepared before the fork. Once forked, a failure in the child can no longer change what
 * start() returns: it appears as exit status 127.
 */
#include "e2e/support/TiedChild.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The program's path: as given when it names a folder, else found along PATH.
std::string programPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

} // namespace

pid_t TiedChild::start() const
{
    if (arguments.empty())
        return -1;
    // The pointer arrays point into these copies, which must stay alive and unchanged until
    // execve.
    std::vector<std::string> argumentCopy = arguments;
    argumentCopy[0] = programPath(arguments[0]);
    std::vector<std::string> environmentCopy = environment;
    std::vector<char*> argv = pointersTo(argumentCopy);
    std::vector<char*> envp = pointersTo(environmentCopy);
    const char* output = outputFile.empty() ? "/dev/null" : outputFile.c_str();
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls from here on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal will come; the changed parent pid
    // reveals it.
    if (getppid() != parent)
        _exit(127);
    int input = open("/dev/null", O_RDONLY);
    int log = open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (input < 0 || log < 0)
        _exit(127);
    dup2(input, 0);
    dup2(log, 1);
    dup2(log, 2);
    // Descriptors inherited from the test process, up to 1023, are closed so that the program does
    // not hold its files, pipes or sockets open.
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
        if (descriptor != inheritedDescriptor)
            close(descriptor);
    }
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
        _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

} // namespace e2e
