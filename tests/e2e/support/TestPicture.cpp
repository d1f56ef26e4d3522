/*
 * Makes the picture files and metadata the tests need by running command-line tools. Both public
 * ways to run a tool end in runTool, which waits for the process and turns a failed start or a
 * non-zero status into a ProgramFailure; they differ only in whether standard output is captured.
 */
#include "e2e/support/TestPicture.h"

#include "e2e/support/ProgramUnderTest.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// Runs the tool to its end, its output into `output` when one is given.
void runTool(std::vector<std::string> arguments, std::string* output)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2] = { -1, -1 };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        // Close-on-exec keeps both pipe ends out of the tools started here; the copy that dup2
        // makes as the child's standard output does not carry the flag and stays open.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw ProgramFailure("no pipe for " + arguments[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        // The read below reports the end only when no writer is left, so the parent's own write
        // end has to go first.
        close(pipeEnds[1]);
        char buffer[4096];
        ssize_t got;
        // The output is drained before waiting for the exit, since a tool that fills the pipe
        // would block and never end.
        while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, size_t(got));
        close(pipeEnds[0]);
    }
    if (spawned != 0)
        throw ProgramFailure("cannot run " + arguments[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ProgramFailure(arguments[0] + " failed on " + arguments.back());
}

} // namespace

void runFixtureTool(std::vector<std::string> arguments) { runTool(std::move(arguments), nullptr); }

std::string fixtureToolOutput(std::vector<std::string> arguments)
{
    std::string output;
    runTool(std::move(arguments), &output);
    return output;
}

void makeTestPicture(const std::filesystem::path& path)
{
    runFixtureTool({ "convert", "-size", "64x48", "gradient:red-blue", path.string() });
    if (!std::filesystem::exists(path))
        throw ProgramFailure("convert could not make " + path.string());
}

std::vector<std::filesystem::path> makeLargeJPEGs(const std::filesystem::path& folder, int count)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::path sources = folder.parent_path() / "sources";
    fs::create_directories(sources);
    std::vector<std::thread> makers;
    // Each thread makes one source from its own seed, so the four pictures differ and the slow
    // rendering runs in parallel. All are joined before the copying starts.
    for (int seed = 1; seed <= 4; ++seed)
        makers.emplace_back([&, seed] {
            runFixtureTool({ "convert", "-seed", std::to_string(seed), "-size", "4000x3000", "plasma:", "-quality", "90",
                (sources / ("source" + std::to_string(seed) + ".jpg")).string() });
        });
    for (std::thread& maker : makers)
        maker.join();
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder / ("picture" + std::to_string(i) + ".jpg"));
        // The sources are used in turn: picture0 and picture4 are both copies of source1, picture5
        // of source2.
        fs::copy_file(sources / ("source" + std::to_string(i % 4 + 1) + ".jpg"), files.back());
    }
    return files;
}

std::vector<std::string> sonyMakerNoteRating(const std::filesystem::path& note)
{
    // Big-endian, as the EXIF block that exiftool makes.
    // One entry (0x2002, a LONG of 0) and no next directory.
    static constexpr char header[] = "SONY DSC \0\0\0";
    static constexpr char directory[] = "\x00\x01" "\x20\x02" "\x00\x04" "\x00\x00\x00\x01" "\x00\x00\x00\x00" "\x00\x00\x00\x00";
    // The explicit lengths keep the zero bytes inside the arrays, where a plain C string would
    // stop, and leave out the terminator the compiler adds.
    const std::string makerNote = std::string(header, sizeof header - 1) + std::string(directory, sizeof directory - 1);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed out.
    std::ofstream(note, std::ios::binary) << makerNote;
    return { "-Make=SONY", "-Model=DSC-RX100", "-MakerNotes<=" + note.string() };
}

} // namespace e2e
