#pragma once

#include "catalog/AwaitedRereads.h"
#include "catalog/CatalogueLifeline.h"
#include "catalog/CustomMetadataLayout.h"
#include "catalog/ImportRefusal.h"
#include "catalog/MediaLibraryDisplayCodec.h"
#include "catalog/MediaLibraryDisplayFilter.h"
#include "core/Listener.h"
#include "core/Lock.h"
#include "core/Object.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "core/Timer.h"
#include "media/FilesByURLID.h"
#include "metadata/PreviewMetadata.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "render/SimpleRenderTransform.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <vector>

namespace orvel {

class CatalogueSearchIndex;
class Dictionary;
class ReadableTypes;
class List;
class MBMetadata;
class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibraryChangeListener;
class MediaBrowserLibrarySerializeContext;
class MediaBrowserRecoveryThread;
class MediaBrowserLoadingPercentListener;
class MediaPreview;
class Message;
class Stream;
class UndoAction;

// Load states of a catalogue.
enum MediaBrowserLibraryLoadState : int {
    LibraryNotLoaded = 0,
    LibraryLoadingInBackground = 1,
    LibraryLoaded = 2,
};

// A catalogue: every item it knows (one object per URL id), the tree of groups over them, the
// items of the last import, its user metadata fields, its change listeners and the locks that
// guard them.
//
// Locks, outermost first: `GetCurrentLibraryAutoRelease::useLibraryLock`, `librariesLock`,
// a catalogue's data lock, its listener lock, its changed-group queue lock. Listeners are
// called after the data lock was given back.
class MediaBrowserLibrary : public Object, public Listener, public ApplicationMainThreadPeriodical {
public:
    // An empty catalogue with its root group, at once registered for preview messages and
    // for the main tick.
    MediaBrowserLibrary();
    ~MediaBrowserLibrary() override;

    // Start and stop of the catalogue module, driven by the application service.
    static void init();
    static void cleanup();

    // Ends the catalogue's connections to the running system; the caller releases it after.
    virtual void terminate();
    // Empties the catalogue to one root group and no items or fields. Its callers, the
    // readers, hold the data lock. Listeners, flags, name stay.
    virtual void reset();

    // The data lock: false for reading, true for writing. Re-entrant for its holder.
    virtual void lock(bool write);
    virtual void unlock(bool write);
    // A writer holds the data lock or waits for it.
    bool dataLockHasWriters() const { return m_dataLock.hasWriters(); }
    // The catalogue file and the recovery copy are out of date.
    void setDirty();
    bool isDirty() const { return m_dirty.load(); }
    // Out of date only in what the program reads from the files themselves (a preview's
    // properties, a record's orientation): the user changed nothing to save or discard, so
    // the catalogue is not modified, but the next save writes it, as the quit does unasked.
    void setDerivedDirty();
    bool hasUnsavedDerivedData() const { return m_derivedDirty.load(); }
    void clearDirty()
    {
        m_dirty.store(false);
        m_derivedDirty.store(false);
    }
    bool isRecoveryDirty() const { return m_recoveryDirty.load(); }
    void clearRecoveryDirty() { m_recoveryDirty.store(false); }

    virtual void notifyGroupModified(MediaBrowserGroup* group);
    virtual void notifyGroupRefresh(MediaBrowserGroup* group);
    virtual void notifyLastImportCleared();
    virtual void notifyNewLibraryLoaded();
    virtual void notifyMetadataGroupChanged();
    virtual void selectAndEditGroup(MediaBrowserGroup* group);
    virtual void reportRefusedImports(const ImportRefusals& refused);
    virtual void registerChangeListener(MediaBrowserLibraryChangeListener* listener);
    virtual void unregisterChangeListener(MediaBrowserLibraryChangeListener* listener);
    // While held, no notification of this catalogue runs.
    virtual void writelockChangeListener();
    virtual void writeunlockChangeListener();

    // Queues a group changed on a worker thread (retained) for the next main tick.
    void queueModifiedGroup(MediaBrowserGroup* group);
    // Tells the listeners of the queued groups, in queue order, when this catalogue is the
    // current one; drops them unannounced otherwise.
    void deliverModifiedGroups();

