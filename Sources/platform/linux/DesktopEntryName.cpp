/*
 * Finds the name to show for an application: the translated Name of its desktop entry, or else its
 * file name without the extension. Parsed names are cached by path and stay valid while the file's
 * time and size and the current language are unchanged. A mutex guards the cache, so several
 * threads may ask at once.
 */
#include "platform/linux/DesktopEntryName.h"

#include "core/AsciiCase.h"
#include "core/FileSystemPath.h"
#include "platform/linux/Language.h"

#include <glib.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace orvel {

namespace {

// The list of applications is drawn every frame: each entry is parsed once per change.
struct KnownName {
    timespec modified {};
    off_t size { 0 };
    std::string language;
    String name;
};

struct NameCache {
    std::mutex mutex;
    std::map<std::string, KnownName> names;
};

NameCache& nameCache()
{
    static NameCache cache;
    return cache;
}

// The language counts too, because the cached name was chosen for it.
bool sameFile(const KnownName& known, const struct stat& info, const std::string& language)
{
    return known.modified.tv_sec == info.st_mtim.tv_sec && known.modified.tv_nsec == info.st_mtim.tv_nsec
        && known.size == info.st_size && known.language == language;
}

String fileNameOf(const String& path)
{
    // A bundle's path may end with its folder's separator.
    String name = path.lastPathComponent();
    // The length test keeps a name that is only "/" from becoming empty.
    if (name.length() > 1 && name.unitAt(name.length() - 1) == '/')
        name = String(name.units(), name.length() - 1);
    return name.withoutPathExtension();
}

String cachedEntryName(const String& path)
{
    std::string bytes = stringToPOSIX(path);
    struct stat info;
    if (stat(bytes.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return String();
    std::string language = currentLanguageCode().asCString();
    NameCache& cache = nameCache();
    {
        // Held for the lookup only, so that no thread waits while another parses a file. Two
        // threads may then parse the same entry, and the later result replaces the earlier.
        std::lock_guard guard(cache.mutex);
        auto known = cache.names.find(bytes);
        if (known != cache.names.end() && sameFile(known->second, info, language))
            return known->second.name;
    }
    String name = desktopEntryName(path, String(language.c_str()));
    std::lock_guard guard(cache.mutex);
    // `info` was read before parsing, so a file modified in between normally fails the next
    // comparison and is parsed again. Empty names are stored as well, which spares entries without
    // a Name a parse on each call.
    cache.names[bytes] = { info.st_mtim, info.st_size, language, name };
    return name;
}

} // namespace

String desktopEntryName(const String& path, const String& language)
{
    GKeyFile* entry = g_key_file_new();
    String name;
    // Translations are kept so that any language's Name can be asked for, not only the locale's.
    if (g_key_file_load_from_file(entry, stringToPOSIX(path).c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) {
        std::string code = language.asCString();
        // With a null language GLib chooses by the current locale.
        char* found = g_key_file_get_locale_string(entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
            code.empty() ? nullptr : code.c_str(), nullptr);
        if (found && *found)
            name = String(found);
        g_free(found);
    }
    g_key_file_free(entry);
    return name;
}

String applicationShownName(const String& path)
{
    // The extension matches in any ASCII case. An unreadable entry or one without a Name falls
    // through to the file name.
    if (asciiLowered(path.pathExtension()) == "desktop") {
        String name = cachedEntryName(path);
        if (!name.isEmpty())
            return name;
    }
    return fileNameOf(path);
}

} // namespace orvel
