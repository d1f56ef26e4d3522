#pragma once

#include "core/Rectangle.h"
#include "core/String.h"

#include <string>

namespace orvel {

class Dictionary;
class Object;

// What the store needs from the layers above it: the host's files and names, and the crash
// journal. The application installs it before the store starts; without it the store keeps its
// settings in memory only.
struct PreferencesHost {
    // The application's data folder, ending with a separator.
    String (*dataFolder)() = nullptr;
    String (*applicationName)() = nullptr;
    bool (*fileExists)(const String& path) = nullptr;
    // The dictionary the file holds; null when it holds none or cannot be read.
    Dictionary* (*readDictionary)(const String& path) = nullptr;
    // Replaces the file safely; false with the reason in `error` when it could not.
    bool (*writeFile)(const String& path, const std::string& bytes, std::string* error) = nullptr;
    bool (*moveUnreadableFileAside)(const String& path, String& aside) = nullptr;
    // The crash journal: an action begun and not finished tells of a run that died in it.
    bool (*journalActionDidFinish)(const String& action) = nullptr;
    void (*journalBeginAction)(const String& action, const String& info) = nullptr;
    void (*journalFinishAction)(const String& action) = nullptr;
};

// The one store of settings of the process: a dictionary read from the preference file when
// the application service starts and written back, only when a setting changed, when it ends.
//
// Each key belongs to the code that uses it, and its default is what that code passes to the
// getter. Getters and setters may run on any thread, also while `init` or `cleanup` runs: each
// is one call of the dictionary (which locks itself) while the store cannot be dropped. Before
// `init` and after `cleanup` getters answer their defaults and setters store nothing.
class Preferences {
public:
    static void installHost(const PreferencesHost& host);

    // Reads the preference file. A file that exists but cannot be read is moved aside, kept
    // for the user, and the store starts empty.
    static void init();
    // The preference file the last `init` could not read: where it is kept now (moved aside,
    // or left in place and never written over); an empty path when it was read.
    struct UnreadableFile {
        String keptAt;
        bool movedAside = false;
    };
    static UnreadableFile unreadableFile();
    // Writes the file, through a temporary file and a rename, when a setting changed.
    // False when the file could not be written (the reason is logged).
    static bool write();
    // Writes the file when needed, then drops the store.
    static void cleanup();

    // The application's data folder, then the application's name and "Prefs.xml".
    static String filePath();

    static void setStringValue(String key, String value);
    static void setIntegerValue(String key, int value);
    static void setDoubleValue(String key, double value);
    static void setRectangleValue(String key, Rectangle value);
    // Takes one reference of its own; the caller keeps (and releases) its own.
    static void setObject(String key, Object* value);

    static String stringValue(String key, String defaultValue);
    static int integerValue(String key, int defaultValue);
    static double doubleValue(String key, double defaultValue);
    static Rectangle rectangleValue(String key, Rectangle defaultValue);
    // Retained for the caller, who releases it; null when the key is missing.
    static Object* object(String key);
    static bool valueExists(String key);
};

} // namespace orvel
