// Screenshots of the main window in the Standard and Metadata workspaces, with a menu open and
// with the About window, taken with
// ImageMagick's import from the X display the tool runs on: e2e_screenshots FOLDER
// (scripts/screenshots runs it under xvfb-run).

#include "e2e/support/MainWindow.h"
#include "e2e/support/VirtualDisplay.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

using namespace e2e;

extern char** environ;

namespace {

// import -window root -crop WxH+X+Y: the window without anything around it.
void shoot(const json& frame, const std::filesystem::path& file)
{
    std::string crop = std::to_string(frame["width"].get<int>()) + "x" + std::to_string(frame["height"].get<int>())
        + "+" + std::to_string(frame["x"].get<int>()) + "+" + std::to_string(frame["y"].get<int>());
    std::string target = file.string();
    const char* argv[] = { "import", "-window", "root", "-crop", crop.c_str(), "+repage", target.c_str(), nullptr };
    pid_t pid;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw ProgramFailure("cannot run ImageMagick's import");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ProgramFailure("import failed for " + target);
    printf("%s\n", target.c_str());
}

void shootWorkspace(ProgramUnderTest& program, MainWindow& window, const std::string& workspace,
    const std::filesystem::path& file)
{
    window.waitForWorkspace(workspace);
    window.waitUntilDrawn();
    json frame = window.description()["frame"];
    shoot(frame, file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    VirtualDisplay::useCurrentDisplay();
    try {
        ProgramHome home;
        ProgramUnderTest program(home);
        program.start();
        MainWindow window(program);
        shootWorkspace(program, window, "Standard", folder / "standard.png");
        window.key("2", { "ctrl" });
        shootWorkspace(program, window, "Metadata", folder / "metadata.png");
        // A menu open over the panels: what lies behind it must not show through its items.
        window.openMenu("Edit");
        window.waitUntilDrawn();
        shoot(window.description()["frame"], folder / "menu.png");
        window.closeMenu("Edit");
        window.chooseMenuItem("Quillframe", "About Quillframe");
        window.waitUntilDrawn();
        shoot(window.description()["frame"], folder / "about.png");
        program.sendSignal(SIGTERM);
        return program.waitForExit() == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        fprintf(stderr, "screenshots: %s\n", failure.what());
        return 1;
    }
}
