#include "catalog/MediaBrowserLibrary.h"

#include "core/Preferences.h"
#include "core/NumberText.h"
#include "core/FileSystemPath.h"
#include "media/AppIntrospect.h"
#include "media/CataloguedFiles.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"

#include <algorithm>
#include <cwctype>
#include <sys/stat.h>
#include <vector>

namespace orvel {

namespace {

constexpr int firstCatalogueNameSlot = 538;
constexpr int newCatalogueNameSlot = 407;
const char* const suffixesOfFiles[] { ".tyd", ".backup", ".openmark", ".previous" };

String joined(const String& folder, const String& name)
{
    String path = folder;
    path.appendPathComponent(name);
    return path;
}

String withSuffix(String text, const char* suffix)
{
    text += suffix;
    return text;
}

// Extensions of the catalogue folder are matched without regard to the case of A to Z.
bool isExtension(const String& extension, const char* wanted)
{
    int length = extension.length();
    for (int index = 0; index < length; ++index) {
        uint16_t unit = extension.unitAt(index);
        if (unit >= 'A' && unit <= 'Z')
            unit = uint16_t(unit - 'A' + 'a');
        if (wanted[index] == '\0' || unit != uint16_t(wanted[index]))
            return false;
    }
    return wanted[length] == '\0';
}

// Room for the file suffixes and a uniqueness number in one file name of 255 bytes.
constexpr size_t maxNameBytes = 200;

// A name that stays one file name inside the catalogue folder: no separator, zero byte or
// other control character, no leading "." (neither hidden nor "." or ".."), never empty, and
// short enough for its file names.
String cleanedName(String name)
{
    name.replace(String("*"), String());
    name.replace(String("/"), String("-"));
    name.replace(String("\\"), String("-"));
    std::vector<uint16_t> units;
    for (int index = 0; index < name.length(); ++index) {
        uint16_t unit = name.unitAt(index);
        if (unit < 0x20 || unit == 0x7F || (units.empty() && (unit == '.' || unit == ' ')))
            continue;
        units.push_back(unit);
    }
    String cleaned(units.data(), int(units.size()));
    while (cleaned.asCString().size() > maxNameBytes) {
        int cut = cleaned.length() - 1;
        // A surrogate pair goes whole.
        if (cut > 0 && cleaned.unitAt(cut) >= 0xDC00 && cleaned.unitAt(cut) <= 0xDFFF)
            --cut;
        cleaned = cleaned.subString(0, cut);
    }
    if (cleaned.isEmpty())
        cleaned = tableText(newCatalogueNameSlot);
    return cleaned;
}

uint16_t lowerUnit(uint16_t unit) { return uint16_t(std::towlower(wint_t(unit))); }

// Two names that differ only in case name the same files on a case-insensitive volume.
bool sameName(const String& a, const String& b)
{
    if (a.length() != b.length())
        return false;
    for (int index = 0; index < a.length(); ++index)
        if (lowerUnit(a.unitAt(index)) != lowerUnit(b.unitAt(index)))
            return false;
    return true;
}

// A file of the folder under a name with one of the catalogue suffixes, compared without case:
// a file that lists no catalogue (a catalogue file of another letter case, a folder named
// like one, a recovery copy) is still there to be written over or moved onto.
bool folderHoldsFileFor(const std::vector<String>& folderNames, const String& name, MediaBrowserLibrary* except)
{
    for (const char* suffix : suffixesOfFiles) {
        String fileName = withSuffix(name, suffix);
        String ownFileName = except ? withSuffix(except->name(), suffix) : String();
        for (const String& present : folderNames)
            if (present != ownFileName && sameName(present, fileName))
                return true;
    }
    return false;
}

bool nameIsTaken(const String& name, MediaBrowserLibrary* except, const std::vector<String>& folderNames)
{
    auto& list = MediaBrowserLibrary::itsLibraries;
    return std::any_of(list.begin(), list.end(), [&](MediaBrowserLibrary* other) { return other != except && sameName(other->name(), name); })
        || folderHoldsFileFor(folderNames, name, except);
}

// The cleaned name, numbered from it when another listed catalogue or a file of the catalogue
// folder has it: Photos, Photos-2, Photos-3, ... The caller holds the list lock.
String uniqueName(const String& name, MediaBrowserLibrary* except)
{
    std::vector<String> folderNames;
    if (!MediaBrowserLibrary::librariesPath().isEmpty())
        File::folderItems(MediaBrowserLibrary::librariesPath(), folderNames);
    String cleaned = cleanedName(name);
    String candidate = cleaned;
    for (long long number = 2; nameIsTaken(candidate, except, folderNames); ++number) {
        candidate = cleaned;
        candidate += "-";
        candidate += formatInteger(number).c_str();
    }
    return candidate;
}

bool isRegularFile(const String& path)
{
    struct stat status;
    return stat(stringToPOSIX(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// One reference for the list.
MediaBrowserLibrary* newPlaceholder(const String& fileName, const String& catalogueFile)
{
    auto* placeholder = new MediaBrowserLibrary;
    placeholder->setName(fileName.withoutPathExtension());
    placeholder->retain();
    placeholder->loadPreviewInfo(catalogueFile);
    return placeholder;
}

// The catalogue files of the folder, with a catalogue file restored from a recovery copy
// that lost it.
std::vector<MediaBrowserLibrary*> placeholdersOfFolder(const String& folder)
{
    std::vector<MediaBrowserLibrary*> placeholders;
    std::vector<String> names;
    if (!File::folderItems(folder, names))
        return placeholders;
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return a.isSmaller(b); });
    for (const String& name : names) {
        String path = joined(folder, name);
        // A folder or a special file named like a catalogue file is none.
        if (!isRegularFile(path))
            continue;
        String extension = name.pathExtension();
        if (isExtension(extension, "tyd")) {
            placeholders.push_back(newPlaceholder(name, path));
        } else if (isExtension(extension, "backup")) {
            String target = withSuffix(path.withoutPathExtension(), ".tyd");
            if (File::exists(target))
                continue;
            File::copyFile(path, target);
            placeholders.push_back(newPlaceholder(name, target));
        }
    }
    return placeholders;
}

// The one catalogue of the earlier layout becomes the first catalogue of the folder. A move
// never replaces a file: with a catalogue of that name already there, the old one stays.
void bringInLegacyCatalogue(const String& folder, const String& legacyFolder)
{
    String firstName = tableText(firstCatalogueNameSlot);
    String legacyFile = joined(legacyFolder, String("MediaDatabase.tyd"));
    if (File::exists(legacyFile))
        File::moveFile(legacyFile, joined(folder, withSuffix(firstName, ".tyd")));
    String legacyCopy = joined(legacyFolder, String("MediaDatabaseRecovery.tyd"));
    if (File::exists(legacyCopy))
        File::moveFile(legacyCopy, joined(folder, withSuffix(firstName, ".backup")));
}

} // namespace

MediaBrowserLibrary* MediaBrowserLibrary::newLoadedLibrary(const String& name)
{
    auto* catalogue = new MediaBrowserLibrary;
    catalogue->setName(name);
    catalogue->retain();
    catalogue->setLoadState(LibraryLoaded);
    if (s_recoveryMode.load())
        catalogue->launchRecoveryMode();
    return catalogue;
}

void MediaBrowserLibrary::initWithLibraryDirectory(String folder, bool recovery, String legacyFolder)
{
    s_recoveryMode.store(recovery);
    librariesLock.writeLock();
    s_librariesPath = folder;
    librariesLock.writeUnlock();
    if (!File::dirExists(folder))
        File::makeDir(folder);
    if (!legacyFolder.isEmpty())
        bringInLegacyCatalogue(folder, legacyFolder);
    // Made before the list lock is taken: reading their preview information takes their data
    // locks, which come after the list lock.
    std::vector<MediaBrowserLibrary*> placeholders = placeholdersOfFolder(folder);

    librariesLock.writeLock();
    itsLibraries.insert(itsLibraries.end(), placeholders.begin(), placeholders.end());
    if (itsLibraries.empty())
        itsLibraries.push_back(newLoadedLibrary(tableText(firstCatalogueNameSlot)));
    std::stable_sort(itsLibraries.begin(), itsLibraries.end(), compareLibraries);
    MediaBrowserLibrary* chosen = nullptr;
    if (!itsCurrentLibrary) {
        int index = Preferences::integerValue("MEDIABROWSER_CURRENTLIB", 0);
        if (index < 0 || index >= int(itsLibraries.size()))
            index = 0;
        chosen = itsLibraries[size_t(index)];
        chosen->retain();
    }
    librariesLock.writeUnlock();
    // Listed now: the preview cleaner may ask which missing files they hold.
    CataloguedFiles::install(anyLibraryHolds);

    // Made current before the other loads start: a load that ended first would otherwise
    // have replaced the chosen placeholder, which would then be made current unlisted.
    if (chosen) {
        setCurrentLibrary(chosen);
        chosen->release();
    }
    if (AppIntrospect::wasClosedProperly())
        return;
    // The catalogues that were open when the previous run ended.
    librariesLock.writeLock();
    for (MediaBrowserLibrary* catalogue : itsLibraries)
        if (catalogue->loadState() == LibraryNotLoaded && catalogue->markOpenExists())
            catalogue->load(true);
    librariesLock.writeUnlock();
}

MediaBrowserLibrary* MediaBrowserLibrary::addLibrary()
{
    librariesLock.writeLock();
    auto* catalogue = new MediaBrowserLibrary;
    // Named without its data lock: nobody knows the catalogue yet, and a data lock taken under
    // the list lock held for writing could wait for a thread that waits for the list.
    catalogue->setName(uniqueName(tableText(newCatalogueNameSlot), catalogue));
    // One reference for the list, one until it is current.
    catalogue->retain();
    catalogue->retain();
    catalogue->setLoadState(LibraryLoaded);
    if (s_recoveryMode.load())
        catalogue->launchRecoveryMode();
    itsLibraries.push_back(catalogue);
    std::stable_sort(itsLibraries.begin(), itsLibraries.end(), compareLibraries);
    librariesLock.writeUnlock();
    setCurrentLibrary(catalogue);
    catalogue->release();
    return catalogue;
}

void MediaBrowserLibrary::setLibraryName(MediaBrowserLibrary* catalogue, String name)
{
    catalogue->lock(true);
    librariesLock.lock();
    catalogue->setName(uniqueName(name, catalogue));
    librariesLock.unlock();
    catalogue->unlock(true);
}

bool MediaBrowserLibrary::rename(String newName)
{
    if (loadState() == LibraryLoadingInBackground)
        return false;
    lock(true);
    String oldName = m_name;
    if (newName != oldName) {
        setLibraryName(this, newName);
        // The recovery thread writes under the data lock, so no copy appears under the old
        // name while the files move.
        for (const char* suffix : suffixesOfFiles) {
            String from = filePathForName(oldName, suffix);
            if (File::exists(from))
                File::moveFile(from, filePathForName(m_name, suffix));
        }
    }
    unlock(true);
    librariesLock.writeLock();
    std::stable_sort(itsLibraries.begin(), itsLibraries.end(), compareLibraries);
    librariesLock.writeUnlock();
    setDirty();
    return true;
}

void MediaBrowserLibrary::eraseLibrary(MediaBrowserLibrary* catalogue)
{
    catalogue->retain();
    bool delayedImport = s_delayImportMode;
    setDelayImportMode(true);

    librariesLock.writeLock();
    auto entry = std::find(itsLibraries.begin(), itsLibraries.end(), catalogue);
    if (entry == itsLibraries.end()) {
        // Erased already (a second confirmation of the same deletion): the files at its paths
        // may belong to a newer catalogue of the same name by now.
        librariesLock.writeUnlock();
        setDelayImportMode(delayedImport);
        catalogue->release();
        return;
    }
    itsLibraries.erase(entry);
    catalogue->release();
    if (itsLibraries.empty())
        itsLibraries.push_back(newLoadedLibrary(tableText(firstCatalogueNameSlot)));
    MediaBrowserLibrary* next = nullptr;
    if (catalogue == itsCurrentLibrary) {
        next = itsLibraries.front();
        next->retain();
    }
    librariesLock.writeUnlock();

    if (next) {
        setCurrentLibrary(next);
        next->release();
    }
    // Without its recovery thread nothing writes the files again; they go to the trash whole,
    // before closing would discard the recovery copy.
    catalogue->endRecoveryThread();
    for (const char* suffix : { ".tyd", ".backup", ".previous" }) {
        String path = catalogue->filePath(suffix);
        if (File::exists(path))
            File::moveToTrash(path);
    }
    catalogue->discardUnsavedChanges();
    catalogue->terminate();
    catalogue->release();
    setDelayImportMode(delayedImport);
}

} // namespace orvel
