// Volumes: removable and network volumes are the mounts under /media/<user>/,
// /run/media/<user>/ and /mnt/ (and /Volumes/, for paths made on a Mac). A file on a volume
// that is not mounted is offline, not gone.

#include "platform/linux/File.h"

#include "core/FileSystemPath.h"
#include "platform/linux/MountTable.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace orvel {

namespace {

const char* const volumeFolders[] = { "/Volumes/", "/mnt/" };
const char* const perUserVolumeFolders[] = { "/media/", "/run/media/" };

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The volume name in a path under one of the volume folders, or empty.
std::string volumeNameIn(const std::string& path)
{
    auto componentAfter = [&](size_t start) {
        size_t end = path.find('/', start);
        return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    for (const char* folder : volumeFolders) {
        if (startsWith(path, folder))
            return componentAfter(strlen(folder));
    }
    for (const char* folder : perUserVolumeFolders) {
        if (!startsWith(path, folder))
            continue;
        size_t user = path.find('/', strlen(folder));
        if (user != std::string::npos)
            return componentAfter(user + 1);
    }
    return { };
}

// Labels are written with hexadecimal escapes ("\x20" for a blank).
std::string unescapedLabel(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x' && isxdigit(uint8_t(field[i + 2]))
            && isxdigit(uint8_t(field[i + 3]))) {
            text += char(std::stoi(field.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The mount point of a mounted volume of that name, or empty.
std::string mountPointOfVolume(const std::string& name)
{
    for (const std::string& mountPoint : MountTable::currentPoints()) {
        // The volume folder itself, not a folder inside a volume.
        if (volumeNameIn(mountPoint) == name && mountPoint.substr(mountPoint.rfind('/') + 1) == name)
            return mountPoint;
    }
    return { };
}

// The name of the volume that holds the system: the root file system's label when it has
// one, as the desktop shows it.
String systemVolumeName()
{
    static const String name = [] {
        struct stat root;
        if (stat("/", &root) == 0) {
            if (DIR* labels = opendir("/dev/disk/by-label")) {
                std::string label;
                while (dirent* entry = readdir(labels)) {
                    struct stat device;
                    std::string path = std::string("/dev/disk/by-label/") + entry->d_name;
                    if (entry->d_name[0] != '.' && stat(path.c_str(), &device) == 0 && S_ISBLK(device.st_mode)
                        && device.st_rdev == root.st_dev) {
                        label = unescapedLabel(entry->d_name);
                        break;
                    }
                }
                closedir(labels);
                if (!label.empty())
                    return decodeFileSystemName(label);
            }
        }
        return String("System");
    }();
    return name;
}

} // namespace

bool File::volumeMounted(String volumeName)
{
    if (volumeName == systemVolumeName())
        return true;
    std::string mountPoint = mountPointOfVolume(encodeFileSystemPath(volumeName));
    if (mountPoint.empty())
        return false;
    std::vector<String> names;
    return folderItems(decodeFileSystemName(mountPoint), names);
}

void File::extractVolumeName(String path, String& name)
{
    std::string volume = volumeNameIn(encodeFileSystemPath(path));
    name = volume.empty() ? systemVolumeName() : decodeFileSystemName(volume);
}

} // namespace orvel
