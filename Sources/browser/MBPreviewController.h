#pragma once

#include "browser/MBBatchJobStarter.h"
#include "browser/MBPreviewMediaKeeper.h"
#include "browser/RetainedItemsHandover.h"
#include "core/NaturalRanks.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "media/FilesByURLID.h"
#include "core/Listener.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "ui/ColumnListSource.h"
#include "ui/ViewChangeSpy.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace orvel {

class BoxView;
class Button;
class Caption;
class CanvasView;
class Control;
class ProgressBar;
class View;
class Canvas;
class ColumnListView;
class Dictionary;
class MBMoveToTrashDialog;
class MBPreviewContentSources;
class RootView;
class MBMissingFiles;
class MBPreviewMediaKeeperCache;
class MBPreviewByTextCell;
class MBPreviewCell;
class PopupButton;
class List;
class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibrary;
class ScrollView;
class Slider;
struct Event;
class TextField;
class UndoAction;

// The order of the preview grid.
enum MBPreviewSortMode : int {
    SortManually = 0,
    SortByName = 1,
    SortByType = 2,
    SortByCodec = 3,
    SortBySurfaceSize = 4,
    SortByFileSize = 5,
    SortByDuration = 6,
    SortByCreationDate = 7,
    SortByModifDate = 8,
    SortByRate = 9,
    SortByPath = 10,
};

