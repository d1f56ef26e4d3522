/*
 * Makes small test movies with ffmpeg and reads back with ffprobe what a movie file holds.
 * probeMovie runs the tool through toolOutput, which catches its text over a pipe, and then parses
 * that text line by line into a MovieProbe. A tool that fails gives empty text, so the probe keeps
 * its defaults and read stays false.
 */
#pragma once

#include "media/FreeImageTestSupport.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvel {

// What ffprobe finds in a movie file, counting the frames by decoding them.
struct MovieProbe {
    bool read { false };
    std::string videoCodec;
    std::string soundCodec;
    int width { 0 };
    int height { 0 };
    long long frames { 0 };
    int soundStreams { 0 };
    double duration { 0 };
};

// The standard output of a tool run without a shell; empty when it did not exit with 0.
inline std::string toolOutput(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    std::vector<char*> argv = toolArgv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: standard output becomes the pipe, the child's
    // copy of the read end is closed, and error text is thrown away.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end, or the read loop would never see the end of the
    // output once the child exits.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; started == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, since a child with more output than the pipe holds
    // would block on writing and never exit. A child that did not start is not waited for.
    bool exited = started == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return exited ? output : std::string();
}

inline MovieProbe probeMovie(const std::string& path)
{
    std::string output = toolOutput({ "ffprobe", "-v", "error", "-count_frames", "-show_entries",
        "stream=codec_type,codec_name,width,height,nb_read_frames:format=duration", "-of", "compact", path });
    MovieProbe probe;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        std::getline(fields, kind, '|');
        std::string name, type, width, height, frames, duration;
        // A line such as stream|codec_type=video|width=320 gives the kind stream and then one key
        // and value per field, in whatever order they come.
        for (std::string field; std::getline(fields, field, '|');) {
            size_t equals = field.find('=');
            if (equals == std::string::npos)
                continue;
            std::string key = field.substr(0, equals);
            std::string value = field.substr(equals + 1);
            if (key == "codec_name") name = value;
            else if (key == "codec_type") type = value;
            else if (key == "width") width = value;
            else if (key == "height") height = value;
            else if (key == "nb_read_frames") frames = value;
            else if (key == "duration") duration = value;
        }
        if (kind == "format") {
            probe.read = true;
            probe.duration = std::atof(duration.c_str());
        } else if (type == "video") {
            // With several video streams the last one wins; a missing or non-numeric value reads
            // as 0.
            probe.videoCodec = name;
            probe.width = std::atoi(width.c_str());
            probe.height = std::atoi(height.c_str());
            probe.frames = std::atoll(frames.c_str());
        } else if (type == "audio") {
            probe.soundCodec = name;
            ++probe.soundStreams;
        }
    }
    return probe;
}

// A movie of ffmpeg's test pattern in H.264, with a 440 Hz tone when asked.
inline bool makeTestMovie(const std::string& path, const std::string& size, double seconds, int rate, bool withSound)
{
    std::string length = std::to_string(seconds);
    std::vector<std::string> command { "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "testsrc=size=" + size + ":rate=" + std::to_string(rate) + ":duration=" + length };
    if (withSound)
        command.insert(command.end(), { "-f", "lavfi", "-i", "sine=frequency=440:duration=" + length, "-shortest" });
    // The output options follow the inputs, because ffmpeg applies options to the next file named.
    command.insert(command.end(), { "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", path });
    return runTool(command);
}

} // namespace orvel
