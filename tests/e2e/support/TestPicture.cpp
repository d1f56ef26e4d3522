#include "e2e/support/TestPicture.h"

#include "e2e/support/ProgramUnderTest.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace e2e {

void runFixtureTool(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw ProgramFailure("cannot run " + arguments[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ProgramFailure(arguments[0] + " failed on " + arguments.back());
}

void makeTestPicture(const std::filesystem::path& path)
{
    runFixtureTool({ "convert", "-size", "64x48", "gradient:red-blue", path.string() });
    if (!std::filesystem::exists(path))
        throw ProgramFailure("convert could not make " + path.string());
}

} // namespace e2e