    // Broadcast messages: a watched folder changed (-15), the preview cache (-5), the
    // metadata store (-20). Runs on the broadcasting thread.
    void handle(Message* message) override;
    // A file operation is about to move or rename the file.
    virtual void mediaShouldNotBeUsedAnymore(int urlID);
    // The file of urlID now lives at newPath; its URL id stays.
    virtual void mediaMoved(String newPath, int urlID);

    // Records the progress of a file being read, told to the loading listener in steps of
    // one 256th and always at 100.
    virtual void updateLoadingPercent(double percent);
    double loadingPercent() const { return m_loadingPercent.load(); }

    // The catalogue's own item for the item's URL id, added (the item, or its duplicate with
    // `duplicateWhenNew`) when there is none; its use count is raised. The caller holds the
    // data lock for writing and retains what it keeps.
    virtual MediaBrowserFile* subscribeFile(MediaBrowserFile* item, bool duplicateWhenNew);
    // Lowers the use count of the catalogue's item for the URL id; the item stays.
    virtual void unsubscribeFile(MediaBrowserFile* item);
    // --- Importing and preview requests.

    // Starts an import thread for the dropped objects (items whose URL is the path) into
    // `group` and returns at once. Flags: 1 folder hierarchy, 2 leave the last import alone,
    // 4 content groups named "Untitled", 8 edit the name of a single content group.
    virtual void importFiles(const std::vector<Object*>& files, MediaBrowserGroup* group, int flags, UndoAction* undo);
    // Queues, kept, every item whose media was never loaded.
    virtual void importMissingPreviews();
    // The files changed on disk since the catalogue's copy of them was written (their time or
    // size differ): each is read again, so that its metadata comes from the file. Waits for
    // those reads, a few seconds at most, and their items take the records read.
    void rereadChangedFiles();
    // What a save does with the records whose second is not over yet (RacyFileTime).
    enum class UnsettledRecords {
        // Waits for it to end, a second at most: the saves of the quit and of the recovery copy.
        WaitForThem,
        // Saves them undated, and the catalogue stays to be saved again: the user's own saves,
        // which must not keep the main thread waiting.
        SaveUndated,
    };
    // Before a save writes the items: the records whose date may yet miss a change made within
    // its second are looked at again once that second is over. One whose file changed since is
    // read again, and saved undated until then; one whose file did not change is settled. Takes
    // the data lock itself: the caller holds none, as it may wait.
    void settleRacyRecords(UnsettledRecords unsettled);
    // Asks the metadata store for the record of every item, in the background: the ratings
    // and orientations the store holds (newer than the catalogue's copy after a crash or a
    // previous version) come into the items, and edits left unwritten come to light. Items
    // holding a record take the store's when it is another, else its rating and orientation;
    // the current catalogue tells its listeners of the items changed.
    void askStoredRecords();
    // Removes the temporary files that writes of metadata cut short by a crash left beside the
    // catalogue's files (WriterLeftovers).
    void removeWriterLeftovers();
    // Puts back the items set aside at loading whose URL id is not ignored. The
    // caller holds the data lock for writing.
    virtual void unignoreTempGroupIgnoredFiles();
    // Any thread; nothing before `init` or after `cleanup`. `keep` false: a display request
    // that `unneedAllPreviews` may withdraw.
    static void needPreview(MediaBrowserFile* item, bool keep);
    static void unneedAllPreviews();
    // Delayed import: the media services leave queued media unloaded until it ends, when every
    // catalogue asks again for the previews it misses.
    static void setDelayImportMode(bool on);
    static bool isDelayImportMode() { return s_delayImportMode; }
    // The files the user keeps ignored after a failed import, by URL id; each takes
    // `librariesLock`.
    static bool isIgnoredURLID(int urlID);
    static void addIgnoredURLID(int urlID);
    static void setIgnoredURLIDs(std::set<int> urlIDs);

