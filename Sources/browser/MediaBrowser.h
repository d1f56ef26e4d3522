#pragma once

#include "browser/MBFileReasonsReport.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/UnwrittenEditsResumer.h"
#include "browser/panes/MBPaneHost.h"
#include "catalog/MediaBrowserLibraryChangeListener.h"
#include "core/Listener.h"
#include "core/Lock.h"
#include "core/String.h"
#include "core/Timer.h"
#include "media/MediaChangeListener.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace orvel {

class BrowserGallerySources;
class CatalogueSearchIndex;
class MBApplyMetadataController;
class MBCatalogController;
class MBFoldersController;
class MBFullScreenController;
class MBHTMLModelExportController;
class MBImportExportThesaurus;
class MBInfoController;
class MBKeywordsController;
class MBMetadataLayoutEditorController;
class MBPlayerController;
class MBPreferencesController;
class MBPreviewController;
class MBSearchController;
class MBSlideShowSettings;
class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibrary;
struct MenuItem;
class RootView;
class View;
class Window;
class WorkspaceSuperView;
struct MBSlideShowParameter;

// The controller of the main window's working area: it makes the panel zones, builds and owns
// the panels inside them, relays the current catalogue's and the media server's notifications
// to them, follows the current catalogue, owns the grid's status caption and serves the
// browser's menu commands. Its `contentSources` answer the preview grid's questions about its
// neighbours.
//
// Made with no working area (tests of the panes that only need its members), it builds nothing
// and registers nowhere.
class MediaBrowser : public MediaBrowserLibraryChangeListener,
                     public MediaChangeListener,
                     public Listener,
                     public ApplicationMainThreadPeriodical {
public:
    // The panel zones of the working area.
    enum Zone : int {
        PlayerZone = 0,
        InfoZone = 1,
        FindZone = 2,
        MetadataZone = 3,
        ClipsZone = 4,
        GroupsZone = 5,
        KeywordsZone = 6,
        CatalogsZone = 7,
    };
    // A smart-group rebuild waits this long after the previous one.
    static constexpr double smartFolderInterval = 2.0;
    // A temporary title goes this long after it was last set.
    static constexpr double temporaryTitleDuration = 2.0;

    explicit MediaBrowser(WorkspaceSuperView* workspace = nullptr);
    virtual ~MediaBrowser();
    MediaBrowser(const MediaBrowser&) = delete;
    MediaBrowser& operator=(const MediaBrowser&) = delete;

    // The current catalogue's notifications, on the thread of the change.
    void notifyMBGroupModified(MediaBrowserGroup* group) override;
    void notifyMBGroupRefresh(MediaBrowserGroup* group) override;
    void notifyMBFileDidChange(String url) override;
    void notifyMBNewPreviewCached(String url, bool fieldsChanged) override;
    void notifyMBMetadataChanged(std::vector<int>& urlIDs, bool fieldsChanged) override;
    void notifyMBFileWasMoved(String url, int urlID) override;
    void notifyMBFileShouldNotBeUsed(int urlID) override;
    void notifyMBLastImportCleared() override;
    void notifyMBSelectAndEditGroup(MediaBrowserGroup* group) override;
    void notifyMBNewLibraryLoaded() override;
    void notifyMetadataGroupChanged() override;
    void notifyMBImportRefused(const ImportRefusals& refused) override;
    void notifyMBFileUnreadable(String url, String reason) override;

    // Paths the system asks the application to open go to the folders panel's current level.
    virtual void dropFileList(List& files);
    virtual void writePreferences();
    // The menu-bar commands the application leaves to the browser; true when the id is one
    // of the browser's (carried out or passed to its panel).
    virtual bool handleMenuMessage(int commandID);
    // True when the id is one of the browser's, after setting the item's state.
    virtual bool updateMenuItem(MenuItem* item);
    void mediaChanged(Media*) override;
    // The catalogues panel made another catalogue current: listen to it and reset the panels.
    virtual void notifyLibraryChanged();
    // Any thread; the next main tick serves it, at most once every two seconds.
    virtual void smartFoldersNeedUpdate(bool recalibrate);
    // Any thread. Kind 0: the lasting status; any other: a temporary message in front of it.
    virtual void displayTitleMessage(const String& text, int kind);
    // The preview grid rebuilds its list, keeping its selection.
    virtual void calibratePreview();
    virtual void exitFullScreen();
    virtual bool isFullscreen();
    // The slideshow dialog for these items, shown in front.
    virtual void createSlideShow(std::vector<MediaBrowserFile*>& files);
    // Stops the player pane, then shows the slideshow full screen.
    virtual void startSlideShow(MBSlideShowParameter& parameter);
    virtual void resetUI();
    // The web options dialog of a group of the catalogue, when the gallery export is installed.
    virtual void showGroupWebOptions(MediaBrowserLibrary* catalogue, MediaBrowserGroup* group);
    // File-panel answers (-8) of the browser's own export and import requests.
    void handle(Message*) override;
    void mainThreadSpendTime() override;

    // The caption the grid shows now: the temporary message, " / ", the lasting status.
    String shownTitle();
    // The root view that dialogs of the browser are linked into; null without a working area.
    RootView* rootView() const;
    View* zoneView(Zone zone) const { return zoneViews[zone]; }

    // The preview grid's neighbours, as the browser knows them.
    class ContentSources : public MBPreviewContentSources {
    public:
        explicit ContentSources(MediaBrowser& browser)
            : browser(browser)
        {
        }
        void folderSelection(std::set<int>& rows) override;
        void lockFolders() override;
        void unlockFolders() override;
        MediaBrowserGroup* currentLevel() override;
        MediaBrowserGroup* currentSelectedLevel() override;
        std::vector<MediaBrowserGroup*> groups() override;
        String preferencePrefix() override { return browser.preferencePrefix; }
        void showFullScreenBrowser() override;
        void displayTitleMessage(const String& text, int kind) override { browser.displayTitleMessage(text, kind); }
        void gradConditions(std::vector<MediaFileFindConditionBlock>& blocks) override;
        bool testAgainstConditionList(MediaBrowserFile* item, std::vector<MediaFileFindConditionBlock>& blocks,
            Dictionary* scratch) override;
        bool testsCatalogueConditions() override { return true; }
        void displayListChanged() override;
        void gridSelectionChanged() override;
        void displayFile(MediaBrowserFile*) override;
        void togglePlayback() override;
        void openOrRevealSelection(bool open) override;
        void applyStarsToSelection(int value) override;
        void previewDisplayRefreshed() override;
        void focusGrid() override;
        bool isFullscreen() override { return browser.isFullscreen(); }
        RootView* dialogRoot() override { return browser.rootView(); }
        MBKeywordsController* keywordsPanel() override { return browser.keywordsController; }
        void smartFoldersNeedUpdate(bool recalibrate) override { browser.smartFoldersNeedUpdate(recalibrate); }
        void markSmartGroupsForUpdate(MediaBrowserGroup* group) override;
        void setFolderLevel(MediaBrowserGroup* group) override;
        void setFolderSelection(const std::set<int>& rows) override;
        void refreshFolders() override;
        void newGroupWithItems(const std::vector<Object*>& items) override;
        void createSlideShow(const std::vector<MediaBrowserFile*>& items) override;
        void findSimilarFiles(int mediaType, const String& codec, int64_t fileSize, int width, int height,
            double duration) override;
        void setClipWebExportOptions(MediaBrowserLibrary* catalogue, MediaBrowserFile* item) override;

        MediaBrowser& browser;
    };
    ContentSources contentSources { *this };

    // What the metadata and search panes ask of the browser.
    class PaneHost : public MBPaneHost {
    public:
        explicit PaneHost(MediaBrowser& browser)
            : browser(browser)
        {
        }
        MBPreviewController* previewController() override { return browser.previewController; }
        int integerPreference(const String& key, int defaultValue) override;
        void setIntegerPreference(const String& key, int value) override;
        void smartFoldersNeedUpdate(bool recalibrate) override { browser.smartFoldersNeedUpdate(recalibrate); }
        MediaBrowserGroup* findUniqueSelectedGroup() override;
        bool hasFolderSelection() override;
        void newSmartFolder(const String& name, const std::vector<MediaFileFindConditionBlock>& blocks) override;
        void showCatalogueTopLevel() override;
        void redrawFolders() override;
        void setSearchTabMarked(bool marked) override;
        void metadataFieldsChanged() override;
        void customLayoutsChanged(bool resetChoice, bool fields) override;

        MediaBrowser& browser;
    };
    PaneHost paneHost { *this };

    // Retained; the catalogue the browser listens to.
    MediaBrowserLibrary* currentLibrary { nullptr };
    // Retained.
    WorkspaceSuperView* workspace { nullptr };
    // Not retained: the working area keeps them. Indexed by Zone.
    View* zoneViews[8] { };
    // The Player zone, in which the player pane puts its player; null without one.
    View* playerZone { nullptr };
    String lastingTitle;
    String temporaryTitle;
    Timer titleStopwatch;
    // Recursive; no catalogue lock is taken while it is held.
    Lock titleLock;
    // The files that imports passed over, and those known before that failed to read, shown at
    // the next main tick.
    MBFileReasonsReport importReport { MBFileReasonsReport::imports() };
    MBFileReasonsReport failedReadReport { MBFileReasonsReport::failedReads() };
    UnwrittenEditsResumer unwrittenEdits;
    Timer smartFolderStopwatch;
    std::atomic<bool> smartFoldersUpdateRequested { false };
    std::atomic<bool> smartFoldersRecalibrate { false };
    // The Metadata pane's rows are views, changed on the main thread only: a record or preview
    // that arrives on another thread asks for their refill at the next main tick.
    std::atomic<bool> paneRefillWanted { false };
    std::atomic<bool> paneFieldsChangeWanted { false };
    // Likewise the folders panel's lists, after a change of the groups made on another thread.
    std::atomic<bool> groupStructChangeWanted { false };
    // The main thread's stand-in before the application service runs.
    const std::thread::id madeOnThread { std::this_thread::get_id() };
    // In front of every preference key of the browser and of the grid; empty here.
    String preferencePrefix;

    // Owned when the browser made them; the player may also be given by whoever made it.
    MBFoldersController* foldersController { nullptr };
    MBPreviewController* previewController { nullptr };
    MBPlayerController* playerController { nullptr };
    MBFullScreenController* fullScreenController { nullptr };
    // Set and cleared by the preferences controller itself; null while there is none.
    MBPreferencesController* preferencesController { nullptr };
    // The preferences window's "Metadata Layout" page, set and cleared with the controller
    // above: it follows the current catalogue and its fields.
    MBMetadataLayoutEditorController* metadataLayoutPage { nullptr };
    MBApplyMetadataController* applyMetadataController { nullptr };
    MBSearchController* searchController { nullptr };
    MBInfoController* infoController { nullptr };
    MBKeywordsController* keywordsController { nullptr };
    MBCatalogController* catalogController { nullptr };
    // The slideshow dialog, made on first use in the main window; the tree owns it.
    MBSlideShowSettings* slideShowSettings { nullptr };
    // Made on first use and kept in the view tree they were linked into.
    MBImportExportThesaurus* importThesaurusDialog { nullptr };
    MBImportExportThesaurus* exportThesaurusDialog { nullptr };
    // Set by the application right after construction.
    Window* window { nullptr };
    std::atomic<bool> autoPlay { false };

    // The "HTML Export..." dialog and what it exports from, made on first use by the gallery
    // commands; owned.
    MBHTMLModelExportController* htmlExportController { nullptr };
    BrowserGallerySources* gallerySources { nullptr };
    // The HTML gallery export lives in a higher layer, which installs its menu command here:
    // `handle` and `validate` answer true for the ids they take, `release` deletes the two
    // members above with the browser; `groupOptions` and `clipOptions` show the web options
    // dialog of a group of the catalogue or of one of its items; `fieldsChanged` tells the
    // gallery model editor that the user fields of a catalogue changed.
    struct GalleryCommands {
        std::function<bool(MediaBrowser&, int)> handle;
        std::function<bool(MediaBrowser&, MenuItem*)> validate;
        std::function<void(MediaBrowser&)> release;
        std::function<void(MediaBrowser&, MediaBrowserLibrary*, MediaBrowserGroup*)> groupOptions;
        std::function<void(MediaBrowser&, MediaBrowserLibrary*, MediaBrowserFile*)> clipOptions;
        std::function<void()> fieldsChanged;
    };
    static GalleryCommands galleryCommands;
    // Installed by a test in place of the grid's rebuild.
    std::function<void()> previewCalibrator;

    // True while the user works offline: players then never ask for a missing volume.
    static std::atomic<bool> isOffline;

private:
    // Empties the quick search and the search pane: a search typed for one catalogue means
    // nothing in the next, whose field ids name other fields.
    void clearSearches();
    void makeZones();
    void makePanels();
    void serveSmartFolders();
    void refillMetadataPane(bool fieldsChanged);
    void servePaneRefill();
    void calibrateGroupStruct();
    void expireTemporaryTitle();
    void showProgress();
    void setSmartFolderUpdate(std::vector<MediaBrowserGroup*>& groups, bool& hit, const std::set<int>& selectedRows,
        bool topLevel);
    // Every smart group of the lists and of the groups below them, wherever it lies, with
    // the catalogue's items as `index` holds them; under the catalogue's write lock.
    static void rebuildSmartGroups(
        std::vector<MediaBrowserGroup*>& groups, const std::shared_ptr<const CatalogueSearchIndex>& index);
    void refreshCatalogList();
    void showThesaurusDialog(bool import);
    bool handleOwnCommand(int commandID);
    // Carries out the catalogue or metadata export or import (-10 .. -7) on the chosen path.
    bool exchange(int commandID, const String& path, String& error);

    bool m_ownsPanels { false };
};

} // namespace orvel
