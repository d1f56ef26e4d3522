#include "e2e/support/TestPicture.h"

#include "e2e/support/ProgramUnderTest.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace e2e {

void makeTestPicture(const std::filesystem::path& path)
{
    std::string target = path.string();
    const char* argv[] = { "convert", "-size", "64x48", "gradient:red-blue", target.c_str(), nullptr };
    pid_t pid;
    if (posix_spawnp(&pid, "convert", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw ProgramFailure("cannot run ImageMagick's convert");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(path))
        throw ProgramFailure("convert could not make " + target);
}

} // namespace e2e