    // Drops manual positions kept for sorter ids that no group read uses any more.
    void optimizeManualSorterDictionaries();
    // Under the data lock for writing, asks every direct subgroup of the root to rebuild its
    // smart content.
    virtual void rebuildSmartFolders();
    // Rebuilds every disk-folder group of the catalogue (after reading it), under the data
    // lock for writing; the second form every one below `group`, which itself is not.
    virtual void rebuildDiskFolders();
    void rebuildDiskFolders(MediaBrowserGroup* group);
    // The disk-folder groups whose folder is `path`, anywhere in the tree, take its content.
    // The folder is listed and its files typed while the catalogue is not locked; the data
    // lock is then taken for writing only to apply the listing (never raised from a read).
    void directoryContentChanged(String path);

    // Taken in from the preview cache and the metadata store, on their broadcasting threads
    // with no catalogue lock held.
    // The item of the file takes the file properties the preview carries; the listeners hear
    // of it only when something changed. An item holding no record yet, or only the empty one
    // it made before its first read, takes the store's. A file catalogued before that can no
    // longer be read keeps its item as the catalogue knew it; the listeners hear why, once a
    // run, until the file reads again.
    virtual void previewArrived(String url, MediaPreview* preview);
    // Why the file of the id could not be read when it was last read in this run; empty when
    // it was read, or never tried. Takes the data lock.
    String unreadableReason(int urlID);
    // Every such file with why, for a listener that comes after their news. Takes the data lock.
    ImportRefusals unreadableFiles();
    // Whether or not the catalogue holds the file: its properties become input suggestions
    // and its codec enters the index. The entries read with it are in the file's record
    // already; `fieldsAdded` when they registered a new field.
    virtual void newPreviewCached(String url, MediaPreview* preview, bool fieldsAdded);
    // The preview cache's taker of entries: they become the file's record in the store.
    static bool takeNewPreviewEntries(const String& url, const MediaPreview* preview,
        const std::vector<PreviewMetadata>& entries);
    // An MBMetadataMessage: the items of the listed URL ids take their records, orientation
    // and rating. Only the current catalogue tells its listeners.
    virtual void receiveMetadata(Message* message);

    // Enters a media type's codec name (an empty one too) into the codec index. The caller
    // holds the data lock for writing.
    void addCodecToIndex(int mediaType, const String& codecName);
    const MediaLibraryCodecIndex& codecIndex() const { return m_codecIndex; }

    // --- Metadata fields (ids: group << 24 | number; group 0 the user fields, group 1 the
    // built-in item fields, the others the metadata store's).

    // Adds a user field with the next id of the counter. With `checkName`, a name already
    // used (compared exactly) adds nothing and answers false. With `inform`, the listeners
    // hear that the field definitions changed.
    virtual bool registerUserMetadataField(String name, bool checkName, bool inform);
    // The name of any field id; empty for an id no table holds.
    virtual String metadataFieldIDtoString(int id);
    // Built-ins (when asked), then the user fields in registration order, then the store's
    // fields in display order.
    virtual void getMetadataFields(std::vector<int>& ids, bool withBuiltins);
    virtual void getMetadataMetadataIDtoStringFields(std::map<int, String>& names, bool withBuiltins);
    // A snapshot of the names of this catalogue's user fields and of the store's fields,
    // keyed by the id in decimal, for items copied out of the catalogue. Retained once for
    // the caller.
    virtual Dictionary* generateMetadataIDtoStringDict();
    // Every view of metadata refreshes its field lists; marks the catalogue modified.
    virtual void informUserMetadataFieldsChanged();

    // The user field ids of this catalogue that a user field `id` named `name` in another
    // catalogue maps to: `id` itself when it bears that name here, else every field of that
    // name, ascending; none when no field has it.
    std::vector<int> userFieldIDsNamed(const String& name, int id);

    // --- Custom layouts. Read and changed under the data lock.
    std::vector<CustomMetadataLayout>& customLayouts() { return m_customLayouts; }
    // Re-keys, in place, the user field ids of a layout that comes from `source` to this
    // catalogue's user fields of the same name; ids whose field either side lacks are
    // dropped. The caller holds this catalogue's data lock for writing.
    virtual void remapLayoutUserMetadataComingFrom(CustomMetadataLayout& layout, MediaBrowserLibrary* source);

    void mainThreadSpendTime() override;

    // Workers that use the catalogue outside the main thread for a while count themselves.
    void incrementWorkingThreads() { m_workingThreads.fetch_add(1); }
    void decrementWorkingThreads() { m_workingThreads.fetch_sub(1); }
    int workingThreads() const { return m_workingThreads.load(); }

