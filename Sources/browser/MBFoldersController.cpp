/*
 * Runs the folders panel, which shows the catalogue's groups as an icon grid or as a column
 * browser. currentLevel, a retained group, is the shared state: setNewLevel() changes it and then
 * brings the path bar, the grid, the columns and the neighbouring panels into line. The grid's
 * selection is the one the panel reads, and the column browser copies its own into it. Clicks and
 * dialog answers arrive through handle(), while both views ask for their groups through the source
 * methods at the end. Groups are read under the catalogue's lock or retained before it is let go.
 */
#include "browser/MBFoldersController.h"

#include "browser/MBFolderCell.h"
#include "browser/MBHieraFolderCell.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewController.h"
#include "browser/MBSpecialFolderButton.h"
#include "browser/MediaBrowser.h"
#include "browser/MediaPlayerView.h"
#include "browser/WorkspaceSuperView.h"
#include "browser/panes/MBInfoController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "media/MediaServer.h"
#include "platform/linux/Event.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/ControlColumn.h"
#include "ui/Button.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/MBFolderPathSelectorView.h"
#include "ui/RootView.h"
#include "ui/TabView.h"
#include "ui/TreeView.h"

#include <mutex>
#include <string>

namespace orvel {

namespace {

// Set on the controls when they are built and told apart in handleControl(). Both size buttons
// carry IconSizeTag, so the handler asks which of them is down.
enum ControlTag : int {
    IconSizeTag = 1,
    NewGroupTag = 2,
    FlatModeTag = 4,
    TreeModeTag = 5,
    LastImportsTag = 6,
    LibraryTag = 7,
};

// The text slot that gives a group made with the button its first name.
constexpr int untitledSlot = 407;
// Given to the grid and to the columns alike, so that keys behave the same in both.
constexpr int keyFlagsReturnRenames = 4;

// The browser's prefix keeps the settings of browsers with different prefixes apart; without a
// browser the bare name is the key.
String preferenceKey(MediaBrowser* browser, const char* name)
{
    String key = browser ? browser->preferencePrefix : String();
    key += name;
    return key;
}

// Makes one button of an exclusive set: those linked with the same group name release each other.
// Up and down share one image, tinted through a pointer to the palette's light colour.
Button* newIconButton(View* parent, MessageHandler* handler, int tag, const char* group, DefaultImage image,
    int tooltipSlot)
{
    auto* button = new Button;
    button->link(parent);
    button->messageHandler = handler;
    button->setTag(tag);
    button->style = ButtonStylePushHard;
    button->toggle = true;
    button->setMutualExclusionGroup(String(group));
    button->setDownImage(GetDefaultImage(image));
    button->setUpImage(GetDefaultImage(image));
    button->imageColorRef = &UILightColor;
    button->setTooltip(tableText(tooltipSlot), -1);
    return button;
}

// Puts a control in the top bar's first row, from 6 to 26, and sets how it follows the zone's
// width.
void place(View* view, float left, float right, int frameFlags)
{
    view->setFrame({ left, 6, right, 26 });
    view->setFrameFlags(frameFlags);
}

// Unlike place(), takes the row as well and leaves the frame flags as they are.
void setHorizontal(View* view, float left, float right, float top, float bottom)
{
    view->setFrame({ left, top, right, bottom });
}

void setVisibility(View* view, bool visible)
{
    // A view that is absent or already in the wanted state costs neither the structure lock nor a
    // redraw.
    if (!view || view->isVisible() == visible)
        return;
    WriteLockHold hold(View::structLock());
    view->setVisible(visible);
    view->refresh(true);
}

// The groups from the catalogue root down to the group, the topmost first.
std::vector<Object*> pathOf(MediaBrowserGroup* group)
{
    std::vector<Object*> path;
    for (MediaBrowserGroup* step = group; step; step = step->superGroup())
        path.insert(path.begin(), step);
    return path;
}

// Positions of each group in its super group, joined by "."; empty for the root.
String indexedPath(MediaBrowserGroup* group)
{
    std::string text;
    // Climbs to the root and puts each position in front: the third group of the root's first
    // group gives "2", then "0.2". The root has no super group and adds nothing.
    for (MediaBrowserGroup* step = group; step && step->superGroup(); step = step->superGroup()) {
        std::string index = std::to_string(step->findPositionInSuperGroup());
        text = text.empty() ? index : index + "." + text;
    }
    return String(text.c_str());
}

// Reads the digits a component starts with: "12ab" gives 12. Text without a number, or one too
// large for an int, gives 0, the first position.
int leadingNumber(const std::string& text)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

// The group that an indexed path leads to from the root (the root for an empty path); a
// position that does not exist leaves the walk where it is. Under the catalogue's lock.
MediaBrowserGroup* groupAtIndexedPath(MediaBrowserGroup* root, const String& path)
{
    MediaBrowserGroup* group = root;
    std::string text = path.asCString();
    if (text.empty())
        return root;
    size_t start = 0;
    // For "0.2" the first round takes "0" and enters the root's first group, the second takes "2"
    // and enters that group's third, and the missing dot ends the walk.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        std::string component = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int index = leadingNumber(component);
        if (index >= 0 && size_t(index) < group->subgroups.size())
            group = group->subgroups[size_t(index)];
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return group;
}

} // namespace

MBFoldersController::MBFoldersController(MediaBrowser* owner)
    : browser(owner)
{
    GetCurrentLibraryAutoRelease current;
    // The panel begins at the root and holds a reference to it. Without a catalogue the level
    // stays null, which the methods below allow for.
    currentLevel = current.library ? current.library->rootGroup() : nullptr;
    if (currentLevel)
        currentLevel->retain();
    // Without a zone no view is built; this is why many methods test their view pointers first.
    View* zone = browser ? browser->zoneView(MediaBrowser::GroupsZone) : nullptr;
    if (zone)
        build(zone);
    // Message 100 waits in the broadcaster until the browser's next main tick dispatches it:
    // after the click, and on the thread that owns the views and the current level.
    registerListener(this);
}

MBFoldersController::~MBFoldersController()
{
    // Listening ends before anything is taken apart, so messages find the panel whole.
    unregisterListener(this, true);
    removeFromAllBroadcasters();
    if (View* zone = browser ? browser->zoneView(MediaBrowser::GroupsZone) : nullptr)
        zone->setFrameSpy(nullptr);
    // The views may outlive the panel in the working area: none may report to it any more.
    for (Button* button : { static_cast<Button*>(flatModeButton), static_cast<Button*>(treeModeButton),
             static_cast<Button*>(largeIconsButton), static_cast<Button*>(smallIconsButton),
             static_cast<Button*>(lastImportsButton), static_cast<Button*>(libraryButton), newGroupButton }) {
        if (!button)
            continue;
        button->messageHandler = nullptr;
        button->unlinkMutualExclusionGroup();
    }
    if (pathBar) {
        // The bar's handler is cleared under the same lock under which buildTopBar() set it.
        WriteLockHold hold(pathBar->pathLock());
        pathBar->messageHandler = nullptr;
    }
    if (listScrollView)
        listScrollView->unlink();
    if (treeView && treeView->superView())
        treeView->superView()->unlink();
    // Gives back the references the panel still holds: its level, a pending import's target, the
    // removed files and the kept selection.
    if (currentLevel)
        currentLevel->release();
    if (importTarget)
        importTarget->release();
    if (pendingFilesRemoved)
        pendingFilesRemoved->release();
    releaseGroups(keptSelection);
    if (keptSelectionLevel)
        keptSelectionLevel->release();
}

// The order matters: buildLists() writes to the path bar made by buildTopBar(), and
// readPreferences() works on the buttons and the grid of both.
void MBFoldersController::build(View* zone)
{
    Rectangle frame;
    {
        // The structure lock covers just the copy of the frame and is released before views are
        // linked into the zone.
        ReadLockHold hold(View::structLock());
        frame = zone->frame();
    }
    float w = frame.right - frame.left;
    float h = frame.bottom - frame.top;
    zone->setFrameSpy(this);

    auto* bottomStrip = new BoxView;
    bottomStrip->link(zone);
    bottomStrip->setFrame({ 0, h - 10, w, h });
    bottomStrip->setFrameFlags(0x1C);
    bottomStrip->setStyle(BoxStyleBarLineTop);

    topBar = new BoxView;
    topBar->link(zone);
    topBar->setFrame({ 0, 0, w, 32 });
    topBar->setFrameFlags(FrameRightFollowsWidth);
    topBar->setStyle(BoxStyleBarLineBottom);

    buildTopBar(zone, w);
    buildLists(w, h);
    readPreferences();
}

void MBFoldersController::buildTopBar(View* zone, float w)
{
    float left = float(leftOffset);
    // Cut to a whole number so that the controls on the right stay on pixels: a zone 600.5 wide
    // gives 589.
    float right = float(int(w - 11));
    flatModeButton = newIconButton(zone, this, FlatModeTag, "__MB_navMode", FlatNavigationIconImage, 181);
    place(flatModeButton, left + 11, left + 31, 0);
    // Matches the tab that buildLists() opens first, the icons.
    flatModeButton->setDown(true, false);
    treeModeButton = newIconButton(zone, this, TreeModeTag, "__MB_navMode", HieraNavigationIconImage, 110);
    place(treeModeButton, left + 42, left + 62, 0);

    lastImportsButton = new MBSpecialFolderButton(LASTIMPORTS);
    lastImportsButton->link(zone);
    lastImportsButton->messageHandler = this;
    lastImportsButton->setTag(LastImportsTag);
    lastImportsButton->font = GetDefaultFont(DefaultFontSmall);
    lastImportsButton->setTooltip(tableText(260), -1);
    place(lastImportsButton, left + 83, left + 187, 0);

    libraryButton = new MBSpecialFolderButton(LIBRARY);
    libraryButton->link(zone);
    libraryButton->messageHandler = this;
    libraryButton->setTag(LibraryTag);
    libraryButton->font = GetDefaultFont(DefaultFontSmall);
    libraryButton->setTooltip(tableText(239), -1);
    place(libraryButton, left + 194, left + 303, 0);
    // Hidden at the start because it shares its place with the path bar: the bar belongs to the
    // icons, this button to the columns.
    libraryButton->setVisible(false);
    libraryButton->setDown(true, false);

    pathBar = new MBFolderPathSelectorView;
    pathBar->link(zone);
    place(pathBar, left + 191, w - 182, FrameRightFollowsWidth);
    pathBar->setTooltip(tableText(355), -1);
    {
        // The bar's fields are guarded by its own lock, also when it has just been made.
        WriteLockHold hold(pathBar->pathLock());
        pathBar->font = GetDefaultFont(DefaultFontSmall);
        pathBar->messageHandler = this;
        pathBar->localizeRootName = true;
    }
    std::vector<Object*> path;
    if (currentLevel)
        path.push_back(currentLevel);
    pathBar->setPath(path);

    newGroupButton = Button::createButton(zone, { right - 107, 6, right, 26 }, String(), GetDefaultFont(DefaultFontLarge),
        ButtonStylePush, false, true, NewGroupTag, this);
    newGroupButton->setCaption(tableText(374), orvel_LanguageAny);
    newGroupButton->setFrameFlags(0x09);
    newGroupButton->setTooltip(tableText(275), -1);
    // A longer caption than the English one takes its room from the controls to its left.
    float grown = (right - 107) - widenToCaptionKeepingRight(newGroupButton);
    // In a zone 600 wide the button starts at 482. If its caption moves that edge to 470, grown is
    // 12 and the path bar ends at 406 instead of 418.
    if (grown > 0)
        place(pathBar, left + 191, w - 182 - grown, FrameRightFollowsWidth);

    largeIconsButton = newIconButton(zone, this, IconSizeTag, "__MB_folderSize", FolderMiddleIconImage, 306);
    // Both size buttons move left by the same amount, which keeps the gaps between the controls.
    place(largeIconsButton, right - 138 - grown, right - 118 - grown, 0x09);
    largeIconsButton->setDown(true, false);
    smallIconsButton = newIconButton(zone, this, IconSizeTag, "__MB_folderSize", FolderSmallIconImage, 134);
    place(smallIconsButton, right - 169 - grown, right - 149 - grown, 0x09);
}

void MBFoldersController::buildLists(float w, float h)
{
    View* zone = browser->zoneView(MediaBrowser::GroupsZone);
    // The tabs have no strip of their own: tab 0 holds the icons, tab 1 the columns, and the mode
    // buttons switch between them.
    tabView = new TabView;
    tabView->link(zone);
    tabView->setFrame({ float(leftOffset), 35, w, h });
    tabView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    tabView->setStyle(TabViewNoStrip);
    tabView->setNTabs(2);
    tabView->setCurrentTab(0, false, true);
    Rectangle tabFrame = tabView->frame();
    float tw = tabFrame.right - tabFrame.left;
    float th = tabFrame.bottom - tabFrame.top;
    // Ten pixels shorter than the tab, which leaves room for the strip that build() puts along the
    // zone's bottom.
    Rectangle listFrame { 0, 0, tw, th - 10 };
    TypeSet accepted { MediaBrowserGroup::classTypeAsID(), MediaBrowserFile::classTypeAsID() };

    listView = ColumnListView::createColumnListView(tabView->contentView(0), this, 98, listFrame,
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true, false, nullptr);
    // Kept because the destructor unlinks this enclosing view, and the list with it.
    listScrollView = listView->superView();
    listView->setDefaultCell(new MBFolderCell);
    listView->setTableDropFlags(MediaBrowserFile::classTypeAsID(), 3);
    // Groups dragged in the icons reorder the level shown; the columns put a group into another.
    listView->setTableDropFlags(MediaBrowserGroup::classTypeAsID(), 0x20);
    listView->dragEnabled = true;
    listView->defaultColumnWidth = 128;
    listView->behaviourFlags = keyFlagsReturnRenames;
    listView->calibrate();
    listView->setDropAcceptedTypes(accepted);
    listView->setDragTypes({ MediaBrowserGroup::classTypeAsID() });
    {
        // Nothing is selected yet, so the level itself is what the panel refers to;
        // updateRelatedView() keeps this up later.
        WriteLockHold hold(pathBar->pathLock());
        pathBar->highlightLast = true;
    }
    pathBar->refresh(false);

    treeView = TreeView::createTreeView(tabView->contentView(1), this, 22, 140, listFrame,
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true, new MBHieraFolderCell);
    {
        // The tree's drop rules and flags are written under its lock, as a group.
        WriteLockHold hold(treeView->treeLock);
        treeView->dropFlags[MediaBrowserFile::classTypeAsID()] = 3;
        treeView->dropFlags[MediaBrowserGroup::classTypeAsID()] = 0x0B;
        treeView->dragEnabled = true;
        treeView->columnBehaviourFlags = keyFlagsReturnRenames;
        treeView->dropAcceptedTypesForColumns = accepted;
    }
    treeView->calibrate();
    // Both menus start empty; prepareContextualMenu() is called when one is about to open.
    listView->setContextualMenuItems({ }, PullDownMenuSkin(0));
    treeView->setContextualMenuItems({ }, PullDownMenuSkin(0));
}

// Without stored values the panel opens with large icons, in flat mode, at the root.
void MBFoldersController::readPreferences()
{
    if (Preferences::integerValue(preferenceKey(browser, "MBFolderViewSmallSize"), 0) != 0)
        smallIconsButton->setDown(true, true);
    if (Preferences::integerValue(preferenceKey(browser, "MBFolderFlatMode"), 1) == 0)
        treeModeButton->setDown(true, true);
    // An empty path means the root, where the constructor has already put the panel.
    String path = Preferences::stringValue(preferenceKey(browser, "MBFolderIndexedPath"), String());
    if (path.isEmpty())
        return;
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return;
    {
        // A catalogue still loading has no groups yet, and the reset that follows its load
        // (on the loader's thread, at any moment, maybe even after a load that is already
        // done) would show its root: the level waits for that reset too.
        std::lock_guard<Lock> hold(savedLevelLock);
        savedLevel = path;
        savedLevelCatalogue = current.library->name();
        if (current.library->loadState() != LibraryLoaded)
            return;
    }
    // The group comes back with a reference for this method. setNewLevel() takes its own, so this
    // one is given back afterwards.
    MediaBrowserGroup* level = retainedGroupAt(current.library, path);
    setNewLevel(level, true, true);
    level->release();
}

MediaBrowserGroup* MBFoldersController::retainedGroupAt(MediaBrowserLibrary* catalogue, const String& path)
{
    // The walk and the retain share one hold of the lock: otherwise the group found could be
    // removed before it is retained.
    catalogue->lock(false);
    MediaBrowserGroup* group = groupAtIndexedPath(catalogue->rootGroup(), path);
    group->retain();
    catalogue->unlock(false);
    return group;
}

void MBFoldersController::reset()
{
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return;
    if (treeView)
        treeView->setSource(this);
    // The catalogue of the last run opens at its level once it is loaded; any other, and any
    // later reset, at the root.
    String path;
    {
        std::lock_guard<Lock> hold(savedLevelLock);
        // The saved level is used up by the first reset that finds the catalogue loaded; a reset
        // during loading leaves it waiting.
        if (current.library->loadState() == LibraryLoaded) {
            // An indexed path is mere positions and would lead to unrelated groups in another
            // catalogue, hence the comparison of names.
            if (current.library->name() == savedLevelCatalogue)
                path = savedLevel;
            savedLevel = String();
            savedLevelCatalogue = String();
        }
    }
    MediaBrowserGroup* level = retainedGroupAt(current.library, path);
    setNewLevel(level, true, true);
    level->release();
    if (treeView)
        treeView->calibrate();
}

// Without buttons the panel was never built, and the stored settings stay as they are.
void MBFoldersController::writePreferences()
{
    if (!smallIconsButton)
        return;
    Preferences::setIntegerValue(preferenceKey(browser, "MBFolderViewSmallSize"), smallIconsButton->isDown() ? 1 : 0);
    Preferences::setIntegerValue(preferenceKey(browser, "MBFolderFlatMode"), flatModeButton->isDown() ? 1 : 0);
    GetCurrentLibraryAutoRelease current;
    String path;
    if (current.library) {
        current.library->lock(false);
        // Positions are read under the lock since they change as groups are moved. Without a
        // catalogue the path is stored empty, which opens the root next time.
        path = indexedPath(currentLevel);
        current.library->unlock(false);
    }
    Preferences::setStringValue(preferenceKey(browser, "MBFolderIndexedPath"), path);
}

// Emptying the list along with the references keeps a second call from releasing a group twice.
void MBFoldersController::releaseGroups(std::vector<MediaBrowserGroup*>& groups)
{
    for (MediaBrowserGroup* group : groups)
        group->release();
    groups.clear();
}

bool MBFoldersController::isTreeMode() const { return treeModeButton && treeModeButton->isDown(); }

RootView* MBFoldersController::dialogParent() const { return browser ? browser->rootView() : nullptr; }

// --- Locking.

void MBFoldersController::lock()
{
    // The general order: retain the current catalogue under librariesLock, then the use lock.
    MediaBrowserLibrary::librariesLock.lock();
    // The catalogue may be null; the use lock is taken all the same and the null is recorded, so
    // each unlock() finds its entry.
    MediaBrowserLibrary* catalogue = MediaBrowserLibrary::itsCurrentLibrary;
    if (catalogue)
        catalogue->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    GetCurrentLibraryAutoRelease::useLibraryLock.lock();
    if (catalogue)
        catalogue->lock(false);
    // The map is shared by the threads that lock the panel, so it needs a lock of its own.
    std::lock_guard<Lock> hold(lockedCataloguesLock);
    // A stack per thread, as calls nest: grabFiles() three groups deep has three entries. unlock()
    // thus lets go of the catalogue that was locked, even if another has become current since.
    lockedCatalogues[std::this_thread::get_id()].push_back(catalogue);
}

void MBFoldersController::unlock()
{
    MediaBrowserLibrary* catalogue = nullptr;
    {
        std::lock_guard<Lock> hold(lockedCataloguesLock);
        auto stack = lockedCatalogues.find(std::this_thread::get_id());
        // A thread with nothing recorded holds nothing, so the use lock is left alone too.
        if (stack == lockedCatalogues.end() || stack->second.empty())
            return;
        catalogue = stack->second.back();
        stack->second.pop_back();
        // Dropping the empty stack keeps threads that have ended from leaving entries behind.
        if (stack->second.empty())
            lockedCatalogues.erase(stack);
    }
    // Undone in the reverse order of lock(); the catalogue's reference is released only after its
    // lock.
    if (catalogue) {
        catalogue->unlock(false);
        catalogue->release();
    }
    GetCurrentLibraryAutoRelease::useLibraryLock.unlock();
}

// --- Navigation.

std::vector<MediaBrowserGroup*>* MBFoldersController::groups()
{
    // Hands out the level's own vector, not a copy, so the caller must keep the groups from
    // changing while it reads.
    if (currentLevel)
        return &currentLevel->subgroups;
    GetCurrentLibraryAutoRelease current;
    return current.library ? &current.library->rootGroup()->subgroups : nullptr;
}

MediaBrowserGroup* MBFoldersController::rowGroup(int row) { return subgroupOrLevel(currentLevel, row); }

// The single selected group, or else the level itself, also when several are selected. The result
// is not retained.
MediaBrowserGroup* MBFoldersController::currentSelectedLevel()
{
    if (listView && listView->nSelected() == 1) {
        int row = -1;
        listView->selection(row);
        if (currentLevel && row >= 0 && size_t(row) < currentLevel->subgroups.size())
            return currentLevel->subgroups[size_t(row)];
    }
    return currentLevel;
}

// Null when none or several groups are selected. The group found is retained under the lock, and
// the caller has to release it.
MediaBrowserGroup* MBFoldersController::findUniqueSelectedGroup()
{
    if (!listView || listView->nSelected() != 1)
        return nullptr;
    int row = -1;
    listView->selection(row);
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return nullptr;
    current.library->lock(false);
    MediaBrowserGroup* found = nullptr;
    std::vector<MediaBrowserGroup*>* listed = groups();
    if (listed && row >= 0 && size_t(row) < listed->size()) {
        found = (*listed)[size_t(row)];
        found->retain();
    }
    current.library->unlock(false);
    return found;
}

void MBFoldersController::getGroupSelection(std::vector<MediaBrowserGroup*>& out)
{
    std::set<int> rows;
    if (listView)
        listView->getMultiSelection(rows);
    GetCurrentLibraryAutoRelease current;
    if (current.library)
        current.library->lock(false);
    // With nothing selected the level stands for the selection. Groups are appended to the list,
    // each with a reference that the caller gives back, for instance through releaseGroups().
    if (rows.empty()) {
        if (currentLevel) {
            currentLevel->retain();
            out.push_back(currentLevel);
        }
    } else if (currentLevel) {
        for (int row : rows) {
            // The rows were read before the lock was taken, so one that no longer exists is passed
            // over.
            if (row >= 0 && size_t(row) < currentLevel->subgroups.size()) {
                MediaBrowserGroup* group = currentLevel->subgroups[size_t(row)];
                group->retain();
                out.push_back(group);
            }
        }
    }
    if (current.library)
        current.library->unlock(false);
}

void MBFoldersController::setNewLevel(MediaBrowserGroup* group, bool clearSelection, bool followTree)
{
    // The columns are brought along only while they are shown; callers that want them updated
    // regardless call updateHieraView() themselves.
    followTree = followTree && isTreeMode();
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return;
    current.library->lock(true);
    MediaBrowserGroup* root = current.library->rootGroup();
    // Null stands for the root, which is also what a message from a sender that is no group leads
    // to.
    if (!group)
        group = root;
    // Retained before the old level is released: when both are the same group, the other order
    // could destroy it in between.
    group->retain();
    if (currentLevel)
        currentLevel->release();
    currentLevel = group;
    std::vector<Object*> path = pathOf(group);
    // A group whose path does not begin at this root has left the catalogue or belongs to another.
    // The call starts again with the root, whose path is itself, so it repeats once at most.
    if (path.empty() || path.front() != root) {
        current.library->unlock(true);
        setNewLevel(root, clearSelection, followTree);
        return;
    }
    // The bar is given its path once the catalogue is unlocked: its redraw request waits for
    // the view structure, which a thread holding the structure may keep while it waits for
    // this catalogue. The groups stay retained for the while.
    for (Object* step : path)
        step->retain();
    current.library->unlock(true);
    if (pathBar)
        pathBar->setPath(path);
    for (Object* step : path)
        step->release();
    if (libraryButton)
        libraryButton->setDown(group == root, false);
    // The grid reads its rows from currentLevel, so it is measured anew only after the level has
    // changed.
    if (listView) {
        if (clearSelection)
            listView->deselectAll();
        calibrate();
    }
    if (followTree)
        updateHieraView();
    updateNewGroupButton();
    updateRelatedView(false);
}

// The icons open the super group and select the row in it; the columns open the group itself and
// scroll to it in its super group's column. With edit, its name then opens for typing.
void MBFoldersController::selectGroup(MediaBrowserGroup* group, bool edit)
{
    if (!group || !listView)
        return;
    int position = group->findPositionInSuperGroup();
    if (!isTreeMode()) {
        setNewLevel(group->superGroup(), true, false);
        listView->setSelection(position);
        listView->scrollToIndex(position);
        if (edit)
            listView->beginFieldEdit(position);
        return;
    }
    setNewLevel(group, true, false);
    updateHieraView();
    treeView->scrollToIndex(group->superGroup(), position);
    if (edit)
        treeView->beginFieldEdit(group->superGroup(), position);
}

// Copies the level and the selected rows from the grid to the columns. The opposite way is
// notifyCurrentLevelSelectionChanged().
void MBFoldersController::updateHieraView()
{
    if (!treeView || !listView)
        return;
    treeView->setCurrentLevel(currentLevel, true, true);
    std::set<int> rows;
    listView->getMultiSelection(rows);
    treeView->setSelectionForCurrentLevel(rows);
}

void MBFoldersController::updateRelatedView(bool onlyIfChanged)
{
    if (pathBar && listView) {
        {
            WriteLockHold hold(pathBar->pathLock());
            // With no group selected the level counts as the selection, and the bar marks its last
            // step to show it.
            pathBar->highlightLast = listView->nSelected() == 0;
        }
        pathBar->refresh(false);
    }
    if (!browser)
        return;
    if (browser->searchController)
        browser->searchController->folderSelectionChanged();
    if (browser->previewController)
        browser->previewController->calibrate(onlyIfChanged, true);
    if (browser->infoController) {
        // The mode is set before the fields are built, so that they are built for groups.
        browser->infoController->summaryMode = MBInfoController::SummaryGroups;
        browser->infoController->buildFields();
    }
}

void MBFoldersController::calibrate()
{
    if (listView)
        listView->calibrate();
}

// The columns take over the level and selection first and are measured and redrawn after that.
void MBFoldersController::refreshPanel()
{
    calibrate();
    if (isTreeMode())
        updateHieraView();
    updateRelatedView(false);
    if (treeView)
        treeView->calibrate();
    if (listView)
        listView->refresh(false);
    if (treeView)
        treeView->refresh(false);
}

void MBFoldersController::calibrateGroupStruct()
{
    if (!listView)
        return;
    // Held to the end, so the steps from measuring to selecting run under one hold of the frame
    // lock.
    WriteLockHold hold(View::setFrameLock());
    // The rows of the selected groups are found again by the groups: the change may have put
    // other groups at the rows they had.
    std::set<int> rows = rowsOfKeptSelection();
    bool tree = isTreeMode();
    calibrate();
    // The rows are set again after calibrate(), when the grid knows its new number of groups.
    listView->setMultiSelection(rows);
    if (tree)
        updateHieraView();
    updateRelatedView(false);
    treeView->calibrate();
    // The columns were measured once more since updateHieraView(), so their selection is put back
    // as well.
    if (tree)
        treeView->setSelectionForCurrentLevel(rows);
    listView->refresh(false);
    treeView->refresh(false);
}

// Asks the media server to reload the files of the group and of the groups below it. The lock is
// taken again at each depth, so the tree holds still for the whole walk.
void MBFoldersController::updateClips(MediaBrowserGroup* group)
{
    MediaServer* server = MediaServer::server();
    lock();
    if (server)
        for (auto& [urlID, item] : group->files())
            server->reloadMedia(urlID, true, true);
    for (MediaBrowserGroup* subgroup : group->subgroups)
        updateClips(subgroup);
    unlock();
}

// Collects the files of the group, then those of its subgroups, depth first. The list is added to
// and not cleared, which the recursion relies on.
void MBFoldersController::grabFiles(MediaBrowserGroup* group, List& out)
{
    lock();
    for (auto& [urlID, item] : group->files())
        out.add(item);
    for (MediaBrowserGroup* subgroup : group->subgroups)
        grabFiles(subgroup, out);
    unlock();
}

void MBFoldersController::dragObjectTypes(std::vector<unsigned long>& out)
{
    out.clear();
    out.push_back(MediaBrowserGroup::classTypeAsID());
}

void MBFoldersController::enterVerticalMode()
{
    leftOffset = 0;
    // The width may not have crossed a limit, and then viewFrameChanged() would leave the controls
    // where they are; this makes it place them with the new offset.
    forceLayout = true;
    viewFrameChanged(browser->zoneView(MediaBrowser::GroupsZone));
}

void MBFoldersController::exitVerticalMode()
{
    leftOffset = 35;
    forceLayout = true;
    viewFrameChanged(browser->zoneView(MediaBrowser::GroupsZone));
}

void MBFoldersController::viewFrameChanged(View* zone)
{
    if (!largeIconsButton || !zone)
        return;
    Rectangle frame = zone->frame();
    float w = frame.right - frame.left;
    float left = float(leftOffset);
    // Zero frame flags on the large icon button mark the narrow arrangement, so the controls move
    // only when the width crosses 280: at 280 they line up from the left, at 281 they hang on the
    // right edge.
    if (w <= 280 && (largeIconsButton->frameFlags() != 0 || forceLayout)) {
        place(smallIconsButton, left + 73, left + 93, 0);
        place(largeIconsButton, left + 104, left + 124, 0);
        place(newGroupButton, left + 135, left + 242, 0);
    } else if (w > 280 && (largeIconsButton->frameFlags() == 0 || forceLayout)) {
        float right = float(int(w - 11));
        place(newGroupButton, right - 107, right, 0x09);
        place(largeIconsButton, right - 138, right - 118, 0x09);
        place(smallIconsButton, right - 169, right - 149, 0x09);
    }
    Rectangle tabFrame = tabView->frame();
    // Up to 512 pixels the bar takes two rows. At 500 it is 64 high, the lists begin at 65 and the
    // path bar runs from 122 past the offset to 489 in the second row.
    if ((!twoRowTopBar || forceLayout) && w <= 512) {
        twoRowTopBar = true;
        topBar->setFrame({ 0, 0, w, 64 });
        tabView->setFrame({ left, 65, tabFrame.right, tabFrame.bottom });
        setHorizontal(lastImportsButton, left + 11, left + 115, 36, 56);
        setHorizontal(libraryButton, left + 122, left + 222, 36, 56);
        // The library button and the path bar get the same place here too, as only one of them is
        // shown at a time.
        setHorizontal(pathBar, left + 122, w - 11, 36, 56);
    } else if ((twoRowTopBar || forceLayout) && w > 512) {
        twoRowTopBar = false;
        topBar->setFrame({ 0, 0, w, 32 });
        tabView->setFrame({ left, 35, tabFrame.right, tabFrame.bottom });
        setHorizontal(lastImportsButton, left + 83, left + 187, 6, 26);
        setHorizontal(libraryButton, left + 194, left + 294, 6, 26);
        setHorizontal(pathBar, left + 191, w - 182, 6, 26);
    }
    // These two depend on the left offset alone, so a change of width does not move them.
    if (forceLayout) {
        flatModeButton->setFrame({ left + 11, 6, left + 31, 26 });
        treeModeButton->setFrame({ left + 42, 6, left + 62, 26 });
    }
    // The request holds for one layout; later changes of size go by the limits again.
    forceLayout = false;
}

// --- Messages.

void MBFoldersController::handle(Message* message)
{
    switch (message->id()) {
    case ControlMessage::controlActionID:
        // A message whose control is gone is ignored.
        if (auto* control = static_cast<ControlMessage*>(message)->control)
            handleControl(control->tag());
        break;
    case PathSelectorView::pathChoiceMessageID:
    case enterGroupMessageID:
        // The columns are updated in the next call even while hidden, so followTree stays false to
        // avoid doing it twice.
        setNewLevel(dynamic_cast<MediaBrowserGroup*>(message->sender()), true, false);
        updateHieraView();
        break;
    case SysDialogBoxMessage::messageID:
        handleDialogAnswer(message);
        break;
    case UndoAction::undoMessageID:
    case UndoAction::redoMessageID:
        processUndoRedo(message->id() == UndoAction::undoMessageID, dynamic_cast<UndoAction*>(message->sender()));
        break;
    default:
        break;
    }
}

void MBFoldersController::handleControl(int tag)
{
    switch (tag) {
    case IconSizeTag:
        // 88 and 49 lie on either side of the cell's limit of 60, so the row height alone switches
        // its layout. The list is calibrated after both measures are set.
        if (largeIconsButton->isDown()) {
            listView->setRowsHeight(88);
            listView->defaultColumnWidth = 128;
            listView->calibrate();
        } else if (smallIconsButton->isDown()) {
            listView->setRowsHeight(49);
            listView->defaultColumnWidth = 80;
            listView->calibrate();
        }
        break;
    case NewGroupTag: {
        bool loaded = false;
        {
            GetCurrentLibraryAutoRelease current;
            loaded = current.library && current.library->loadState() == LibraryLoaded;
        }
        // The answer is taken out of the scope first, so the catalogue's hold has ended when
        // newFolder() runs.
        if (loaded)
            newFolder(nullptr, tableText(untitledSlot), GROUP, nullptr, nullptr);
        break;
    }
    case FlatModeTag:
        // Only the button that is down acts; a message from the one being released changes
        // nothing.
        if (flatModeButton->isDown()) {
            tabView->setCurrentTab(0, false, false);
            setVisibility(libraryButton, false);
            setVisibility(pathBar, true);
            setVisibility(largeIconsButton, true);
            setVisibility(smallIconsButton, true);
        }
        break;
    case TreeModeTag:
        if (treeModeButton->isDown()) {
            // The columns get the current level and selection before their tab appears, so they do
            // not open on an old state.
            updateHieraView();
            tabView->setCurrentTab(1, false, false);
            setVisibility(pathBar, false);
            setVisibility(largeIconsButton, false);
            setVisibility(smallIconsButton, false);
            // Takes the place the path bar has just left.
            setVisibility(libraryButton, true);
        }
        break;
    case LastImportsTag:
        if (browser && browser->previewController) {
            browser->previewController->setDisplayLastImportMode(lastImportsButton->isDown());
            browser->previewController->calibrate(false, false);
        }
        break;
    case LibraryTag:
        if (libraryButton->isDown()) {
            // The root is retained under the lock and used after it, because setNewLevel() locks
            // the catalogue itself, with true instead of false.
            MediaBrowserGroup* root = nullptr;
            {
                GetCurrentLibraryAutoRelease current;
                if (current.library) {
                    current.library->lock(false);
                    root = current.library->rootGroup();
                    root->retain();
                    current.library->unlock(false);
                }
            }
            if (root) {
                setNewLevel(root, true, false);
                updateHieraView();
                root->release();
            }
        }
        break;
    default:
        break;
    }
}

// Appends the sequence marker to a folder: "/a/b" and "/a/b/" both give "/a/b/(* IMAGE SEQUENCE)".
String MBFoldersController::imageSequenceURL(String folder)
{
    if (!folder.endsWith(String("/")))
        folder += "/";
    folder += "(* IMAGE SEQUENCE)";
    return folder;
}

void MBFoldersController::handleDialogAnswer(Message* message)
{
    auto* answer = static_cast<SysDialogBoxMessage*>(message);
    if (!answer->ok)
        return;
    lock();
    String tag = answer->identifier;
    if (tag == String("NEWDIRECTORYGROUP")) {
        // newFolder() runs without the panel's lock; it is taken again afterwards so that the
        // unlock() shared by all branches has its match.
        unlock();
        for (String path : answer->paths)
            newFolder(nullptr, folderName(path), DISKGROUP, nullptr, &path);
        lock();
    } else if (tag == String("IMPORTCLIPS") || tag == String("IMPORTCLIPSHIERA") || tag == String("IMPORTIMAGESEQUENCE")) {
        // The target was set before the dialog opened and may be null; then the chosen paths are
        // dropped.
        if (!answer->paths.empty() && importTarget) {
            bool sequence = tag == String("IMPORTIMAGESEQUENCE");
            std::vector<Object*> items;
            for (String path : answer->paths) {
                if (sequence)
                    path = imageSequenceURL(path);
                auto* item = new MediaBrowserFile;
                item->setURL(path, true);
                // The reference keeps the item alive through dropObjects() and is given back once
                // that returns.
                item->retain();
                items.push_back(item);
            }
            dropObjects(importTarget, -1, items, 0, false, false, true, true, tag == String("IMPORTCLIPSHIERA"), nullptr,
                false, 0, nullptr, nullptr);
            for (Object* item : items)
                item->release();
        }
    }
    // The target serves one answer, so its reference ends here.
    if (importTarget)
        importTarget->release();
    importTarget = nullptr;
    unlock();
    // Redrawn after the unlock, since the panels it updates take locks of their own.
    refreshPanel();
}

// --- The flat list's source.

int MBFoldersController::nObjects(ColumnListView*)
{
    // Counts the same vector that object() and the drop and double click methods index, so rows
    // and groups agree.
    std::vector<MediaBrowserGroup*>* listed = groups();
    return listed ? int(listed->size()) : 0;
}

Object* MBFoldersController::object(ColumnListView*, int index)
{
    // An index past the end gives null: the groups may have changed since the list last asked for
    // their number.
    std::vector<MediaBrowserGroup*>* listed = groups();
    if (!listed || index < 0 || size_t(index) >= listed->size())
        return nullptr;
    MediaBrowserGroup* group = (*listed)[size_t(index)];
    // Handed out with a reference, so it outlives a change of the level.
    group->retain();
    return group;
}

bool MBFoldersController::acceptDropOver(ColumnListView*, int index)
{
    GetCurrentLibraryAutoRelease current;
    if (!current.library || current.library->loadState() != LibraryLoaded)
        return false;
    // Where no cell is, the drop goes into the level itself.
    if (index < 0)
        return !isFolderMirror(currentLevel);
    // A row that no longer exists counts as free space, so the level decides.
    std::vector<MediaBrowserGroup*>* listed = groups();
    if (!listed || size_t(index) >= listed->size())
        return !isFolderMirror(currentLevel);
    // Over a cell the group itself must be able to take the drop; smart and disk groups refuse.
    MediaGroupType type = (*listed)[size_t(index)]->type;
    return type == GROUP || type == LIBRARY;
}

void MBFoldersController::notifySelectionChanged(ColumnListView* list)
{
    // The method also receives the selection of other lists, whose rows mean nothing in the
    // current level.
    if (list == listView)
        keepSelectedGroups();
    updateRelatedView(true);
}

void MBFoldersController::keepSelectedGroups()
{
    std::set<int> rows;
    listView->getMultiSelection(rows);
    std::vector<MediaBrowserGroup*> selected;
    lock();
    MediaBrowserGroup* level = currentLevel;
    // The groups are kept along with their level, because rows are found again only while that
    // level is still shown.
    if (level) {
        level->retain();
        for (int row : rows)
            if (row >= 0 && size_t(row) < level->subgroups.size())
                selected.push_back(static_cast<MediaBrowserGroup*>(level->subgroups[size_t(row)]->retain()));
    }
    unlock();
    // After the swaps the local variables hold the previous selection and level, which are then
    // released; readers under this lock see either the old pair or the new one.
    std::lock_guard<Lock> hold(keptSelectionLock);
    std::swap(keptSelection, selected);
    std::swap(keptSelectionLevel, level);
    releaseGroups(selected);
    if (level)
        level->release();
}

// Looks the kept groups up in the level as it is now: one kept at row 2 is found at row 3 after
// another was inserted above it. A group no longer there has no row.
std::set<int> MBFoldersController::rowsOfKeptSelection()
{
    std::set<int> rows;
    bool keptHere = false;
    lock();
    {
        std::lock_guard<Lock> hold(keptSelectionLock);
        keptHere = currentLevel && keptSelectionLevel == currentLevel;
        if (keptHere) {
            const std::vector<MediaBrowserGroup*>& listed = currentLevel->subgroups;
            for (MediaBrowserGroup* group : keptSelection) {
                auto found = std::find(listed.begin(), listed.end(), group);
                if (found != listed.end())
                    rows.insert(int(found - listed.begin()));
            }
        }
    }
    unlock();
    // The kept groups belong to another level, so the rows the grid has selected are used as they
    // are.
    if (!keptHere)
        listView->getMultiSelection(rows);
    return rows;
}

void MBFoldersController::cellDoubleClicked(ColumnListView*, int row, const Event&)
{
    std::vector<MediaBrowserGroup*>* listed = groups();
    if (!listed || row < 0 || size_t(row) >= listed->size())
        return;
    MediaBrowserGroup* group = (*listed)[size_t(row)];
    // Smart groups hold no level to enter. The change is broadcast, not made here, and handle()
    // carries it out.
    if ((group->type == GROUP || group->type == DISKGROUP) && group != currentLevel)
        broadcast(new Message(enterGroupMessageID, group));
}

void MBFoldersController::notifyKeyDown(ColumnListView*, const Event& event)
{
    // The space bar starts and stops the player: a rate of 0 becomes 1, and any other, 2 for
    // instance, becomes 0.
    if (event.key.isEmpty() || event.key.unitAt(0) != ' ')
        return;
    MediaPlayerView* view = browser && browser->playerController ? browser->playerController->playerView : nullptr;
    if (view)
        view->setTimeRate(view->timeRate() == 0.0 ? 1.0 : 0.0);
}

void MBFoldersController::notifyContextualMenuWillBegin(ColumnListView* list, int row)
{
    prepareContextualMenu(list, row, list);
}

bool MBFoldersController::canPasteCurrentClipboard(ColumnListView*)
{
    // The answer depends on the clipboard alone, so the columns' version is asked with a null
    // tree, which it does not use.
    return canPasteCurrentClipboard(static_cast<TreeView*>(nullptr));
}

void MBFoldersController::objectsCopySelection(ColumnListView* list) { copySelection(currentLevel, list); }

void MBFoldersController::objectsPaste(ColumnListView* list) { paste(currentLevel, list); }

void MBFoldersController::objectsDeleteSelection(ColumnListView* list, UndoAction**) { deleteGroups(currentLevel, list); }

void MBFoldersController::renameObject(ColumnListView* list, Object* object, String name)
{
    renameGroup(dynamic_cast<MediaBrowserGroup*>(object), name, false, list);
}

// --- The column browser's source.

Object* MBFoldersController::rootObject(TreeView*)
{
    GetCurrentLibraryAutoRelease current;
    // Returned without a reference of its own, unlike the groups from object().
    return current.library ? current.library->rootGroup() : nullptr;
}

Object* MBFoldersController::superObject(TreeView*, Object* object)
{
    auto* group = dynamic_cast<MediaBrowserGroup*>(object);
    return group ? group->superGroup() : nullptr;
}

// Groups, the library and disk groups open a column, even when empty; other kinds, and objects
// that are no group, end the path.
bool MBFoldersController::isLeaf(TreeView*, Object* object)
{
    auto* group = dynamic_cast<MediaBrowserGroup*>(object);
    return !group || !(group->type == GROUP || group->type == LIBRARY || group->type == DISKGROUP);
}

int MBFoldersController::nObjects(TreeView*, Object* super)
{
    auto* group = dynamic_cast<MediaBrowserGroup*>(super);
    // Smart groups and foreign objects need no special care: what is not a group has no rows.
    return group ? int(group->subgroups.size()) : 0;
}

Object* MBFoldersController::object(TreeView*, Object* super, int index)
{
    auto* group = dynamic_cast<MediaBrowserGroup*>(super);
    if (!group || index < 0 || size_t(index) >= group->subgroups.size())
        return nullptr;
    MediaBrowserGroup* child = group->subgroups[size_t(index)];
    child->retain();
    return child;
}

bool MBFoldersController::acceptDropOver(TreeView*, Object* super, int index)
{
    GetCurrentLibraryAutoRelease current;
    if (!current.library || current.library->loadState() != LibraryLoaded)
        return false;
    auto* group = dynamic_cast<MediaBrowserGroup*>(super);
    if (!group)
        return false;
    // An index outside the column, such as -1, means the column's own group. With a valid index
    // the group in that row decides.
    MediaBrowserGroup* target = index >= 0 && size_t(index) < group->subgroups.size() ? group->subgroups[size_t(index)] : group;
    return target->type == GROUP || target->type == LIBRARY;
}

void MBFoldersController::notifyCurrentLevelChanged(TreeView*, Object* level)
{
    // The change came from the columns, so the selection is left alone and the columns are not set
    // again from here.
    setNewLevel(dynamic_cast<MediaBrowserGroup*>(level), false, false);
}

void MBFoldersController::notifyCurrentLevelSelectionChanged(TreeView* tree)
{
    std::set<int> rows;
    tree->selectionForCurrentLevel(rows);
    // Copied into the grid even while it is hidden, since getGroupSelection() and the other
    // methods read the selection there.
    listView->setMultiSelection(rows);
}

void MBFoldersController::notifyContextualMenuWillBegin(TreeView*, View* view, ColumnListView* list, int row, Object*)
{
    prepareContextualMenu(list, row, view);
}

void MBFoldersController::notifyDragWillStart(TreeView*)
{
    // Stays set from the start of a drag in the columns until notifyDragDidEnd(), whether or not
    // it was dropped.
    treeDragInProgress = true;
}

void MBFoldersController::notifyDragDidEnd(TreeView*, bool)
{
    treeDragInProgress = false;
}

bool MBFoldersController::canPasteCurrentClipboard(TreeView*)
{
    Object* clip = Clipboard::currentClip(nullptr);
    // Groups and files travel on the clipboard as a list, so another kind of clip, or none, cannot
    // be pasted.
    bool isList = clip && clip->typeAsID() == List::classTypeAsID();
    // The clip comes with a reference, given back before the answer is returned.
    if (clip)
        clip->release();
    return isList;
}

void MBFoldersController::objectsCopySelection(TreeView*, Object* super, ColumnListView* list)
{
    // Acts in the group of the column used, which need not be the current level; the grid's
    // version passes currentLevel.
    copySelection(dynamic_cast<MediaBrowserGroup*>(super), list);
}

void MBFoldersController::objectsPaste(TreeView*, Object* super, ColumnListView* list)
{
    paste(dynamic_cast<MediaBrowserGroup*>(super), list);
}

void MBFoldersController::objectsDeleteSelection(TreeView*, Object* super, ColumnListView* list, UndoAction**)
{
    deleteGroups(dynamic_cast<MediaBrowserGroup*>(super), list);
}

void MBFoldersController::renameObject(TreeView* tree, Object* object, String name)
{
    // The true tells renameGroup() that the name was edited in the columns; the grid passes false.
    renameGroup(dynamic_cast<MediaBrowserGroup*>(object), name, true, tree);
}

} // namespace orvel
