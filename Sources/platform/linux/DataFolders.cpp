/*
 * Works out the user's and the program's folders from environment variables, the user database and
 * the running program's own path. Paths are handled as raw bytes inside and decoded to `String`
 * only when returned. The settings lookup only names its folder, while the data and state lookups
 * also create theirs.
 */
#include "platform/linux/DataFolders.h"

#include "platform/linux/ApplicationNames.h"
#include "core/FileSystemPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

// A null `user` means the one running the process. An unknown user, a failed lookup or an entry
// too big for the buffer all give an empty string.
std::string homeOfUser(const char* user)
{
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    int error = user ? getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found)
                     : getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    // `pw_dir` points into `buffer`, so it is copied before the buffer goes.
    return error == 0 && found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

std::string homeBytes()
{
    const char* home = getenv("HOME");
    return home && *home ? std::string(home) : homeOfUser(nullptr);
}

// "/home/ann//" becomes "/home/ann", while "/" alone stays as it is.
std::string withoutFinalSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The base-directory rule: an absolute path in the variable, else the home folder's default.
std::string xdgFolder(const char* variable, const char* homeDefault)
{
    const char* value = getenv(variable);
    if (value && value[0] == '/')
        return withoutFinalSlashes(value);
    std::string home = homeBytes();
    return home.empty() ? std::string() : withoutFinalSlashes(home) + "/" + homeDefault;
}

// Makes the folder and any missing parents, private to the user as the base-directory
// rules ask.
void makeFolders(const std::string& path)
{
    // "/a/b" makes "/a", then "/a/b". The search starts at 1 to pass over the root, and the last
    // round, with no slash left, takes the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // A folder that already exists is no obstacle. Any other error ends the work silently, so
        // callers still get a path that may not exist.
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}

} // namespace

String homeFolderPath() { return decodeFileSystemName(withoutFinalSlashes(homeBytes())); }

bool expandTildeInPath(const String& path, String& expanded)
{
    std::string bytes = encodeFileSystemPath(path);
    if (bytes.empty() || bytes[0] != '~')
        return false;
    size_t slash = bytes.find('/');
    // For "~ann/x" the slash is at 4, the user is "ann" and "/x" is appended to that home. "~/x"
    // leaves the user empty and takes $HOME first.
    std::string user = bytes.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home = user.empty() ? homeBytes() : homeOfUser(user.c_str());
    if (home.empty())
        return false;
    home = withoutFinalSlashes(home);
    expanded = decodeFileSystemName(slash == std::string::npos ? home : home + bytes.substr(slash));
    return true;
}

String applicationPath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error and adds no terminator, so a result that fills
    // the buffer counts as a failure.
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return String();
    return decodeFileSystemName(std::string_view(buffer, size_t(length)));
}

String installedDataPath(const String& programPath)
{
    std::string program = encodeFileSystemPath(programPath);
    size_t slash = program.rfind('/');
    if (program.empty() || slash == std::string::npos)
        return String();
    // <prefix>/bin/<program> -> <prefix>/share/quillframe
    std::string bin = program.substr(0, slash);
    // "/usr/bin/p" gives the prefix "/usr"; "/bin/p" gives an empty one and so
    // "/share/quillframe".
    size_t binSlash = bin.rfind('/');
    std::string prefix = binSlash == std::string::npos ? std::string() : bin.substr(0, binSlash);
    return decodeFileSystemName(prefix + "/share/quillframe");
}

String preferencesPath() { return decodeFileSystemName(xdgFolder("XDG_CONFIG_HOME", ".config")); }

// The maker's folder in a base folder, made when missing; beside the program when there is no
// home folder at all, as a last resort.
static String makerFolderIn(const char* variable, const char* homeDefault)
{
    std::string folder = xdgFolder(variable, homeDefault);
    if (folder.empty()) {
        std::string program = encodeFileSystemPath(applicationPath());
        folder = program.substr(0, program.rfind('/'));
    }
    std::string maker = encodeFileSystemPath(makerName());
    // A base of "/" is dropped before joining so that the result does not begin with "//". An
    // empty maker name leaves the base folder itself.
    if (!maker.empty())
        folder = (folder == "/" ? "" : folder) + "/" + maker;
    if (!folder.empty())
        makeFolders(folder);
    return decodeFileSystemName(folder);
}

String appPersistentDataPath() { return makerFolderIn("XDG_DATA_HOME", ".local/share"); }

String appStatePath() { return makerFolderIn("XDG_STATE_HOME", ".local/state"); }

} // namespace orvel