    // Its NAME.
    String asString() const override;
    ObjectTypeID typeAsID() const override;
    static ObjectTypeID classTypeAsID() { return fourCC("mlib"); }
    // The classes a catalogue file, or an imported one, may build.
    static const ReadableTypes& catalogueReadableTypes();
    void willBeDeleted() override;

    const String& name() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    MediaBrowserGroup* rootGroup() const { return m_rootGroup; }
    // URL id -> item, retained: every item of the catalogue.
    FilesByURLID& items() { return m_items; }
    const std::shared_ptr<CatalogueLifeline>& lifeline() const { return m_lifeline; }
    // Counts the changes that can alter what a search or a smart group finds: every hold of the
    // data lock for writing (at its start and at its end), items subscribed or given up, and every
    // smart-group rebuild asked. Fields written outside the write lock are seen after the next one.
    uint64_t changeCount() const { return m_changeCount.load(); }
    void noteChange() { m_changeCount.fetch_add(1); }
    // The items laid out for searching, as they are now: made again when the change count or
    // the items' text or record revision has moved since the last one. The caller holds the
    // data lock.
    std::shared_ptr<const CatalogueSearchIndex> searchIndex();
    // The items of the last import, retained; each counts once in its item's nGroup.
    FilesByURLID& itsLastImportFiles() { return m_lastImportFiles; }
    std::set<MediaBrowserFile*>& ignoredFiles() { return m_ignoredFiles; }
    // The kinds and codecs the preview grid shows; read under the data lock.
    MediaLibraryDisplayFilter& displayFilter() { return m_displayFilter; }
    std::vector<int>& userFieldIDs() { return m_userFieldIDs; }
    std::map<int, String>& userFieldNames() { return m_userFieldNames; }
    int nextUserFieldID() const { return m_nextUserFieldID.load(); }
    void setNextUserFieldID(int id) { m_nextUserFieldID.store(id); }
    // A user field id in use (read, pasted or removed) is never handed out again: the counter,
    // which holds the last id handed out, rises to at least its number.
    void raiseUserFieldCounterTo(int usedID);
    // A personal field id never handed out before (the counter moves on at once).
    int takeUserFieldID() { return (m_nextUserFieldID.fetch_add(1) + 1) & 0xFFFFFF; }
    // The next sorter id to hand out; starts at 1 and only grows.
    int groupSorterCounter() const { return m_groupSorterCounter; }
    void setGroupSorterCounter(int counter) { m_groupSorterCounter = counter; }
    int takeGroupSorterID() { return m_groupSorterCounter++; }
    // The sorter ids of the groups just read.
    std::set<int>& usedSorterIDs() { return m_usedSorterIDs; }
    int loadState() const { return m_loadState.load(); }
    void setLoadState(int state) { m_loadState.store(state); }
    // On a catalogue loaded in the background: the copy its loader fills (retained).
    MediaBrowserLibrary* loadingCopy() const { return m_loadingCopy; }
    void setLoadingCopy(MediaBrowserLibrary* copy);
    // On a loading copy: the catalogue it will replace (not retained); null otherwise.
    MediaBrowserLibrary* placeholder() const { return m_placeholder.load(); }

    // The preview information of a catalogue file in `stream` (positioned at its magic), read
    // without loading the catalogue. False, with the arguments unchanged, when the file has
    // none or is damaged.
    virtual bool readPreviewInfo(Stream& stream, String& url, SimpleRenderTransform& orientation, int& count);
    // Keeps the preview information of the catalogue file at `path` for a catalogue not
    // loaded yet; nothing when the file has none.
    virtual void loadPreviewInfo(String path);
    // The catalogue's thumbnail, retained for the caller, or null; its orientation, and the
    // number of items to show (-1: show none). It never waits for the catalogue: drawn on the
    // render thread inside the view locks, which the main thread may wait for while it reads
    // the catalogue. A catalogue that a writer holds or waits for answers its last thumbnail.
    virtual MediaPreview* thumbnailPreview(SimpleRenderTransform& orientation, int& count);
    int thumbnailURLID() const { return m_thumbnailURLID; }

