#include "catalog/MBImportPathThread.h"

#include "core/Preferences.h"
#include "catalog/AddedItemsRecord.h"
#include "catalog/FolderEntry.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/AsciiCase.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/UndoAction.h"
#include "media/CameraRawNames.h"
#include "media/ContentRefusalWords.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"

#include <sys/stat.h>

namespace orvel {

namespace {

constexpr int contentGroupNameSlot = 502;
// Batches form at folder ends once the list holds this many pairs.
constexpr size_t flushThreshold = 1000;

// A dropped folder: a linked folder is not walked into either.
bool isWalkableFolder(const String& path) { return !File::isAlias(path) && File::isFolder(path); }

// The last component without the separators that may end a folder's path.
String folderName(String path)
{
    while (path.length() > 1 && path.endsWith(String("/")))
        path = path.subString(0, path.length() - 1);
    return path.lastPathComponent();
}

String joinedPath(String folder, const String& name)
{
    folder.appendPathComponent(name);
    return folder;
}

template <typename T> T* retainedValue(Dictionary* record, const char* key)
{
    Object* found = record->object(String(key));
    auto* value = dynamic_cast<T*>(found);
    if (!value && found)
        found->release();
    return value;
}

} // namespace

String MBImportPathThread::contentGroupName(const String& groupName)
{
    String name = tableText(contentGroupNameSlot);
    name.replace(String("<NAME>"), groupName);
    return name;
}

MBImportPathThread::MBImportPathThread(MediaBrowserLibrary* library, const std::vector<Object*>& files,
    MediaBrowserGroup* group, int flags, UndoAction* undo)
    : ThreadObject(true)
    , itsImportFlags(flags)
{
    priority.store(100);
    itsLibrary = group->catalogue() ? group->catalogue() : library;
    itsLibrary->retain();
    itsLibrary->incrementWorkingThreads();

    if (undo) {
        itsUndoAction = undo;
        undo->retain();
        undo->broadcaster().registerListener(this);
        if (Object* object = undo->object()) {
            if (auto* record = dynamic_cast<Dictionary*>(object)) {
                itsNewGroupList = retainedValue<List>(record, "newGroupList");
                itsNewClipList = retainedValue<AddedItemsRecord>(record, "newClipList");
                record->setObject(String("library"), itsLibrary);
            }
            object->release();
        }
    }

    if (Object* stored = Preferences::object(String("MBImportFilterExt"))) {
        if (auto* extensions = dynamic_cast<List*>(stored)) {
            for (int index = 0; index < extensions->length(); ++index)
                if (auto* extension = dynamic_cast<String*>(extensions->objectAtPosNoRetain(index)))
                    itsFilterExtensions.insert(*extension);
        }
        stored->release();
    }

    itsGroup = group;
    itsGroup->retain();
    for (Object* file : files) {
        file->retain();
        itsFiles.push_back(file);
    }
    startThread();
}

MBImportPathThread::~MBImportPathThread()
{
    if (itsNewClipList)
        itsNewClipList->release();
    if (itsNewGroupList)
        itsNewGroupList->release();
    if (itsUndoAction)
        itsUndoAction->release();
    for (MediaBrowserGroup* group : itsCreatedGroups)
        group->release();
    if (itsGroup)
        itsGroup->release();
    for (Object* file : itsFiles)
        file->release();
    itsLibrary->release();
}

void MBImportPathThread::willBeDeleted()
{
    removeFromAllBroadcasters();
    ThreadObject::willBeDeleted();
}

bool MBImportPathThread::shouldStop() const { return itsCancelled.load() || abortWorkingThreadsFor.load() == itsLibrary; }

bool MBImportPathThread::acceptsFile(const String& path)
{
    MediaServer* server = MediaServer::server();
    if (server->urlToType(path) == MediaTypeUnknown) {
        // A metadata sidecar belongs to the picture beside it: passing over it is no news.
        if (asciiLowered(path.pathExtension()) == String("xmp"))
            return false;
        if (CameraRawNames::isRawName(path))
            refuse(path, ContentRefusalWords::unreadableRaw());
        else
            refuse(path, localized("not a kind of file that can be catalogued", "type de fichier non catalogué",
                             "keine Dateiart, die katalogisiert wird"));
        return false;
    }
    if (File::isAlias(path))
        return false;
    if (itsFilterExtensions.count(asciiLowered(path.pathExtension()))) {
        refuse(path, localized("its extension is excluded from imports in the preferences",
                         "extension exclue de l'importation dans les préférences",
                         "Endung ist in den Einstellungen vom Import ausgeschlossen"));
        return false;
    }
    struct stat status;
    if (stat(stringToPOSIX(path).c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
        refuse(path, ContentRefusalWords::empty());
        return false;
    }
    String problem = server->contentProblem(path);
    if (!problem.isEmpty()) {
        refuse(path, problem);
        return false;
    }
    return true;
}

void MBImportPathThread::refuseSpecialFile(const String& path)
{
    refuse(path, localized("not a regular file (a pipe, a socket or a device)",
                     "pas un fichier ordinaire (tube, socket ou périphérique)",
                     "keine gewöhnliche Datei (Pipe, Socket oder Gerät)"));
}

void MBImportPathThread::refuse(const String& path, String reason)
{
    m_refused.push_back({ path, std::move(reason) });
}

void MBImportPathThread::threadEntry()
{
    FlatList flatList;
    std::vector<Object*> files;
    files.swap(itsFiles);
    size_t next = 0;
    for (; next < files.size() && !shouldStop(); ++next) {
        Object* file = files[next];
        auto* item = dynamic_cast<MediaBrowserFile*>(file);
        String path = item ? item->url() : file->asString();
        // Given paths are classified as the walk classifies entries: opening a FIFO named
        // like a picture would hold the import until some program writes to it.
        if (FolderEntry::kindOf(path) == FolderEntry::Kind::special) {
            refuseSpecialFile(path);
            file->release();
        } else if (isWalkableFolder(path)) {
            int count = 0;
            importFolder(path, flatList, itsGroup, true, count);
            file->release();
            m_importedFolder = true;
        } else if (!item || File::isAlias(path) || !acceptsFile(path)) {
            file->release();
        } else {
            itsGroup->retain();
            flatList.emplace_back(file, itsGroup);
        }
    }
    for (; next < files.size(); ++next)
        files[next]->release();

    flushFlatList(flatList);
    releasePairs(flatList);

    MediaBrowserGroup* target = itsGroup;
    itsGroup = nullptr;
    if ((itsImportFlags & editSingleContentGroup) && itsCreatedGroups.size() == 1 && !itsCancelled.load()) {
        itsImportFlags &= ~editSingleContentGroup;
        itsLibrary->selectAndEditGroup(*itsCreatedGroups.begin());
    }
    target->release();
    // Imports the user started (those with an undo step) tell what they passed over; the own
    // imports of a watched folder or of a conversion do not.
    if (itsUndoAction && !m_refused.empty() && !itsCancelled.load())
        itsLibrary->reportRefusedImports(m_refused);
    if (m_importedFolder)
        itsLibrary->signalRecoverySave();
    itsLibrary->decrementWorkingThreads();
}

MediaBrowserGroup* MBImportPathThread::groupForFolder(const String& path, MediaBrowserGroup* group, bool topLevel,
    bool& created)
{
    created = false;
    if (!(itsImportFlags & keepFolderHierarchy))
        return nullptr;
    String name = folderName(path);
    if (name.isEmpty())
        return nullptr;
    itsLibrary->lock(false);
    // A dropped folder named like the target fills the target itself.
    if (topLevel && name == itsGroup->name) {
        itsLibrary->unlock(false);
        return nullptr;
    }
    MediaBrowserGroup* reused = nullptr;
    for (MediaBrowserGroup* subgroup : group->subgroups) {
        if (subgroup->name == name) {
            reused = subgroup;
            reused->retain();
            break;
        }
    }
    itsLibrary->unlock(false);
    if (reused)
        return reused;

    itsLibrary->lock(true);
    // After an undo the run changes nothing more.
    if (itsCancelled.load()) {
        itsLibrary->unlock(true);
        return nullptr;
    }
    moveItemsAside(group);
    auto* folderGroup = new MediaBrowserGroup(itsLibrary, group);
    // Names on Linux hold ":" as they are; there is no Finder convention to undo.
    folderGroup->name = name;
    folderGroup->name.convertToCanonical();
    group->appendSubgroup(folderGroup);
    folderGroup->retain();
    itsLibrary->unlock(true);
    itsLibrary->notifyGroupModified(group);
    created = true;
    return folderGroup;
}

void MBImportPathThread::moveItemsAside(MediaBrowserGroup* group)
{
    if (group == itsLibrary->rootGroup() || group->files().empty())
        return;
    auto* aside = new MediaBrowserGroup(itsLibrary, group);
    aside->name = contentGroupName(group->name);
    aside->content.swap(group->files());
    group->appendSubgroup(aside);
    if (!itsNewGroupList)
        return;
    auto* moved = new List;
    for (auto& [urlID, item] : aside->content)
        moved->add(item);
    recordNewGroup(group, aside, moved);
}

// A folder group made by the walk is recorded once walked, when it holds files; one that is
// empty, or whose run was undone meanwhile (the undo did not see it), goes again.
void MBImportPathThread::keepOrDropFolderGroup(MediaBrowserGroup* folderGroup, MediaBrowserGroup* group, bool holdsFiles)
{
    itsLibrary->lock(true);
    bool kept = holdsFiles && !itsCancelled.load();
    if (kept)
        recordNewGroup(group, folderGroup);
    else
        group->removeSubgroup(folderGroup);
    itsLibrary->unlock(true);
    if (!kept)
        itsLibrary->notifyGroupModified(group);
}

void MBImportPathThread::importFolder(String path, FlatList& flatList, MediaBrowserGroup* group, bool topLevel,
    int& count)
{
    std::vector<String> names;
    File::folderItems(path, names);
    bool created = false;
    MediaBrowserGroup* ownGroup = groupForFolder(path, group, topLevel, created);
    MediaBrowserGroup* folderGroup = ownGroup ? ownGroup : group;

    int tally = 0;
    for (const String& name : names) {
        if (shouldStop())
            break;
        walkEntry(joinedPath(path, name), name, flatList, folderGroup, tally, count);
    }

    if (created)
        keepOrDropFolderGroup(ownGroup, group, tally > 0);
    if (ownGroup)
        ownGroup->release();
    if (flatList.size() >= flushThreshold)
        flushFlatList(flatList);
}

void MBImportPathThread::walkEntry(const String& path, const String& name, FlatList& flatList,
    MediaBrowserGroup* folderGroup, int& tally, int& count)
{
    if (name.beginsWith(String(".")))
        return;
    switch (FolderEntry::kindOf(path)) {
    case FolderEntry::Kind::gone:
    case FolderEntry::Kind::link:
        return;
    case FolderEntry::Kind::special:
        refuseSpecialFile(path);
        return;
    case FolderEntry::Kind::folder: {
        int sub = 0;
        importFolder(path, flatList, folderGroup, false, sub);
        tally += sub;
        count += sub;
        return;
    }
    case FolderEntry::Kind::other:
        break;
    }
    if (!acceptsFile(path))
        return;
    auto* item = new MediaBrowserFile;
    item->setURL(path, true);
    item->retain();
    folderGroup->retain();
    flatList.emplace_back(item, folderGroup);
    ++tally;
    ++count;
}

void MBImportPathThread::recordNewGroup(MediaBrowserGroup* superGroup, MediaBrowserGroup* newGroup, List* movedItems)
{
    if (!itsNewGroupList)
        return;
    auto* entry = new Dictionary;
    entry->setObject(String("superGroup"), superGroup);
    entry->setObject(String("newGroup"), newGroup);
    if (movedItems)
        entry->setObject(String("splitMovedFiles"), movedItems);
    itsNewGroupList->add(entry);
}

// The undo runs on the main thread, which must not wait for the walk (the walk may need what
// the main thread holds). It is set before the undo takes the catalogue's write lock, and the
// run adds and records only under that lock after looking at it: what the undo finds recorded
// is all the run ever adds.
void MBImportPathThread::handle(Message* message)
{
    if (!message || message->id() != UndoAction::undoMessageID || !itsUndoAction)
        return;
    itsCancelled.store(true);
}

void MBImportPathThread::releasePairs(FlatList& flatList)
{
    for (auto& [object, group] : flatList) {
        object->release();
        group->release();
    }
    flatList.clear();
}

} // namespace orvel
