#pragma once

#include "Eventually.h"
#include "core/Listener.h"
#include "media/FreeImageService.h"
#include "media/Media.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/PreviewChangeMessage.h"
#include "metadata/XMPManager.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"

#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace orvel {

// The argument vector of a tool, ended by a null pointer; it points into `arguments`.
inline std::vector<char*> toolArgv(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs a Debian tool (convert, exiftool) with its arguments, no shell between; true when it
// exits with 0. Its own output is dropped.
inline bool runTool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv = toolArgv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the preview cache announced with the entries of a fresh load (kind 1).
class FreshPreviews : public Listener {
public:
    ~FreshPreviews() override { removeFromAllBroadcasters(); }
    void handle(Message* message) override
    {
        auto* change = static_cast<PreviewChangeMessage*>(message);
        if (change->kind != PreviewChangeMessage::newPreviewCachedKind)
            return;
        std::lock_guard guard(m_mutex);
        m_heard.push_back({ change->url.asCString(), change->hasMetadata, change->metadata });
    }
    struct Heard {
        std::string url;
        bool hasMetadata;
        std::vector<PreviewMetadata> entries;
    };
    std::vector<Heard> heard()
    {
        std::lock_guard guard(m_mutex);
        return m_heard;
    }

private:
    std::mutex m_mutex;
    std::vector<Heard> m_heard;
};

// A media server of its own with the general image service and a preview cache, in a data
// folder of the test's own (the crash journal writes there).
class FreeImageServerFixture {
public:
    FreeImageServerFixture()
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        if (!XMPManager::isInitialized())
            XMPManager::init();
        MediaServer::cleanup();
    }
    ~FreeImageServerFixture()
    {
        fresh.removeFromAllBroadcasters();
        MediaServer::cleanup();
    }

    // Made on demand, so that a test can write journal files before the service reads them.
    FreeImageService* start()
    {
        service = new FreeImageService;
        server()->launchService(service);
        server()->initPreviewCache(String((home / "previews").c_str()), "PreviewDatabase.tyc");
        server()->previewCache()->registerListener(&fresh);
        return service;
    }
    MediaServer* server() const { return MediaServer::server(); }

    // Waits until the media's state is one of those a finished load leaves.
    static bool settles(Media* media, int state)
    {
        return eventually([&] { return media->loadState == state; });
    }

    std::string file(const std::string& name) const { return media / name; }

    // An image made by ImageMagick: `source` is what convert draws ("xc:red",
    // "gradient:red-blue"), at the given size, with any further options before the output.
    std::string image(const std::string& name, const std::string& size, const std::string& source,
        const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments { "convert", "-size", size, source };
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(file(name));
        return runTool(arguments) ? file(name) : std::string();
    }

    TemporaryFolder home;
    TemporaryFolder media;
    FreeImageService* service { nullptr };
    FreshPreviews fresh;
};

} // namespace orvel
