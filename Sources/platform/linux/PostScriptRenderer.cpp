#include "platform/linux/PostScriptRenderer.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvel {

namespace {

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The child's exit status, or -1 when it ran out of time (it is then killed) or vanished.
int waitWithDeadline(pid_t child, double seconds)
{
    double deadline = monotonicSeconds() + seconds;
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0)
            return -1;
        if (monotonicSeconds() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        usleep(5000);
    }
}

} // namespace

bool PostScriptRenderer::renderToPNG(
    const std::string& epsPath, const std::string& pngPath, int dpi, std::string& error, double seconds, Page page)
{
    struct stat status {};
    if (stat(epsPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = epsPath + ": no such file";
        return false;
    }
    // The output name is ours and holds no '%', which Ghostscript would read as a page number.
    // Opaque, on white paper as a reader shows it: most pages paint no background of their own.
    std::vector<std::string> arguments { "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
        page == Page::PDF ? "-dUseCropBox" : "-dEPSCrop", "-dFirstPage=1", "-dLastPage=1", "-sDEVICE=png16m",
        "-r" + std::to_string(dpi), "-sOutputFile=" + pngPath, "-f", epsPath };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int started = posix_spawnp(&child, "gs", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        error = "Ghostscript (gs) is not installed";
        return false;
    }
    int exitStatus = waitWithDeadline(child, seconds);
    if (exitStatus != 0 || stat(pngPath.c_str(), &status) != 0 || status.st_size == 0) {
        error = epsPath + (exitStatus < 0 ? ": Ghostscript took too long" : ": Ghostscript could not draw it");
        unlink(pngPath.c_str());
        return false;
    }
    return true;
}

} // namespace orvel
