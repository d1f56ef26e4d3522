#pragma once

#include "catalog/MediaFileFindConditionBlock.h"
#include "catalog/MediaGroupType.h"
#include "core/Broadcaster.h"
#include "core/Listener.h"
#include "core/Lock.h"
#include "core/String.h"
#include "ui/ColumnListSource.h"
#include "ui/TreeSource.h"
#include "ui/ViewChangeSpy.h"

#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace orvel {

class BoxView;
class Button;
class ColumnListView;
class Dictionary;
class List;
class MBFolderPathSelectorView;
class MBSpecialFolderButton;
class MediaBrowser;
class MediaBrowserGroup;
class MediaBrowserLibrary;
class RootView;
class TabView;
class TreeView;
class UndoAction;
class View;
struct MenuItem;

// The folders panel in the Groups zone: the current catalogue's group tree as a flat grid of
// one level's groups, or as a column browser over the whole tree. Its current level and the
// grid's selection are what the preview grid shows. It creates, renames, reorders, copies,
// pastes, drops, flattens and deletes groups, each change one undo step in "_MediaLibrary_".
//
// Lock order: View::setFrameLock(), librariesLock (only to retain the current catalogue), the
// use lock, the catalogue's data lock.
class MBFoldersController : public ColumnListSource,
                            public TreeSource,
                            public Broadcaster,
                            public Listener,
                            public ViewChangeSpy {
public:
    // The kinds of the panel's undo steps.
    enum StepKind : int {
        GroupsDeleted = 1,
        GroupsReordered = 2,
        GroupRenamed = 3,
        GroupCreated = 4,
        GroupsDropped = 5,
        FilesDropped = 6,
        GroupsFlattened = 7,
    };
    // The message the panel posts to itself to enter a double-clicked group; the browser's
    // main tick delivers it.
    static constexpr int enterGroupMessageID = 100;
    static constexpr const char* undoGroup = "_MediaLibrary_";

    explicit MBFoldersController(MediaBrowser* browser);
    ~MBFoldersController() override;
    MBFoldersController(const MBFoldersController&) = delete;
    MBFoldersController& operator=(const MBFoldersController&) = delete;

    virtual void reset();
    virtual void writePreferences();

    // --- Navigation.
    // The current level's subgroups (the root's without a level); the vector is the group's.
    virtual std::vector<MediaBrowserGroup*>* groups();
    virtual void setNewLevel(MediaBrowserGroup* group, bool clearSelection, bool followTree);
    // Not retained: the single selected subgroup, else the current level.
    virtual MediaBrowserGroup* currentSelectedLevel();
    // Retained, or null.
    MediaBrowserGroup* findUniqueSelectedGroup();
    // Appended retained: the selected subgroups in index order, or the current level alone.
    void getGroupSelection(std::vector<MediaBrowserGroup*>& out);
    virtual void selectGroup(MediaBrowserGroup* group, bool edit);
    virtual void updateHieraView();
    virtual void updateRelatedView(bool onlyIfChanged);
    virtual void calibrate();
    virtual void calibrateGroupStruct();
    void updateClips(MediaBrowserGroup* group);
    // Every item of the group, then of its subgroups depth first, retained by the list.
    virtual void grabFiles(MediaBrowserGroup* group, List& out);
    virtual void dragObjectTypes(std::vector<unsigned long>& out);
    virtual void enterVerticalMode();
    virtual void exitVerticalMode();
    void viewFrameChanged(View* zoneView) override;
    void handle(Message*) override;
    bool isTreeMode() const;
    // The root view dialogs of the panel are linked into: the working area's.
    RootView* dialogParent() const;

    // --- Editing with undo.
    virtual MediaBrowserGroup* addFolder(MediaBrowserGroup* parent, String name, MediaGroupType type,
        std::vector<MediaFileFindConditionBlock>* conditions, bool doNotEdit, String* path);
    virtual MediaBrowserGroup* addFolder(String name, MediaGroupType type, std::vector<MediaFileFindConditionBlock>* conditions);
    virtual MediaBrowserGroup* newFolder(MediaBrowserGroup* parent, String name, MediaGroupType type,
        std::vector<MediaFileFindConditionBlock>* conditions, String* path);
    virtual void flattenSubGroups(MediaBrowserGroup* group, Dictionary* entry, MediaBrowserLibrary* catalogue);
    virtual void dropObjects(MediaBrowserGroup* superGroup, int index, const std::vector<Object*>& objects,
        int dropFlags, bool duplicateObjects, bool createGroupIfNoIndex, bool doNotEditCreatedFolder,
        bool setLevelIfGroupCreated, bool reproduceHierarchy, UndoAction* undoAction,
        bool createGroupEvenForLibraryLevel, int importFlags, MediaBrowserLibrary* targetLibrary,
        MediaBrowserLibrary* sourceLibrary);
    virtual void dropFileList(List& paths);
    virtual void importFiles(bool hierarchy);
    virtual void processUndoRedo(bool undo, UndoAction* action);
    // Renames the folder of a group inside a disk-folder group and watches the new path. The
    // name must stay one component of the parent folder and must not take an existing name.
    static bool renameDiskFolder(MediaBrowserGroup* group, const String& name);
    static bool isValidFolderName(const String& name);
    // The item URL of the image sequence in a folder: the folder, "/", "(* IMAGE SEQUENCE)".
    static String imageSequenceURL(String folder);
    // "Content of <NAME>": the group that takes a group's items when it gets subgroups.
    static String contentGroupName(const String& name);
    // The last component of a folder path, a trailing "/" left out.
    static String folderName(const String& path);
    // Whether `group` is `ancestor` or lies below it.
    static bool isInSubtree(MediaBrowserGroup* group, MediaBrowserGroup* ancestor);
    // A folder's mirror holds the files of its folder alone: it takes no new group and no drop,
    // which the folder would not hold.
    static bool isFolderMirror(const MediaBrowserGroup* group);
    // Why, as the refusal says it.
    static String folderMirrorRefusal();
    // Tells the user why, in a message over the window.
    void showFolderMirrorRefusal(const String& title);
    // The subgroup at the index of the level, or the level itself when none is there: what a drop
    // at that index lands in.
    static MediaBrowserGroup* subgroupOrLevel(MediaBrowserGroup* level, int index);
    // "Groups", the panel's title.
    static constexpr int groupsTitleSlot = 132;

    // --- Commands and menus.
    // Starts the batch job of a command (-202 copy, -203 copy with groups, -204 rename, -231
    // search missing files, -249 convert) on the items (or group copies for -203); installed by
    // the application, which knows the jobs. Nothing starts while it is empty.
    static std::function<void(int command, RootView* parent, MediaBrowserLibrary* catalogue, List* items)> startFileJob;
    bool canTargetSubGroupFromMenu(bool exactlyOne);
    virtual void prepareContextualMenu(ColumnListView* list, int row, View* target);

    // --- The flat list's source.
    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>&, int dropFlags, UndoAction** undo) override;
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>&) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    void notifySelectionChanged(ColumnListView*) override;
    // The report rebuilds the grid under the frame lock, while drawing the catalogues panel
    // takes a catalogue's lock under it.
    bool reportsSelectionUnlocked() override { return true; }
    bool notifyHandleMenuMessage(ColumnListView*, int row, int id, bool contextual) override;
    bool notifyUpdateMenuItem(ColumnListView*, int row, MenuItem*, bool contextual) override;
    void notifyContextualMenuWillBegin(ColumnListView*, int row) override;
    bool acceptDropOver(ColumnListView*, int index) override;
    void notifyDropRefused(ColumnListView*, int index) override;
    void cellClicked(ColumnListView*, int, const Event&) override { }
    void cellDoubleClicked(ColumnListView*, int row, const Event&) override;
    bool enterKeyToDoubleClicked() override { return true; }
    bool supportEditField(ColumnListView*) override { return true; }
    void renameObject(ColumnListView*, Object*, String name) override;
    bool canPasteCurrentClipboard(ColumnListView*) override;
    bool supportClipboardCopy(ColumnListView*) override { return true; }
    void objectsCopySelection(ColumnListView*) override;
    void objectsPaste(ColumnListView*) override;
    void notifyKeyDown(ColumnListView*, const Event&) override;

    // --- The column browser's source.
    Object* rootObject(TreeView*) override;
    Object* superObject(TreeView*, Object*) override;
    bool isLeaf(TreeView*, Object*) override;
    int nObjects(TreeView*, Object* super) override;
    Object* object(TreeView*, Object* super, int index) override;
    void renameObject(TreeView*, Object*, String name) override;
    void objectsDropped(TreeView*, Object* super, int index, const std::vector<Object*>&, int dropFlags,
        UndoAction** undo) override;
    void objectsDeleteSelection(TreeView*, Object* super, ColumnListView*, UndoAction**) override;
    void objectsCopySelection(TreeView*, Object* super, ColumnListView*) override;
    void objectsPaste(TreeView*, Object* super, ColumnListView*) override;
    bool canPasteCurrentClipboard(TreeView*) override;
    bool supportClipboardCopy(TreeView*) override { return true; }
    bool acceptDropOver(TreeView*, Object* super, int index) override;
    void notifyDropRefused(TreeView*, Object* super, int index) override;
    bool supportEditField(TreeView*) override { return true; }
    bool notifyHandleMenuMessage(TreeView*, Object*, int id, bool contextual, ColumnListView*) override;
    bool notifyUpdateMenuItem(TreeView*, Object*, MenuItem*, bool contextual) override;
    void notifyContextualMenuWillBegin(TreeView*, View*, ColumnListView*, int row, Object*) override;
    void notifyCurrentLevelChanged(TreeView*, Object*) override;
    void notifyCurrentLevelSelectionChanged(TreeView*) override;
    void notifyDragWillStart(TreeView*) override;
    void notifyDragDidEnd(TreeView*, bool) override;

    View* listScrollView { nullptr };
    ColumnListView* listView { nullptr };
    TreeView* treeView { nullptr };
    TabView* tabView { nullptr };
    Button* largeIconsButton { nullptr };
    Button* smallIconsButton { nullptr };
    Button* flatModeButton { nullptr };
    Button* treeModeButton { nullptr };
    MBSpecialFolderButton* lastImportsButton { nullptr };
    MBSpecialFolderButton* libraryButton { nullptr };
    Button* newGroupButton { nullptr };
    MBFolderPathSelectorView* pathBar { nullptr };
    MediaBrowser* browser { nullptr };
    // Retained; never null after construction.
    MediaBrowserGroup* currentLevel { nullptr };
    // Retained or null: where the answer of the pending import dialog goes.
    MediaBrowserGroup* importTarget { nullptr };
    BoxView* topBar { nullptr };
    // Retained or null: items removed just before a deletion of groups, recorded by it.
    List* pendingFilesRemoved { nullptr };
    int leftOffset { 0 };
    bool twoRowTopBar { false };
    bool forceLayout { false };
    // A drag that started in the column browser is under way.
    bool treeDragInProgress { false };

