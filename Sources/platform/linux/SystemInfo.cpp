/*
 * Answers questions about the machine by asking the system afresh on each call: `/proc` for
 * memory, the scheduler for processors, SDL for screens. No answer is cached, so a later call can
 * differ from an earlier one. A source that cannot be read yields a fallback value and not an
 * exception. The logging functions at the end share one file path, and the console line takes its
 * memory figure from `processVirtualMemory`.
 */
#include "platform/linux/SystemInfo.h"

#include "core/FileSystemPath.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel {

namespace {

// Above 2,147,483,647, so the value does not fit a signed 32-bit integer; callers must keep it in
// 64 bits.
constexpr int64_t memoryCap = 2426531839LL;

// The slash stays in the folder part. Without one, `rfind` gives npos, adding 1 wraps to 0, and
// the file lands in the working directory.
std::string logFilePath()
{
    std::string program = encodeFileSystemPath(applicationPath());
    std::string folder = program.substr(0, program.rfind('/') + 1);
    return folder + "LOGS.txt";
}

// "MemTotal:       16318076 kB"
int64_t memTotalOfProc()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    int64_t kilobytes = 0;
    std::string unit;
    // Reading ends at the first line that is not name, number, unit. 16318076 kB gives
    // 16,709,709,824 bytes, which `physicalMemorySize` then cuts to the cap.
    while (meminfo >> name >> kilobytes >> unit) {
        if (name == "MemTotal:")
            return kilobytes * 1024;
    }
    return 0;
}

} // namespace

void initSysInfo() { }

int sysNProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails where the kernel's mask is larger than `cpu_set_t`; the count of online
    // processors stands in then.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

int64_t physicalMemorySize()
{
    int64_t bytes = memTotalOfProc();
    if (bytes <= 0) {
        printf("Can't find physical memory\n");
        return 0;
    }
    return bytes > memoryCap ? memoryCap : bytes;
}

int64_t processVirtualMemory()
{
    // Pages: total size, then resident set.
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    if (!(statm >> size >> resident))
        return -1;
    return resident * int64_t(sysconf(_SC_PAGESIZE));
}

bool sysHasTopMenuBar() { return false; }

void FindScreens(std::vector<ScreenInfo>& screens)
{
    static std::mutex lock;
    std::lock_guard locker(lock);
    screens.clear();
    if (!sdl().SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Screen 0 is the origin for every conversion below, so without its bounds the list stays
    // empty.
    SDL_Rect first;
    if (sdl().SDL_GetDisplayBounds(0, &first) != 0)
        return;
    // SDL is y-down from the top of screen 0; the original platform is y-up from its bottom.
    auto yUp = [&first](const SDL_Rect& rect) {
        // With screen 0 at 1920x1080, a screen of equal size directly below it starts at y = 1080
        // and gets bottom 1080 - 2160 = -1080, top 0.
        float bottom = float(first.y + first.h - (rect.y + rect.h));
        return Rectangle { float(rect.x), bottom, float(rect.x + rect.w), bottom + float(rect.h) };
    };
    int count = sdl().SDL_GetNumVideoDisplays();
    for (int display = 0; display < count; ++display) {
        SDL_Rect bounds;
        SDL_Rect usable;
        // A skipped display leaves no gap, so positions in `screens` can differ from SDL's display
        // numbers.
        if (sdl().SDL_GetDisplayBounds(display, &bounds) != 0)
            continue;
        if (sdl().SDL_GetDisplayUsableBounds(display, &usable) != 0)
            usable = bounds;
        screens.push_back({ yUp(bounds), yUp(usable) });
    }
}

String sysVolumeName()
{
    String name;
    File::extractVolumeName(String("/"), name);
    return name;
}

std::string stringToASCIIPath(const String& path) { return stringToPOSIX(path); }

String resourcePath()
{
    std::string program = encodeFileSystemPath(applicationPath());
    size_t slash = program.rfind('/');
    return decodeFileSystemName(slash == std::string::npos ? program : program.substr(0, slash));
}

String appUserSharedDataPath()
{
    // Shared by every user: world-writable with the sticky bit, like /tmp itself.
    std::string folder = "/var/tmp/" + encodeFileSystemPath(makerName()) + " Shared";
    // The umask strips bits from mkdir's mode, so chmod sets them again, but only on a folder this
    // call made.
    if (mkdir(folder.c_str(), 01777) == 0)
        chmod(folder.c_str(), 01777);
    return decodeFileSystemName(folder);
}

void ResetFileLog()
{
    if (FILE* file = fopen(logFilePath().c_str(), "w"))
        fclose(file);
}

void FileLog(const char* text)
{
    // Closing after each line hands it to the system at once, so it survives a later crash of the
    // program.
    if (FILE* file = fopen(logFilePath().c_str(), "a")) {
        fprintf(file, "%s\n", text);
        fclose(file);
    }
}

void FullLog(const char* text)
{
    printf("(TH=%ld / MEM=%.15f) %s\n", long(syscall(SYS_gettid)), double(processVirtualMemory()) * 0.000001, text);
}

} // namespace orvel
