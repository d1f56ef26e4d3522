#pragma once

// What the benchmarks share: running the anchor tools and ImageMagick, one process per file on
// every core, the media server's requests, and the figures they report.

#include "core/String.h"
#include "media/Media.h"
#include "media/MediaServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace orvel::bench {

using Clock = std::chrono::steady_clock;

// The steady clock's reading in seconds: the same clock in every process on the machine.
inline double steadySeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Runs the tool with its output thrown away; true when it exits with 0.
inline bool spawnAndWait(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = 0;
    bool ok = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0
        && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

inline unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The count in the environment variable, or `fallback`.
inline int countFromEnvironment(const char* name, int fallback)
{
    const char* count = std::getenv(name);
    return count && std::atoi(count) > 0 ? std::atoi(count) : fallback;
}

inline std::string loadDescription()
{
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return "load average " + one + " on " + std::to_string(cores()) + " cores";
}

// The value below which the share `p` of the values lie.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Peak resident memory of this process since the last reset.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
inline double peakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Processor time, user and system, of this process (RUSAGE_SELF) or of its children waited for
// (RUSAGE_CHILDREN): a machine shared with other work stretches wall times far more than it.
inline double processorSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// As many threads as cores, each taking the next file and running the command for it; the
// seconds it all took, or -1 when a command failed.
inline double runAnchor(const std::vector<std::string>& files, bool (*command)(const std::string& file, int index))
{
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    auto started = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < cores(); ++i)
        workers.emplace_back([&] {
            for (size_t at; (at = next++) < files.size();)
                if (!command(files[at], int(at)))
                    failed = true;
        });
    for (std::thread& worker : workers)
        worker.join();
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return failed ? -1 : seconds;
}

// Asks the server for every file with the flags, as the catalogue's preview builder does, and
// returns once each media has left the not-loaded state (or after five minutes).
inline std::vector<Media*> requestAndWait(const std::vector<std::string>& files, int flags)
{
    auto deadline = Clock::now() + std::chrono::minutes(5);
    std::vector<Media*> media;
    for (const std::string& file : files)
        media.push_back(MediaServer::server()->getMedia(String(file.c_str()), flags));
    // Polled every millisecond rather than spun on: a spinning thread takes a core from the
    // workers it waits for.
    for (Media* item : media)
        while (item && item->loadState == MediaNotLoaded && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return media;
}

} // namespace orvel::bench