    // --- The catalogue file (binary form) and the dictionary form. The callers hold the data
    // lock: for reading around `write` and `asDictionary`, for writing around the readers.

    // The header and every chunk, at the stream's position; the end marker is the saver's.
    virtual void write(Stream& stream);
    // Empties the catalogue and fills it from the stream, positioned at the magic. False when
    // the stream holds no catalogue or a damaged one; the catalogue is then left empty, so that
    // nothing half read is ever taken for the catalogue.
    virtual bool read(Stream& stream);
    // The body of a file of the oldest layouts (versions 1 to 4), after the header.
    virtual bool readV1to4(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    // A new dictionary holding the whole catalogue, retained for the caller.
    virtual Dictionary* asDictionary();
    // Replaces the whole content by the dictionary's; tells no listener and leaves the dirty
    // flags alone.
    virtual void assignFromDictionary(Dictionary* dictionary);
    // Whether the media of a URL id failed to load in the previous run: such items are set
    // aside when a catalogue is read.
    static bool failedInEarlierRun(int urlID);

    // --- Saving and loading catalogue files. Failures come back as false, with the reason in
    // `fileError()`; a file that could not be written leaves the previous one as it was.

    // The catalogue folder; set once at start-up (and by tests).
    static const String& librariesPath() { return s_librariesPath; }
    static void setLibrariesPath(const String& folder) { s_librariesPath = folder; }
    // <folder>/<name><suffix>: ".tyd" the catalogue file, ".backup" its recovery copy,
    // ".openmark" the mark of a catalogue in use.
    String filePath(const char* suffix) const;
    String filePathForName(const String& name, const char* suffix) const;
    // Writes the binary form and the end marker to path safely; takes no lock.
    virtual bool saveDirect(String path);
    // The same safe write with a dictionary (binary object form) as content.
    virtual bool save(String path, Dictionary* dictionary);
    // `saveDirect` under the data lock for reading, after `settleRacyRecords`; clears the dirty
    // flag when asked and the file was written. The caller holds no data lock.
    virtual bool save(String path, bool clearDirty, UnsettledRecords unsettled = UnsettledRecords::WaitForThem);
    // A loaded, dirty catalogue writes its file and marks itself open; true when nothing
    // needed writing.
    virtual bool save(UnsettledRecords unsettled = UnsettledRecords::WaitForThem);
    // Writes this catalogue as the file of another catalogue name.
    virtual bool saveWithName(String name);
    // Fills the catalogue from path, or from its recovery copy at backupPath after an improper
    // end when that copy is the newer complete one (backupPath may be empty). A damaged file is
    // kept beside under a ".damaged" name and nothing of it is loaded: the complete recovery
    // copy stands in for it when there is one, else the version the last save replaced (the
    // path's stem with ".previous"); otherwise the catalogue opens empty and damaged. Each is
    // reported (`takeProblemReports`).
    virtual bool load(String path, String backupPath);
    // false: loads the catalogue's own files now and marks it open. true: the background load
    // of a catalogue not loaded yet.
    virtual void load(bool inBackground);
    // Why the last save or load failed; empty after one that worked.
    String fileError() const;
    // Set when the catalogue file exists but could not be read: the catalogue is not written
    // over that file until the user chooses to replace it.
    bool isDamaged() const { return m_damaged.load(); }
    void replaceDamagedFile() { m_damaged.store(false); }

    // What went wrong with catalogue files that the user must be told (a damaged file, a save
    // that failed), oldest first; any thread. Taking them empties the list.
    struct Problem {
        String text;
        // The catalogue whose unreadable file is kept (`isDamaged`); empty for other problems.
        String damagedCatalogue;
    };
    static void reportProblem(const String& text, const String& damagedCatalogue = String());
    static std::vector<Problem> takeProblemReports();

    // The open mark: a catalogue in use carries it on disk until it is closed.
    virtual void markOpen();
    virtual bool markOpenExists();
    virtual void unmarkOpen();

    // --- Recovery copies, written in the background while the catalogue is in use.

    // Recovery threads are launched only while set (at start-up).
    static bool isRecoveryMode() { return s_recoveryMode.load(); }
    static void setRecoveryMode(bool on) { s_recoveryMode.store(on); }
    // Gives the catalogue its recovery thread; nothing when it has one.
    virtual void launchRecoveryMode();
    // Asks the recovery thread for a save now (after an import of folders).
    virtual void signalRecoverySave();
    // The session ends without a question: every loaded catalogue's recovery copy takes its
    // last changes, a save under way ending first, and its open mark stays, so that the next
    // start opens what it would after a kill. The recovery threads end.
    static void keepRecoveryCopiesForEnd();
    // Writes <name>.backup when the catalogue changed since the last recovery save. A copy
    // that could not be written is tried again at the next save.
    virtual void saveRecoveryFile();
    // Erases <name>.backup, once the catalogue closed after the user's choice.
    void discardRecoveryFile();
    // The user chose not to save the changes: closing keeps no copy of them.
    void discardUnsavedChanges() { m_changesDiscarded.store(true); }
    bool hasRecoveryThread() const { return m_recoveryThread.load() != nullptr; }

    // Set while a file of the oldest layouts is read.
    bool isConverting() const { return m_converting.load(); }

    // --- The list of open catalogues and the current one.

    // Kept sorted by `compareLibraries`, each retained.
    static std::vector<MediaBrowserLibrary*> itsLibraries;
    // Retained; null until the first catalogue is made current.
    static MediaBrowserLibrary* itsCurrentLibrary;
    // Guards the two above.
    static RWLock librariesLock;
    // Told how far background loads are; one at a time (the catalogues panel).
    static MediaBrowserLoadingPercentListener* loadingPercentListener() { return s_loadingPercentListener; }
    static void setLoadingPercentListener(MediaBrowserLoadingPercentListener* listener)
    {
        s_loadingPercentListener = listener;
    }

    // Adds a catalogue to the list in its sorted place (retained).
    static void addLibrary(MediaBrowserLibrary* catalogue);
    // The index of the current catalogue; the list's length when it is not listed.
    static int currentLibraryIndex();
    static void setCurrentLibrary(MediaBrowserLibrary* catalogue);
    // Indices outside the list change nothing.
    static void setCurrentLibrary(int index);
    static bool oneLibraryDirty();
    // Appends every dirty catalogue, retained, in list order.
    static void addDirtyLibrariesToList(List& list);
    // Saves the catalogues whose only unsaved data is what the program derived from the files:
    // the quit's part for them, which asks nothing. False when one could not be saved.
    static bool saveDerivedData();
    // Ends and drops every listed catalogue; the current one keeps its reference.
    static void terminateAll();
    // Whether a listed catalogue holds the item of the path, set-aside items included. One not
    // read yet, or whose file could not be read, may hold it: true then.
    static bool anyLibraryHolds(const String& url);
    // Debugging: prints each listed catalogue's name and retain count.
    static void dumpLibrariesRetainCounts(String title);
    // Called on a placeholder when its loading copy is complete: the copy takes its place.
    void notifyLibraryLoaded();
    // Registers this catalogue's listeners with the other one too.
    void moveListenersTo(MediaBrowserLibrary* other);

    // --- The catalogue folder and the catalogues in it.

    // Start-up: fixes the catalogue folder, brings in the catalogue of the single-catalogue
    // layout kept in `legacyFolder`, lists one catalogue, not loaded yet, per catalogue file
    // (or a new first one when there is none) and makes one current. After an improper end
    // the catalogues that were open start loading. Nothing is reported.
    static void initWithLibraryDirectory(String folder, bool recovery, String legacyFolder);
    // A new empty catalogue, listed and made current; the caller receives no reference.
    static MediaBrowserLibrary* addLibrary();
    // Gives the catalogue a name fit for a file name that no other listed catalogue has
    // ("-2", "-3", ... appended); touches no file and leaves the list's order.
    static void setLibraryName(MediaBrowserLibrary* catalogue, String name);
    // Renames the catalogue and its files; the catalogue counts as changed. Refused (false)
    // while it loads in the background: the loader reads its files under the old name.
    virtual bool rename(String newName);
    // Unlists and closes the catalogue, then moves its files to the trash. A new first
    // catalogue is made when it was the last one.
    static void eraseLibrary(MediaBrowserLibrary* catalogue);

    // Tells the listeners that the item of that file changed, as a preview's arrival does: a
    // batch job that rewrote the file calls it once the item holds the new facts.
    void fileDidChange(const String& url);

private:
    friend class MBLibraryLoaderThread;

    static bool s_delayImportMode;
    // Read and written under `librariesLock`.
    static std::set<int> s_ignoredURLIDs;
    static std::vector<String> s_ignoredFilePaths;
    static String s_librariesPath;
    static std::atomic<bool> s_recoveryMode;
    static MediaBrowserLoadingPercentListener* s_loadingPercentListener;

    // Makes the loading copy and starts its loader, once.
    void startBackgroundLoad();
    // A catalogue made new, complete at once, with its recovery thread in recovery mode.
    static MediaBrowserLibrary* newLoadedLibrary(const String& name);
    // Calls one listener operation on every listener, under the listener lock for reading.
    template<typename Call>
    void tellListeners(Call call);
    void makeRootGroup();
    static void startPreviewBuilder();
    static void stopPreviewBuilder();
    void releaseContents();
    void stopWorkingThreads();
    void unregisterFromServices();
    void forwardMetadataToEveryLibrary(Message* message);
    bool takePreviewProperties(MediaBrowserFile* item, MediaPreview* preview);
    // The item of a file read before, whose read failed now, keeps what it knew; true when
    // it was not known to be unreadable. The caller holds the data lock for writing.
    bool noteUnreadable(int urlID, const String& reason);
    // The item keeps the look at its file that the preview brings, for its saves to settle.
    void takeModificationLook(MediaBrowserFile& item, const MediaPreview& preview);
    // Neither never read nor an image sequence (a folder): an item's size and dates are those
    // of its one file, which the next start compares with the disk.
    static bool recordsOneFile(int mediaType, const String& url);
    // Items saved undated (MediaBrowserFile::savesUndated), which a later save writes again.
    // Under the data lock.
    bool holdsUnsettledRecords() const;
    // Derived data of the catalogue file alone: it is written again by the next save, the
    // quit's at the latest, while a recovery copy would hold nothing newer (and would open,
    // after a crash, as modified).
    void setUnsettledRecordsDirty() { m_derivedDirty.store(true); }
    // The item takes the record with its orientation and rating. The caller holds the data
    // lock for writing.
    void takeRecord(MediaBrowserFile* item, MBMetadata* record);
    // The item of the id takes the store's record in place of `held`, the one it held (or
    // none): at once when the store holds it, unless the item took another meanwhile, else from
    // the store's announcement once it is loaded. Takes the data lock.
    void takeStoredRecord(int urlID, const MBMetadata* held);
    void setPlaceholder(MediaBrowserLibrary* placeholder) { m_placeholder = placeholder; }
    // Asks the media server for the preview of the thumbnail URL id and caches it.
    void fetchThumbnailPreview();
    void forgetThumbnailPreview();
    // Under the data lock (reading) and m_thumbnailLock.
    void updateThumbnail();

    MediaLibraryCodecIndex m_codecIndex;
    // The files of items read before that failed their last read in this run, with why; not
    // saved. Under the data lock.
    std::map<int, String> m_unreadable;
    String m_name;
    std::atomic<int> m_nextUserFieldID { 1 };
    // The thumbnail as last worked out, under m_thumbnailLock.
    std::mutex m_thumbnailLock;
    MediaPreview* m_thumbnailPreview { nullptr };
    std::atomic<int> m_thumbnailURLID { -1 };
    SimpleRenderTransform m_thumbnailOrientation { TransformNone };
    int m_thumbnailCount { -1 };
    int m_storedOrientation { 0 };
    // -1 until a catalogue file gives one: a catalogue without preview information shows no
    // count.
    int m_storedItemCount { -1 };
    std::atomic<bool> m_recoveryDirty { false };
    std::atomic<int> m_loadState { LibraryNotLoaded };
    MediaBrowserLibrary* m_loadingCopy { nullptr };
    // Set by the loader thread, read by the main thread.
    std::atomic<MediaBrowserLibrary*> m_placeholder { nullptr };
    // The reads of changed files that the opening waits for.
    AwaitedRereads m_rereads;
    MediaBrowserGroup* m_rootGroup { nullptr };
    FilesByURLID m_items;
    FilesByURLID m_lastImportFiles;
    MediaLibraryDisplayFilter m_displayFilter;
    std::set<MediaBrowserLibraryChangeListener*> m_listeners;
    std::vector<int> m_userFieldIDs;
    std::map<int, String> m_userFieldNames;
    std::set<MediaBrowserFile*> m_ignoredFiles;
    int m_groupSorterCounter { 1 };
    std::set<int> m_usedSorterIDs;
    std::vector<CustomMetadataLayout> m_customLayouts;
    std::vector<MediaBrowserGroup*> m_modifiedGroups;
    Lock m_queueLock;
    RWLock m_listenerLock;
    RWLock m_dataLock;
    // Each catalogue counts from its own start, so that a count kept from a freed one never
    // matches a new one at the same address.
    static uint64_t firstChangeCount();
    std::atomic<uint64_t> m_changeCount { firstChangeCount() };
    // The last search index and the change count it was made at; readers under the shared data
    // lock make it one at a time.
    std::mutex m_searchIndexLock;
    std::shared_ptr<const CatalogueSearchIndex> m_searchIndex;
    uint64_t m_searchIndexCount { 0 };
    uint64_t m_searchIndexTexts { 0 };
    uint64_t m_searchIndexRecords { 0 };
    std::atomic<int> m_workingThreads { 0 };
    std::atomic<bool> m_dirty { false };
    std::atomic<bool> m_derivedDirty { false };
    std::atomic<bool> m_converting { false };
    // Keeps a user save and a recovery save of this catalogue from overlapping.
    Lock m_saveLock;
    std::atomic<MediaBrowserRecoveryThread*> m_recoveryThread { nullptr };
    // Time since the last scheduled recovery save; stopped until the first tick that finds a
    // recovery thread. Main thread only.
    Timer m_recoveryStopwatch;
    void scheduleRecoverySave();
    void endRecoveryThread();
    mutable Lock m_fileErrorLock;
    String m_fileError;
    std::atomic<bool> m_damaged { false };
    std::atomic<bool> m_changesDiscarded { false };
    void setFileError(const String& error);
    bool writesOverDamagedFile(const String& path);
    bool loadInPlaceOfDamagedFile(const String& path, const String& backupPath);
    bool readChunks(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    bool placeReadItems(MediaBrowserLibrarySerializeContext& context);
    void readLastImportIndexes(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    void readUserFields(Stream& stream);
    void readLayouts(Stream& stream);
    bool loadFrom(String path);
    bool showsDiskFolder(const String& path, MediaBrowserGroup* group) const;
    void applyDiskFolderChange(const String& path, MediaBrowserGroup* group, const std::set<String, StringLess>& found);
    void keepDamagedFile(const String& path);
    void reportLeftOut(const String& path, const std::string& leftOut);
    // The copy the last `keepDamagedFile` kept; empty when none could be made. Under the
    // data lock taken for writing, as loads are.
    String m_keptDamagedCopy;
    // The first unsafe path the last read of a catalogue file passed over; empty when none.
    String m_unsafePathPassedOver;
    std::atomic<double> m_loadingPercent { 0.0 };
    // Ran its ending steps (terminate, or the deletion hook).
    // Set once the catalogue left every service (terminate, or its deletion).
    std::atomic<bool> m_ended { false };
    std::shared_ptr<CatalogueLifeline> m_lifeline { std::make_shared<CatalogueLifeline>() };
};

template<typename Call>
void MediaBrowserLibrary::tellListeners(Call call)
{
    m_listenerLock.lock();
    for (MediaBrowserLibraryChangeListener* listener : m_listeners)
        call(*listener);
    m_listenerLock.unlock();
}

// The catalogue that is ending: import threads working on it stop early.
extern std::atomic<MediaBrowserLibrary*> abortWorkingThreadsFor;

// Whether the file at path exists and ends with the end marker of a complete catalogue file.
bool checkFileEOFValid(String path);

// The order of the catalogue list: by name, code unit by code unit.
bool compareLibraries(MediaBrowserLibrary* a, MediaBrowserLibrary* b);

} // namespace orvel
