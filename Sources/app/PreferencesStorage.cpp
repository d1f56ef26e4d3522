// Gives the preference store, which lives in core, the host's files and names and the crash
// journal. Installed when the program's libraries load, so that every executable that links
// the application keeps its settings in the same file.

#include "core/Dictionary.h"
#include "core/Preferences.h"
#include "core/ReadableTypes.h"
#include "media/AppIntrospect.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/UnreadableFile.h"

#include <cstdio>

namespace orvel {

namespace {

Dictionary* dictionaryInFile(const String& path)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return nullptr;
    // The preference file holds values only.
    file.setReadableTypes(&ReadableTypes::values());
    Object* object = file.readObject();
    file.close();
    if (!file.refusedTypeError().isEmpty())
        std::fprintf(stderr, "Preferences: \"%s\": %s\n", path.asCString().c_str(), file.refusedTypeError().asCString().c_str());
    auto* dictionary = dynamic_cast<Dictionary*>(object);
    if (object && !dictionary)
        deleteObject(object);
    return dictionary;
}

PreferencesHost fileHost()
{
    PreferencesHost host;
    host.dataFolder = [] { return appPersistentDataPath(); };
    host.applicationName = [] { return orvel::applicationName(); };
    host.fileExists = [](const String& path) { return File::exists(path); };
    host.readDictionary = dictionaryInFile;
    host.writeFile = [](const String& path, const std::string& bytes, std::string* error) {
        return File::writeWholeFile(path, bytes.data(), (long long)bytes.size(), error);
    };
    host.moveUnreadableFileAside = [](const String& path, String& aside) {
        return orvel::moveUnreadableFileAside(path, aside);
    };
    host.journalActionDidFinish = [](const String& action) {
        String unused;
        return AppIntrospect::actionDidFinish(action, unused);
    };
    host.journalBeginAction = [](const String& action, const String& info) { AppIntrospect::beginAction(action, info); };
    host.journalFinishAction = [](const String& action) { AppIntrospect::finishAction(action); };
    return host;
}

const bool installed = [] {
    Preferences::installHost(fileHost());
    return true;
}();

} // namespace

} // namespace orvel
