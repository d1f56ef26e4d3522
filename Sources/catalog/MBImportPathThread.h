#pragma once

#include "catalog/ImportRefusal.h"
#include "core/Listener.h"
#include "core/String.h"
#include "core/ThreadObject.h"

#include <atomic>
#include <set>
#include <utility>
#include <vector>

namespace orvel {

class AddedItemsRecord;
class List;
class MediaBrowserGroup;
class MediaBrowserLibrary;
class UndoAction;

// One import of dropped files and folders into a catalogue, on a thread of its own that owns
// itself until its run ends. Folders are walked depth first; every accepted file becomes a
// pair (item, destination group) of the flat list, which is added to the catalogue in
// batches. What the import creates is recorded in the caller's undo action, and undoing that
// action stops the run, which adds nothing more.
class MBImportPathThread : public ThreadObject, public Listener {
public:
    using FlatList = std::vector<std::pair<Object*, MediaBrowserGroup*>>;

    // Import flags.
    static constexpr int keepFolderHierarchy = 1;
    static constexpr int leaveLastImportAlone = 2;
    static constexpr int nameContentGroupUntitled = 4;
    static constexpr int editSingleContentGroup = 8;

    // Starts the thread. The caller holds `library`'s data lock for reading.
    MBImportPathThread(MediaBrowserLibrary* library, const std::vector<Object*>& files, MediaBrowserGroup* group,
        int flags, UndoAction* undo);
    ~MBImportPathThread() override;

    void threadEntry() override;
    // Walks one folder into `group`; `topLevel` only for a dropped folder. Adds to `count`
    // the files accepted in it and below.
    virtual void importFolder(String path, FlatList& flatList, MediaBrowserGroup* group, bool topLevel, int& count);
    // Adds one batch to the catalogue and empties the list.
    virtual void flushFlatList(FlatList& flatList);
    // An undo of the caller's action stops the run, without waiting for it: the run adds
    // nothing the undo did not find.
    void handle(Message* message) override;

    void willBeDeleted() override;

    MediaBrowserLibrary* library() const { return itsLibrary; }
    bool cancelled() const { return itsCancelled.load(); }

private:
    bool shouldStop() const;
    // A path that is no folder: its media type is known, its extension not excluded, and its
    // content is not empty and reads as its kind. A refused file is noted for the report.
    bool acceptsFile(const String& path);
    void refuse(const String& path, String reason);
    void refuseSpecialFile(const String& path);
    // The group a walked folder's files go to: reused, created, or null for `group` itself.
    // `created` tells whether the walk made it.
    MediaBrowserGroup* groupForFolder(const String& path, MediaBrowserGroup* group, bool topLevel, bool& created);
    // Moves a group's own items into a new content group before a folder group joins it.
    void moveItemsAside(MediaBrowserGroup* group);
    void keepOrDropFolderGroup(MediaBrowserGroup* folderGroup, MediaBrowserGroup* group, bool holdsFiles);
    void walkEntry(const String& path, const String& name, FlatList& flatList, MediaBrowserGroup* folderGroup,
        int& tally, int& count);
    void recordNewGroup(MediaBrowserGroup* superGroup, MediaBrowserGroup* newGroup, List* movedItems = nullptr);
    void recordAddedItem(MediaBrowserGroup* destination, int urlID);
    // The group of this import that takes files meant for `group`, which has subgroups.
    MediaBrowserGroup* contentGroupFor(MediaBrowserGroup* group);
    void emptyLastImport();
    void askMediaAndRefresh(FlatList& flatList);
    static void releasePairs(FlatList& flatList);
    // Text slot 502 with the group's name.
    static String contentGroupName(const String& groupName);

    std::set<MediaBrowserGroup*> itsCreatedGroups;
    std::set<String, StringLess> itsFilterExtensions;
    MediaBrowserGroup* itsGroup { nullptr };
    std::vector<Object*> itsFiles;
    MediaBrowserLibrary* itsLibrary { nullptr };
    UndoAction* itsUndoAction { nullptr };
    bool itsLastImportUpdated { false };
    int itsImportFlags;
    std::atomic<bool> itsCancelled { false };
    List* itsNewGroupList { nullptr };
    AddedItemsRecord* itsNewClipList { nullptr };
    bool m_importedFolder { false };
    // What this run passed over, told to the catalogue's listeners at its end when the user
    // started the import.
    ImportRefusals m_refused;
};

} // namespace orvel
