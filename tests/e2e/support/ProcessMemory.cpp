/*
 * Reads a process's memory figures from its status file under /proc, and makes large picture
 * folders cheaply for tests that measure them. The figures are read afresh at each call, and a
 * process that can no longer be read ends in ProgramFailure, because its status comes back empty.
 */
#include "e2e/support/ProcessMemory.h"

#include "e2e/support/ProgramUnderTest.h"
#include "e2e/support/TestPicture.h"

#include <cstdio>
#include <fstream>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr int distinctPictures = 6;

long fieldKB(const std::string& status, const std::string& name)
{
    // The newline before the name ties the match to the start of a line, which is why the caller
    // puts one before the first line too. For VmRSS the number is sought 7 characters on, and stol
    // skips the blanks and stops at the unit.
    size_t at = status.find("\n" + name + ":");
    if (at == std::string::npos)
        throw ProgramFailure("no " + name + " in the process's status");
    return std::stol(status.substr(at + name.size() + 2));
}

} // namespace

ProcessMemory ProcessMemory::of(pid_t pid)
{
    std::string status = "\n" + ProgramHome::readFile("/proc/" + std::to_string(pid) + "/status");
    return { fieldKB(status, "VmRSS"), fieldKB(status, "VmHWM") };
}

long ProcessMemory::settledPeakKB(pid_t pid)
{
    long peak = of(pid).peakResidentKB;
    for (int still = 0; still < 6;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long now = of(pid).peakResidentKB;
        // Six equal readings in a row, half a second apart, make the three seconds; one change
        // starts the count again.
        still = now == peak ? still + 1 : 0;
        peak = now;
    }
    return peak;
}

std::string ProcessMemory::text() const
{
    return std::to_string(residentKB / 1024) + " MB (peak " + std::to_string(peakResidentKB / 1024) + " MB)";
}

void makeManyPictures(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    // The originals lie beside the folder, so it holds exactly `count` files, and on the same file
    // system, as hard links need.
    fs::path originals = folder.parent_path() / (folder.filename().string() + " originals");
    fs::create_directories(originals);
    for (int picture = 0; picture < distinctPictures && picture < count; ++picture) {
        fs::path original = originals / ("noise" + std::to_string(picture) + ".jpg");
        runFixtureTool({ "convert", "-size", "640x480", "-seed", std::to_string(picture + 1), "plasma:", "+noise",
            "Gaussian", "-quality", "85", original.string() });
    }
    for (int index = 0; index < count; ++index) {
        char name[32];
        std::snprintf(name, sizeof(name), "photo%05d.jpg", index);
        // The names go round the originals: photo00006.jpg is noise0 again. A name that already
        // exists makes this throw, so the folder must be new or empty.
        fs::create_hard_link(originals / ("noise" + std::to_string(index % distinctPictures) + ".jpg"), folder / name);
    }
}

} // namespace e2e