// The preview grid's controller: which items the grid shows and in what order, and the data
// source of its list view. The panel's views are made by whoever owns the controller and set
// through the setters below; those left null are passed over.
class MBPreviewController : public ColumnListSource,
                            public Listener,
                            public ApplicationRenderThreadPeriodical,
                            public ViewChangeSpy {
public:
    explicit MBPreviewController(MBPreviewContentSources* sources);
    // Builds the whole panel inside `panelView` (bars, controls, the grid and its cells), reads
    // the settings, starts the keeper thread and joins the render tick.
    MBPreviewController(MBPreviewContentSources* sources, View* panelView);
    virtual ~MBPreviewController();

    // The list view reads under the read lock of `m_dataLock`.
    void lock() override { m_dataLock.lock(); }
    void unlock() override { m_dataLock.unlock(); }
    // With a null view, the drag snapshot.
    int nObjects(ColumnListView*) override;
    // Retained for the caller; null outside the list (with a null view, the snapshot's item
    // while the index lies in it).
    Object* object(ColumnListView*, int index) override;

    void notifySelectionChanged(ColumnListView*) override;
    // The report rebuilds the panels that show the selection, whose views drawing holds while
    // it reads the grid's items; the report takes the grid's data itself where it needs it.
    bool reportsSelectionUnlocked() override { return true; }
    void notifyKeyChangedSelection(ColumnListView*) override;
    void cellClicked(ColumnListView*, int index, const Event&) override;
    void cellDoubleClicked(ColumnListView*, int index, const Event&) override;
    void notifyKeyDown(ColumnListView*, const Event&) override;
    // Bracket each drawing pass: afterwards the keepers are exactly the items drawn in it, and
    // the media server knows their ids as the ones in view.
    void notifyDrawWillBegin(ColumnListView*) override;
    void notifyDrawDidEnd(ColumnListView*) override;

    // A click on a star of the item's cell rates it (with an undo step) and is consumed.
    bool validateCellClick(ColumnListView*, Object* object, Rectangle cellRect, int x, int y) override;

    // Undo and redo of the grid's steps.
    void handle(Message*) override;
    virtual void processUndoRedo(bool undo, UndoAction* action);
    // Rates the selected items of the view (1 to 5, 0 none, -1 rejected, 65535 clears a
    // rejection) and records the step, every selected item in it.
    virtual void applyStarsToSelection(ColumnListView* view, int value);
    // An orientation command (-215 to -219, -232) on the selected items, recorded as one step.
    virtual void applyRotateFunction(ColumnListView* view, int command);
    // Removes the selected items from the groups shown (or from the last import), recorded in
    // the given action or in a new "Clear" step.
    void objectsDeleteSelection(ColumnListView* view, UndoAction** undo) override;
    // Takes the items out of the whole current catalogue, recording each removal in `removed`.
    virtual void removeObjectsFromLibrary(List& items, List* removed);
    // Takes the items of the ids out of the group and its subtree; disk-folder and last-import
    // groups are skipped, the catalogue root too unless allowed.
    void objectsHieraRemoveFiles(MediaBrowserGroup* group, std::set<int>& ids, bool acceptLibrary, List* removed);
    // Puts back (undo) or takes out again the removals recorded in the action's "filesRemoved".
    virtual void processUndoFileRemoved(bool undo, UndoAction* action);
    // The grid's new order becomes the manual order of the group shown, as one step.
    void objectsReplacedBy(ColumnListView* view, const std::vector<Object*>& objects) override;
    // While set, every removal may take items out of the catalogue root.
    static bool forceRemoveFilesToAcceptLibrary;

    // Opens the selected files in their default applications (true) or shows them in the
    // file manager, one call each; or opens them with the application at the path.
    virtual void openOrRevealSelection(bool open);
    virtual void openWithAppAtPath(String application);
    // Reloads the selected items on mounted volumes (only the outdated ones when asked) and
    // drops every kept preview.
    virtual void updateSelectedClips(bool onlyIfOutdated);
    // The orientation code after a rotate or symmetry command; other codes and commands keep it.
    static int orientationAfter(int orientation, int command);
    // An item and the stars given to it, taken together: the item's own rating may be set back
    // meanwhile by a record that the store announces from its thread.
    struct GivenRating {
        MediaBrowserFile* item;
        int stars;
    };
    // Takes over one reference to each item: the ratings given go on to the items, the metadata
    // store and the media files. An item named in `restored` gets its file's rating field back as it was
    // (the text, or no field) instead of its star count. An item whose entry among
    // `undoEntries`, the entries of the step (newRateUndoEntry), carries a mark (its record was
    // not read when the step was made) takes the rating under that mark, or, `undoing`, the
    // undo of it: the record and the file each get back what they held before the step.
    void rateChangedForFiles(std::vector<GivenRating>& rated,
        const std::map<MediaBrowserFile*, std::optional<String>>* restored = nullptr, List* undoEntries = nullptr,
        bool undoing = false);
    // The undo entry of an item whose rating is about to change: the item, its star count and
    // the rating field its file's record holds, so that an undo brings that back.
    static Dictionary* newRateUndoEntry(MediaBrowserFile* item);

    // The contextual menu, the enabling and the dispatch of the grid's command ids
    // (MBPreviewControllerMenu.cpp). The two command operations always act on the grid's own
    // list view; the browser's relay calls them with no view and index -1.
    void notifyContextualMenuWillBegin(ColumnListView* view, int index) override;
    bool notifyUpdateMenuItem(ColumnListView*, int index, MenuItem* item, bool contextual) override;
    bool notifyHandleMenuMessage(ColumnListView*, int index, int id, bool contextual) override;
    // After the user confirmed: trashes the items' files and takes out of the catalogue only
    // those that went; the others are listed in a dialog in `parent`.
    virtual void moveItemsToTrash(const std::vector<MediaBrowserFile*>& items, View* parent);
    // The root view every dialog of the grid goes into: the working area's.
    RootView* dialogRoot();

    // Drags, drops and the clipboard (MBPreviewControllerDrag.cpp).
    void notifyDragWillStart(ColumnListView*) override;
    void notifyDragDidEnd(ColumnListView*, bool aborted) override;
    // Keyword entries dropped on an item go to the keywords panel, for the selected items.
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>& objects, int dropFlags,
        UndoAction** undo) override;
    // Copies of the selected items, carrying the catalogue's field names, become the clip.
    void objectsCopySelection(ColumnListView*) override;
    // Only keyword entries are pasted, onto the selected items.
    bool canPasteCurrentClipboard(ColumnListView*) override;
    bool supportClipboardCopy(ColumnListView*) override { return true; }
    void objectsPaste(ColumnListView*) override;
    virtual void dragObjectTypes(std::vector<ObjectTypeID>& types);

    // The first selected item's properties go to the search pane.
    virtual void findSimilarFiles();
    // A new group under the folders panel's level holds the selected items.
    virtual void newGroupWithSelection();
    virtual void createSlideShow();
    virtual void setClipWebExportOptions();

    // Any thread.
    virtual bool isURLIDSelected(int urlID);
    // One step towards the sign of `delta`, stopping at the ends.
    virtual void advanceSelection(double delta);
    // One step, wrapping around.
    virtual void nextSelection();
    virtual void previousSelection();
    // Appends retained items in display order, all of them or the selected ones.
    virtual void getFiles(std::vector<MediaBrowserFile*>& files, bool selectedOnly);
    // A new preview for the id: its keeper goes, and the grid is redrawn when it had one. The
    // item's kind may have changed with it: the status line is counted again. While drawing
    // or another reader holds the grid, the keeper goes at the draw's end instead of waiting.
    virtual void notifyPreviewArrived(int urlID);
    // Any thread: an item took its kind or size from a preview the cache held already, which
    // no new preview announces: the status line is counted again.
    virtual void notifyItemChanged();
    // Main thread: counts the shown items' kinds again for the status line after previews
    // arrived since the last rebuild or count.
    virtual void refreshStaleSummary();
    // Any thread: the display list is rebuilt at the next main tick, keeping the selection
    // unless a call asked otherwise; the calls before it give one rebuild (a batch move tells
    // of every file it moved).
    virtual void calibrateSoon(bool keepSelection = true);
    // Main thread: the rebuild that calibrateSoon asked for, if any.
    virtual void serveCalibrateSoon();
    // Any thread: items took values the grid may be sorted by, from their records (the rating)
    // or else from their previews (kind, codec, sizes, duration, dates). A grid sorted by such
    // a value is sorted again at a main tick soon after, once for all that came meanwhile, when
    // its order no longer holds, keeping the selection in view as a sort by the menu does.
    virtual void sortedValuesArrived(bool fromRecords);
    // Any thread: items may have taken values that the grid's filters test: records or
    // previews arrived, or the user edited ratings, keywords or fields. At a main tick soon
    // after, once for all that came meanwhile, an item that now passes the quick search, the
    // rejection setting, the display filter and the search conditions appears, and one that no
    // longer does leaves, the selection kept as a re-sort keeps it.
    virtual void filteredValuesChanged();
    // Main thread: that re-sort and re-filter, once due; a large grid leaves a few times its
    // rebuild's length between two, so that arrivals during an import do not take every tick.
    void serveChangedValues();
    // Asks for a redraw at the next render tick; several calls give one redraw.
    virtual void refresh();
    // The render tick: turns the wait icon, redraws when asked, recycles the buffered canvases.
    void renderThreadSpendTime() override;
    // The tick's work at the given time stamp (seconds).
    void renderTick(double now);

    // Rebuilds the display list from the selected groups (or the locked groups, or the last
    // import): rejected items, quick search, display filter and search conditions, then the
    // sort. `onlyIfChanged` skips the rebuild while the folders selection is the same and no
    // search is active; `keepSelection` selects the same items again afterwards. Main thread:
    // called on another, it asks for the rebuild at the next main tick (calibrateSoon).
    virtual void calibrate(bool onlyIfChanged, bool keepSelection);
    // The items to select after the next full rebuild.
    virtual void setNextCalibrateSelection(const std::vector<Object*>& items);
    virtual void setDisplayLastImportMode(bool lastImport);
    virtual void updateSortMode();
    // Retained, or null outside the list.
    virtual MediaBrowserFile* getFileAtIndex(int index);

    // The cell size of the mode shown, from `m_zoom`; `m_zoom` is kept as that mode's value.
    virtual void updateViewZoom();
    // Releases the lock and rebuilds the display list without keeping the selection.
    virtual void reset();
    // Reads and writes the grid's settings, each key behind the browser's prefix.
    void readPreferences();
    virtual void writePreferences();
    // The top bar in one row of 32 pixels or, for a narrow panel, two of 32.
    virtual void placeTopBarButtons(bool twoRows);
    // The panel view was resized: the bars follow its height and width.
    void viewFrameChanged(View*) override;

    void generateSelectionStripes();

    // True when a comes before b.
    static bool compareDisplayFilesByName(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByType(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByCodec(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesBySurfaceSize(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByFileSize(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByDuration(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByCreationDate(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByModifDate(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByRate(const MediaBrowserFile* a, const MediaBrowserFile* b);
    static bool compareDisplayFilesByPath(const MediaBrowserFile* a, const MediaBrowserFile* b);
    using DisplayComparison = bool (*)(const MediaBrowserFile*, const MediaBrowserFile*);
    // The comparison of a sort mode; null for a mode outside the list.
    static DisplayComparison displayComparison(int sortMode);

    // The quick search text in its search form (core/SearchFold.h).
    static String foldedForSearch(const String& text);

    // The panel's views, made by whoever builds the panel (or a test) and set here; those
    // left null are passed over. Not retained: they live in the panel's tree.
    ColumnListView* listView() const { return m_listView; }
    void setListView(ColumnListView* view) { m_listView = view; }
    ScrollView* scrollView() const { return m_scrollView; }
    void setScrollView(ScrollView* view) { m_scrollView = view; }
    Slider* zoomSlider() const { return m_zoomSlider; }
    void setZoomSlider(Slider* slider) { m_zoomSlider = slider; }
    TextField* quickSearchField() const { return m_quickSearchField; }
    void setQuickSearchField(TextField* field) { m_quickSearchField = field; }
    // Down: the inverse order.
    Button* sortOrientationButton() const { return m_sortOrientationButton; }
    void setSortOrientationButton(Button* button) { m_sortOrientationButton = button; }
    // Down: the grid shows the list cells. Both mode buttons share one exclusion group.
    Button* thumbnailModeButton() const { return m_thumbnailModeButton; }
    void setThumbnailModeButton(Button* button) { m_thumbnailModeButton = button; }
    Button* textModeButton() const { return m_textModeButton; }
    void setTextModeButton(Button* button) { m_textModeButton = button; }
    Button* lockButton() const { return m_lockButton; }
    void setLockButton(Button* button) { m_lockButton = button; }
    // The default cells of the list in thumbnail and in list mode; the controller takes over
    // one reference to each.
    MBPreviewCell* thumbnailCell() const { return m_thumbnailCell; }
    void setThumbnailCell(MBPreviewCell* cell) { m_thumbnailCell = cell; }
    MBPreviewByTextCell* textCell() const { return m_textCell; }
    void setTextCell(MBPreviewByTextCell* cell) { m_textCell = cell; }
    // Views only the panel's builder makes.
    PopupButton* sortPopup() const { return m_sortPopup; }
    Button* fullScreenButton() const { return m_fullScreenButton; }
    Caption* statusCaption() const { return m_statusCaption; }
    ProgressBar* progressBar() const { return m_progressBar; }
    BoxView* topBar() const { return m_topBar; }
    BoxView* bottomBar() const { return m_bottomBar; }
    bool twoRowTopBar() const { return m_twoRowTopBar; }
    // Built-in images 101, 102 and 103 (0 to 2); not owned.
    Canvas* selectionStripe(int index) const { return m_selectionStripes[index]; }

    // What the grid shows and how. The setters change the value only: calibrate() or
    // updateViewZoom() applies it.
    int sortMode() const { return m_sortMode; }
    void setSortMode(int mode) { m_sortMode = mode; }
    bool showRejected() const { return m_showRejected; }
    void setShowRejected(bool show) { m_showRejected = show; }
    // The zoom of the mode shown, and the value each mode had when last shown; 0 to 1.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }
    double thumbnailZoom() const { return m_thumbnailZoom; }
    double textZoom() const { return m_textZoom; }
    void setTextZoom(double zoom) { m_textZoom = zoom; }
    bool displayLastImportMode() const { return m_displayLastImportMode; }
    // The groups shown while the lock button is down; the controller takes over one reference
    // to each, and releases those it had.
    const std::vector<MediaBrowserGroup*>& lockedGroups() const { return m_lockedGroups; }
    void setLockedGroups(std::vector<MediaBrowserGroup*> groups) { m_lockedGroups = std::move(groups); }
    int lockedGroupSorterID() const { return m_lockedGroupSorterID; }

    // The controller's own state, for the cells and for checks. Retained, in display order;
    // read under `dataLock()`.
    const std::vector<MediaBrowserFile*>& displayFiles() const { return m_displayFiles; }
    // Shared with the cells, which keep the previews of the items they draw.
    MBPreviewMediaKeeperMap& previewKeepers() { return m_previewKeepers; }
    // Under `nextSelectionLock()`.
    const std::set<int>& nextSelectionURLIDs() const { return m_nextSelectionURLIDs; }
    bool dragInProgress() const { return m_dragInProgress; }
    const std::vector<MediaBrowserGroup*>& dragSourceGroups() const { return m_dragSourceGroups; }
    const std::set<int>& dragSelectedURLIDs() const { return m_dragSelectedURLIDs; }
    RWLock& dataLock() { return m_dataLock; }
    RWLock& nextSelectionLock() { return m_nextSelectionLock; }


private:
    // Queues the id and asks for a draw when the grid's data is held; false once the write
    // lock is taken.
    bool deferredWhileHeld(int urlID);
    // At a draw's end: the keepers of previews that arrived meanwhile go.
    void dropKeepersOfArrivals();
    struct Gathering;
    struct LastGathering;

    void rebuild(Gathering&, const std::set<int>& folderRows, bool changed, bool keepSelection,
        MediaBrowserGroup* currentLevel, MediaBrowserGroup* selectedLevel);
    static void dropSearchedSmartGroup(const std::vector<MediaBrowserGroup*>& groups, std::set<int>& rows,
        bool searchActive);
    void gatherGroups(Gathering&, MediaBrowserLibrary*, const std::vector<MediaBrowserGroup*>& groups,
        std::set<int>& folderRows, MediaBrowserGroup* currentLevel, bool searchActive);
    // Collects the items of `files` (and, when recursive, of the groups below) once each, noting
    // those whose metadata is to be loaded first where `preloaded`.
    void reachFiles(Gathering&, bool recursive, FilesByURLID& files, MediaBrowserGroup* group,
        bool preloaded = true);
    static void requireMissingMetadata(Gathering&);
    static void noteMissingMetadata(const Gathering&, LastGathering&);
    // Keeps the reached items that the rejection setting, the quick search, the display filter
    // and the search conditions let through, in the order reached.
    // Filters `candidates`: the items reached, or the ones shown last when the search only narrowed.
    // `candidateIDs`: their URL ids where known, else empty.
    void filterReached(Gathering&, MediaBrowserLibrary*, const std::vector<MediaBrowserFile*>& candidates,
        const std::vector<int>& candidateIDs);
    // Takes the last rebuild's reached items when nothing but the search changed since, and
    // answers whether the search narrowed, so that the items shown last are all there is to filter.
    bool reuseLastGathering(Gathering&, const LastGathering& now, size_t shownBefore);
    bool calibrateProcessFilter(Gathering&, MediaBrowserFile* item);
    // The quick search's answer, from the search index where it holds the item under `heldID`
    // (else -1), the item's own otherwise.
    bool quickSearchFinds(Gathering&, MediaBrowserFile* item, int heldID);
    static bool datesHold(const Gathering&, const MediaBrowserFile& item);
    // The quick search folded, and what it can stand in.
    static void prepareQuickSearch(Gathering&, const String& typed);
    // The grid's hand-made order: each item at its position in the group's sorter, the items
    // without one after them in the order they came.
    void sortManually(MediaBrowserGroup* selectedLevel);
    void sortDisplayFiles(const Gathering&);
    // Under `m_dataLock`: whether the list stands in the order of its sort.
    bool inDisplayOrder() const;
    // Under the catalogue's lock and `m_dataLock`: whether the last rebuild's filters would
    // let the same items through now. Only the rejection setting and the display filter are
    // looked at again; a quick search or search conditions are answered by a rebuild.
    bool filtersStand(MediaBrowserLibrary* catalogue) const;
    // Taking the current catalogue's lock and `m_dataLock`: whether the order (when `sorted`)
    // and the filters (when `filtered`) still hold for the values the items have now.
    bool displayListStandsNow(bool sorted, bool filtered);
    // A rebuild for a new order: the selection stays, the first selected item scrolled into view.
    void resortKeepingSelectionInView();
    void scrollSelectionIntoView();
    // A rebuild for values that changed: the selection stays, scrolled into view when the list
    // changed.
    void rebuildForChangedValues();
    void displayIDsFromItems();
    bool sortsInverse() const;
    // Whether the kept ranks still stand for the items' texts.
    bool ranksStand(const Gathering&) const;
    // Keeps the reached items in the order of the sort, once a keystroke reuses them, so that
    // the next ones filter them in that order and need no sort.
    void sortReachedOnce(const Gathering&, LastGathering&);
    String summaryText(const Gathering&) const;
    // Under `dataLock`: "n Clips / r Rejected (k of each kind)" of the shown items.
    String summaryText(const int* typeCounts, int rejected) const;
    void setDropFlagsForKeywordsOnly();
    void handleControl(int tag);
    // Under `dataLock`: the selected items of the view in display order, not retained.
    std::vector<MediaBrowserFile*> selectedItemsNoLock(ColumnListView* view);
    void undoRedoOrientation(bool undo, Dictionary* record);
    // Walks the record's "clips" under the exclusive lock of its catalogue, handing each entry
    // and its item (a reference that `apply` takes over) to `apply`; returns the catalogue,
    // retained, or null.
    MediaBrowserLibrary* forEachRecordedClip(Dictionary* record,
        const std::function<void(Dictionary* entry, MediaBrowserFile* item)>& apply);
    // Rebuilds the list after a replayed step and marks the catalogue, which it releases, modified.
    void finishReplayedStep(MediaBrowserLibrary* catalogue);
    std::vector<String> selectedURLs();
    // Retained: the folders panel's selected groups, or its current level without a selection.
    std::vector<MediaBrowserGroup*> selectedFolderGroups();
    void undoRedoManualOrder(bool undo, Dictionary* record);
    // Retained for the caller: the selected items in display order.
    List* selectedItemList();
    void startBatchJob(MBBatchJobKind kind);
    void renameSelection();
    void removeSelectionFromCatalog();
    void askToMoveSelectionToTrash();
    void closeTrashDialog();
    void openWithApplication(int position);
    void applyDisplayMode();
    void zoomChanged();
    void toggleLock();
    void setListCellSize(int width, int height);
    void buildPanel();
    void buildTopBarControls();
    // The top bar's controls that report to this controller; retained once built.
    std::vector<Control*> reportingControls() const;
    void detachReportingControls();
    void buildGrid(Rectangle frame);

    MBPreviewContentSources* m_sources;

    bool m_displayLastImportMode { false };
    // Retained, in display order; under `m_dataLock`.
    std::vector<MediaBrowserFile*> m_displayFiles;
    // The keys of `m_displayFiles` as the last rebuild left them: the URL ids their groups file
    // them under. Other changes of the list leave them stale, which costs the next rebuild only
    // lookups: whatever takes a key for an item's id checks the item's address. Under `m_dataLock`.
    std::vector<int> m_displayIDs;
    // Moves the replaced list's references to the new one during a rebuild.
    RetainedItemsHandover m_handover;
    // The conditions' keyword cache, made once and emptied after each rebuild: a new object
    // each rebuild would enter the object pool, and could take the turn of its sweep. Retained;
    // under `m_dataLock`.
    Dictionary* m_conditionScratch { nullptr };
    // The natural-order ranks of the names or paths (after `m_rankedSortMode`) of the items of
    // the last rebuild that sorted by them; under `m_dataLock`.
    NaturalRanks m_textRanks;
    int m_rankedSortMode { -1 };
    // The catalogue, its change count and the items' text revision when the ranks were made:
    // while all stand, no ranked text changed and no ranked item was freed. Compared, never reached.
    const MediaBrowserLibrary* m_rankedCatalogue { nullptr };
    uint64_t m_rankedChangeCount { 0 };
    uint64_t m_rankedTextRevision { 0 };
    // Retained: what a drag carries, read through a null list view.
    std::vector<MediaBrowserFile*> m_dragSavedItems;
    // URL ids of the selected items as of the last selection change; under `m_dataLock`.
    std::set<int> m_selectedURLIDs;
    // Rows of the folders list selected at the last full rebuild.
    std::set<int> m_lastFolderSelection;
    // Items reached by the last rebuild: the next one makes room for as many at once.
    size_t m_lastReachedCount { 0 };
    // What the last rebuild gathered and from what, for a keystroke of the search that changes
    // nothing else; under `m_dataLock`.
    std::shared_ptr<LastGathering> m_lastGathering;
    // Under `m_nextSelectionLock`.
    std::set<int> m_nextSelectionURLIDs;
    // Retained.
    std::vector<MediaBrowserGroup*> m_lockedGroups;
    int m_lockedGroupSorterID { 0 };
    MBPreviewMediaKeeperMap m_previewKeepers;
    MBPreviewMediaKeeperCache* m_keeperCache { nullptr };
    MBMissingFiles* m_missingFiles { nullptr };
    ScrollView* m_scrollView { nullptr };
    ColumnListView* m_listView { nullptr };
    // Built-in images 101, 102 and 103; not owned.
    Canvas* m_selectionStripes[3] { nullptr, nullptr, nullptr };
    // Down: the inverse order.
    Button* m_sortOrientationButton { nullptr };
    Button* m_lockButton { nullptr };
    // Down: the grid shows the list cells. Both mode buttons share one exclusion group.
    Button* m_textModeButton { nullptr };
    Button* m_thumbnailModeButton { nullptr };
    PopupButton* m_sortPopup { nullptr };
    // Retained; the default cell of the list in thumbnail and in list mode.
    MBPreviewCell* m_thumbnailCell { nullptr };
    MBPreviewByTextCell* m_textCell { nullptr };
    // The zoom of the mode shown, and the value each mode had when last shown; 0 to 1.
    double m_zoom { 1.0 };
    double m_thumbnailZoom { 1.0 };
    double m_textZoom { 1.0 };
    TextField* m_quickSearchField { nullptr };
    Slider* m_zoomSlider { nullptr };
    Button* m_fullScreenButton { nullptr };
    Caption* m_statusCaption { nullptr };
    CanvasView* m_zoomMaxIcon { nullptr };
    CanvasView* m_zoomMinIcon { nullptr };
    ProgressBar* m_progressBar { nullptr };
    BoxView* m_topBar { nullptr };
    BoxView* m_bottomBar { nullptr };
    // Not retained: the views above live in its tree.
    View* m_panelView { nullptr };
    bool m_twoRowTopBar { false };
    std::atomic<bool> m_needsRedraw { false };
    // A preview arrived since the status line was counted; the rejected count it showed.
    std::atomic<bool> m_summaryStale { false };
    // Ids whose preview arrived while the grid's data was held: the draw's end drops their
    // keepers.
    std::mutex m_arrivalsMutex;
    std::vector<int> m_arrivedWhileHeld;
    std::atomic<bool> m_calibrateAsked { false };
    std::atomic<bool> m_calibrateAskedAnew { false };
    // Values the grid may be sorted by arrived: from records, from previews.
    std::atomic<bool> m_recordValuesArrived { false };
    std::atomic<bool> m_previewValuesArrived { false };
    // Values the grid's filters test may have changed.
    std::atomic<bool> m_filteredValuesChanged { false };
    // Main thread: when the next re-sort for arrivals may come.
    double m_resortDueAt { 0.0 };
    // Stands for the main thread while no application runs (tests, tools).
    std::thread::id m_madeOnThread { std::this_thread::get_id() };
    int m_summaryRejected { 0 };
    // The wait icon's stopwatch.
    double m_waitIconStart { 0.0 };
    bool m_waitIconRestart { true };
    int m_sortMode { SortByName };
    bool m_showRejected { false };
    bool m_dragInProgress { false };
    // The drag snapshot, from the drag's start to its end; under `m_dataLock`. Retained.
    MediaBrowserGroup* m_dragSavedLevel { nullptr };
    std::set<int> m_dragSavedFolderSelection;
    std::vector<MediaBrowserGroup*> m_dragSourceGroups;
    std::set<int> m_dragSavedGridSelection;
    std::set<int> m_dragSelectedURLIDs;
    float m_dragScrollX { 0 };
    float m_dragScrollY { 0 };
    // The open question of "Move To Trash", retained; null when none.
    MBMoveToTrashDialog* m_trashDialog { nullptr };

    RWLock m_dataLock;
    RWLock m_nextSelectionLock;
};

} // namespace orvel