private:
    void build(View* zone);
    void buildTopBar(View* zone, float w);
    void buildLists(float w, float h);
    void readPreferences();
    // The group at the indexed path of the catalogue's groups, retained.
    static MediaBrowserGroup* retainedGroupAt(MediaBrowserLibrary* catalogue, const String& path);
    void handleControl(int tag);
    void handleDialogAnswer(Message* message);
    void refreshPanel();
    static void releaseGroups(std::vector<MediaBrowserGroup*>& groups);
    // The groups selected in the flat list and the level they were selected at, each retained:
    // a change of the tree finds their rows again by them.
    std::vector<MediaBrowserGroup*> keptSelection;
    MediaBrowserGroup* keptSelectionLevel { nullptr };
    Lock keptSelectionLock;
    void keepSelectedGroups();
    // The rows of the kept groups at the current level, or the list's rows when they were
    // kept at another level.
    std::set<int> rowsOfKeptSelection();
    MediaBrowserGroup* rowGroup(int row);
    // The retained catalogues `lock()` took on each thread, undone in reverse by `unlock()`:
    // the grid and the information pane lock the panel from their own threads too.
    std::map<std::thread::id, std::vector<MediaBrowserLibrary*>> lockedCatalogues;
    Lock lockedCataloguesLock;
    // The level of the last run and the catalogue it belongs to, kept until that catalogue's
    // first reset after its load.
    String savedLevel;
    String savedLevelCatalogue;
    Lock savedLevelLock;
    void renameGroup(MediaBrowserGroup* group, String name, bool fromTree, View* caller);
    void copySelection(MediaBrowserGroup* superGroup, ColumnListView* list);
    void paste(MediaBrowserGroup* superGroup, ColumnListView* list);
    void deleteGroups(MediaBrowserGroup* level, ColumnListView* list);
    void dropGroups(MediaBrowserGroup* destination, const std::vector<Object*>& objects, bool duplicate,
        int importFlags, MediaBrowserLibrary* catalogue);
    void dropItems(MediaBrowserGroup* superGroup, int index, const std::vector<Object*>& objects, int dropFlags,
        bool duplicateObjects, bool createGroupIfNoIndex, bool doNotEditCreatedFolder, bool setLevelIfGroupCreated,
        bool reproduceHierarchy, UndoAction* undoAction, bool createGroupEvenForLibraryLevel, int importFlags,
        MediaBrowserLibrary* catalogue);
    bool handleCommand(MediaBrowserGroup* target, int id, ColumnListView* list, bool fromTree);
    // Every item the grid shows goes to the slideshow dialog.
    void showSlideshowOfGrid();
    // The web options of the clicked group, or else of the selected level.
    void showWebOptions(MediaBrowserGroup* clicked);
    void startImportDialog(MediaBrowserGroup* target, int id);
    // One undo step flattening every group given.
    void flattenWithUndo(const std::vector<MediaBrowserGroup*>& targets);
    // The groups a command acts on, retained: those selected in a column of the column
    // browser, or in the flat list.
    std::vector<MediaBrowserGroup*> groupsSelectedInColumn(ColumnListView* list);
    std::vector<MediaBrowserGroup*> groupsSelectedInList();
    // Every item of those groups and their subtrees, once each.
    void contentOfGroupsSelectedInColumn(ColumnListView* list, List& items);
    void removeShownContentThenDelete(ColumnListView* list, bool fromTree);
    bool commandEnabled(int id, bool contextual, bool fromTree, MediaBrowserGroup* target);
    // The New Group button works where groups can be made: not in a folder's mirror.
    void updateNewGroupButton();
    // A drop let go at the index of the level (null: the current level) was refused: says why
    // when the refusal is a mirror's.
    void explainRefusedDrop(MediaBrowserGroup* level, int index);
    void undoRedoDeleted(bool undo, UndoAction* action, Dictionary* record, MediaBrowserLibrary* catalogue);
    void undoRedoReordered(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue);
    void undoRedoRenamed(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue);
    void undoRedoCreated(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue);
    void undoRedoGroupsDropped(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue);
    void undoRedoFilesDropped(bool undo, UndoAction* action, Dictionary* record, MediaBrowserLibrary* catalogue);
    void undoRedoFlattened(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue);
    // Shows the super group after a step took the current level out of the tree.
    void fallBackToLevel(MediaBrowserGroup* super, MediaBrowserLibrary* catalogue, bool currentOnly);
};

} // namespace orvel
