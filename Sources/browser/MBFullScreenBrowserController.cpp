/*
 * Builds, lays out and tears down the views of the full-screen browser. The constructor makes the
 * split view and its two panes, fills the navigator pane with the top bar and the list, and adds
 * the main player; later steps read what earlier ones made, so their order is fixed. Afterwards a
 * frame spy on the navigator pane switches the top bar between one and two rows, and
 * updateViewZoom sizes the cells for the current display mode. buildPlayersGrid supplies the panes
 * when several items are shown at once. The destructor detaches the controller from views that
 * still point to it and drops the preview keepers.
 */
#include "browser/MBFullScreenBrowserController.h"

#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "browser/MBPreviewScrollView.h"
#include "browser/MediaBrowser.h"
#include "browser/MediaPlayerView.h"
#include "catalog/MediaBrowserFile.h"
#include "core/Object.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/CanvasView.h"
#include "ui/ColumnListView.h"
#include "ui/FrameFlags.h"
#include "ui/PopupButton.h"
#include "ui/SearchField.h"
#include "ui/Slider.h"
#include "ui/SplitView.h"

namespace orvel {

namespace {

constexpr int topControlFlags = 9;
constexpr const char* displayModeGroup = "__MBFS_displayMode";
constexpr const char* orientationKey = "MBFullScreenNavSplitViewOr";
constexpr const char* positionKey = "MBFullScreenNavSplitViewPos";

template<typename T> T* linked(T* view, View* parent)
{
    view->link(parent);
    view->setFrameFlags(topControlFlags);
    return view;
}

// Gives the button the same image for both states. Callers that need the two states to look
// different replace the up image afterwards, as the sort-order and split-orientation buttons do.
Button* newBarButton(View* parent, MessageHandler* handler, int tag, bool toggle, DefaultImage image, int tooltip)
{
    auto* button = linked(new Button, parent);
    button->messageHandler = handler;
    button->font = GetDefaultFont(DefaultFontLarge);
    button->setTag(tag);
    button->style = ButtonStylePushHard;
    button->toggle = toggle;
    button->skin = ButtonSkinFullScreen;
    button->setDownImage(GetDefaultImage(image));
    button->setUpImage(GetDefaultImage(image));
    button->imageColorRef = &UIFullScreenLightColor;
    button->setTooltip(tableText(tooltip), -1);
    return button;
}

CanvasView* newIcon(View* parent, DefaultImage image)
{
    auto* icon = linked(new CanvasView, parent);
    icon->setCanvas(GetDefaultImage(image));
    icon->setBlendFunc(BlendFunc(6), BlendFunc(7));
    icon->tintColorRef = &UIFullScreenLightColor;
    return icon;
}

// The prefix is taken by value, so appending the key changes only the local copy and the caller
// can reuse its prefix for the next key.
String prefixed(String prefix, const char* key)
{
    prefix += key;
    return prefix;
}

float widthOf(View* view)
{
    Rectangle r = view->frame();
    return r.right - r.left;
}

// Keeps the view's size and changes only its origin, which lets the two-row layout reuse the sizes
// set by the one-row layout.
void moveTo(View* view, float left, float top)
{
    Rectangle r = view->frame();
    view->setFrame({ left, top, left + (r.right - r.left), top + (r.bottom - r.top) });
}

} // namespace

// Leaves every view pointer null. Of the methods here, the destructor, players and
// writePreferences allow for that; the layout and zoom methods need the views and must not be
// called on such an object.
MBFullScreenBrowserController::MBFullScreenBrowserController()
    : browser(nullptr)
{
}

MBFullScreenBrowserController::MBFullScreenBrowserController(MediaBrowser* browser, View* parent)
    : browser(browser)
{
    // Without a browser the preference keys are used with no prefix.
    const String prefix = browser ? browser->preferencePrefix : String();
    const Rectangle p = parent->frame();
    navigatorSplit = new SplitView;
    navigatorSplit->link(parent);
    navigatorSplit->setFrame({ 0, 0, p.right - p.left, p.bottom - p.top });
    navigatorSplit->setFrameFlags(0x18);
    const bool stacked = Preferences::integerValue(prefixed(prefix, orientationKey), 0) != 0;
    navigatorSplit->setOrientation(stacked ? SplitViewPanesStacked : SplitViewPanesSideBySide);
    playersPane = new View;
    playersPane->link(navigatorSplit);
    navigatorPane = new View;
    navigatorPane->link(navigatorSplit);
    // Both panes are linked before the split view is calibrated, and the stored position is
    // applied last. A first run without a stored value gives 0.7.
    navigatorSplit->calibrate();
    navigatorSplit->setSplitPosition(Preferences::doubleValue(prefixed(prefix, positionKey), 0.7));

    // The top bar comes before the navigator because buildNavigator hands the zoom slider to the
    // scroll view.
    buildTopBar();
    if (stacked)
        splitOrientationButton->setDown(true, false);
    buildNavigator();

    mainPlayer = newPlayer(playersPane);
    // The one-row layout is placed first whatever the width, because the two-row layout takes the
    // horizontal position of the zoom controls from their current frames. viewFrameChanged then
    // switches to two rows if the pane is 589 wide or less.
    placeTopBarButtons(false);
    viewFrameChanged(navigatorPane);
    // The spy is set only now that the controls and the scroll view exist, since a frame change
    // may move all of them.
    navigatorPane->setFrameSpy(this);
    updateViewZoom();
    updateSortMode();
    navigatorList->setContextualMenuItems({}, PullDownMenuSkinFullScreen);
}

MBFullScreenBrowserController::~MBFullScreenBrowserController()
{
    // The spy goes first, so that no frame change of the pane reaches the controller while it is
    // being taken apart.
    if (navigatorPane)
        navigatorPane->setFrameSpy(nullptr);
    for (Control* control : std::initializer_list<Control*> { zoomSlider, sortPopup, thumbnailModeButton,
             listModeButton, sortOrderButton, exitButton, splitOrientationButton, quickSearchField }) {
        if (!control)
            continue;
        // The handler is cleared under the control's own lock, so code that reads it under that
        // lock sees either the live controller or null.
        WriteLockHold hold(control->controlLock());
        control->messageHandler = nullptr;
    }
    if (thumbnailModeButton)
        thumbnailModeButton->unlinkMutualExclusionGroup();
    if (listModeButton)
        listModeButton->unlinkMutualExclusionGroup();
    // The list is cut off from its data source before the cells and keepers that serve its drawing
    // go away.
    if (navigatorList)
        navigatorList->setColumnListSource(nullptr);
    // Balances the retain in buildNavigator, as does the release of the thumbnail cell.
    if (listCell)
        listCell->release();
    if (thumbnailCell)
        thumbnailCell->release();
    dropKeepers();
    if (keeperCache)
        deleteObject(keeperCache);
    // A player view can outlive this object, so its pointer back to the controller is cleared.
    for (MediaPlayerView* player : players())
        player->fullScreenHandler = nullptr;
}

void MBFullScreenBrowserController::buildTopBar()
{
    zoomLargeIcon = newIcon(navigatorPane, PlusImage);
    zoomSmallIcon = newIcon(navigatorPane, MinusImage);
    zoomSlider = linked(new Slider, navigatorPane);
    zoomSlider->setDoubleValue(1.0, 0, false);
    zoomSlider->style = SliderStyleFullScreen;
    zoomSlider->messageHandler = this;
    zoomSlider->setTag(zoomTag);
    zoomSlider->setTooltip(tableText(104), -1);

    sortOrderButton = newBarButton(navigatorPane, this, sortOrderTag, true, BigToSmallImage, 159);
    sortOrderButton->setUpImage(GetDefaultImage(SmallToBigImage));
    sortOrderButton->skin = ButtonSkinFullScreen;
    sortOrderButton->swatchColorRef = &UIFullScreenLightColor;
    sortOrderButton->imageColorRef = &UIFullScreenBackColor;
    sortOrderButton->imageOffsetX = -2;

    sortPopup = new PopupButton;
    sortPopup->setFrameFlags(topControlFlags);
    sortPopup->messageHandler = this;
    sortPopup->font = GetDefaultFont(DefaultFontLarge);
    sortPopup->setTag(sortPopupTag);
    // Each sort mode doubles as the menu item's id, paired with the table slot of its title. The
    // order here is the order in the menu.
    const std::pair<int, int> sortItems[] = { { SortManually, 274 }, { SortByName, 265 }, { SortByType, 98 },
        { SortByCodec, 242 }, { SortByCreationDate, 414 }, { SortByModifDate, 114 }, { SortByRate, 399 },
        { SortBySurfaceSize, 269 }, { SortByFileSize, 262 }, { SortByDuration, 206 }, { SortByPath, 143 } };
    std::vector<MenuItem> items;
    for (auto [mode, slot] : sortItems)
        items.emplace_back(mode, tableText(slot), false, 0, 0, orvel_Language(-1));
    sortPopup->setItems(items);
    sortPopup->setDoubleValue(1.0, 0, false);
    sortPopup->setTooltip(tableText(215), -1);
    sortPopup->link(navigatorPane);

    quickSearchField = linked(new SearchField, navigatorPane);
    quickSearchField->messageHandler = this;
    quickSearchField->font = GetDefaultFont(DefaultFontLarge);
    quickSearchField->skin = 2;
    quickSearchField->setTag(quickSearchTag);
    quickSearchField->autoFillKey = String("MediaBrowserQuickSearch");
    quickSearchField->setTooltip(tableText(474), -1);

    // The two mode buttons share one tag and one exclusion group. The handler therefore can't tell
    // them apart by tag and looks at which one is down.
    thumbnailModeButton = newBarButton(navigatorPane, this, displayModeTag, true, ImageGridDisplayIconImage, 376);
    thumbnailModeButton->setMutualExclusionGroup(displayModeGroup);
    thumbnailModeButton->setDown(true, false);
    listModeButton = newBarButton(navigatorPane, this, displayModeTag, true, TextGridDisplayIconImage, 30);
    listModeButton->setMutualExclusionGroup(displayModeGroup);

    splitOrientationButton = newBarButton(navigatorPane, this, splitOrientationTag, true, SplitViewDirectionImage, 596);
    // The up state shows the image turned by 90 degrees and the down state shows it as it is; down
    // stands for stacked panes.
    auto* turned = new Canvas;
    turned->produceTransformed(TransformRotate90, GetDefaultImage(SplitViewDirectionImage));
    splitOrientationButton->setUpImage(turned);
    exitButton = newBarButton(navigatorPane, this, exitTag, false, WindowedScreenIconImage, 48);
}

void MBFullScreenBrowserController::buildNavigator()
{
    const Rectangle pane = navigatorPane->frame();
    auto* scroll = new MBPreviewScrollView;
    scroll->fullScreenBrowser = this;
    scroll->zoomSlider = zoomSlider;
    navigatorList = ColumnListView::createColumnListView(navigatorPane, this, 88,
        { 0, 40, pane.right - pane.left, pane.bottom - pane.top }, 0x18, true, true, scroll);
    navigatorScroll = scroll;
    // The grid's own list options: items are dragged out and moved within.
    navigatorList->setDragTypes({ MediaBrowserFile::classTypeAsID() });
    navigatorList->moveOnDrag = true;
    navigatorList->setDropAcceptedTypes({ MediaBrowserFile::classTypeAsID() });
    scroll->wheelScrollsHorizontally = true;
    keeperCache = new MBPreviewMediaKeeperCache(navigatorList);
    // Both cells keep the address of previewKeepers, so the map must stay a member of this object
    // and can't be replaced by a temporary one. Only the thumbnail cell also gets the keeper
    // cache.
    thumbnailCell = new MBPreviewCell(grid(), &previewKeepers, keeperCache);
    thumbnailCell->retain();
    thumbnailCell->fullScreenLook = true;
    listCell = new MBPreviewByTextCell(grid(), &previewKeepers);
    listCell->retain();
    listCell->fullScreenLook = true;
    {
        // The cell and the sizes change together under the frame lock, as they do on a later
        // change of mode or zoom.
        WriteLockHold hold(View::setFrameLock());
        navigatorList->setDefaultCell(thumbnailCell);
        // These sizes are provisional: the constructor's call to updateViewZoom replaces them with
        // 360 by 324 at the starting zoom of 1.0.
        navigatorList->defaultColumnWidth = 200;
        navigatorList->setRowsHeight(200);
    }
    navigatorList->calibrate();
}

MediaPlayerView* MBFullScreenBrowserController::newPlayer(View* container)
{
    auto* player = new MediaPlayerView(MediaPlayerViewSkinFullScreen);
    player->link(container);
    inset(player, container);
    player->fullScreenHandler = this;
    return player;
}

void MBFullScreenBrowserController::inset(View* view, View* container)
{
    const Rectangle c = container->frame();
    // The frame is relative to the container, so its origin plays no part: a container of 400 by
    // 300 gives 11, 11, 389, 289.
    view->setFrame({ 11, 11, c.right - c.left - 11, c.bottom - c.top - 11 });
    view->setFrameFlags(0x18);
}

// Looked up on each call and null without a browser, so callers have to check the result.
MBPreviewController* MBFullScreenBrowserController::grid() const
{
    return browser ? browser->previewController : nullptr;
}

bool MBFullScreenBrowserController::autoPlay() const { return browser && browser->autoPlay; }

void MBFullScreenBrowserController::setAutoPlay(bool on)
{
    if (browser)
        browser->autoPlay = on;
}

// Returns a copy of the pointers, so a loop over it isn't disturbed when extraPlayers changes. The
// players are not retained.
std::vector<MediaPlayerView*> MBFullScreenBrowserController::players()
{
    std::vector<MediaPlayerView*> all;
    if (mainPlayer)
        all.push_back(mainPlayer);
    all.insert(all.end(), extraPlayers.begin(), extraPlayers.end());
    return all;
}

// Stores only the split position. The orientation is stored as soon as its button is used.
void MBFullScreenBrowserController::writePreferences()
{
    if (!navigatorSplit)
        return;
    const String prefix = browser ? browser->preferencePrefix : String();
    Preferences::setDoubleValue(prefixed(prefix, positionKey), navigatorSplit->position);
}

// Layout.

void MBFullScreenBrowserController::placeTopBarButtons(bool narrow)
{
    const float W = widthOf(navigatorPane);
    Rectangle scroll = navigatorScroll->frame();
    if (!narrow) {
        // The row is laid out leftwards from x0. At a width of 590, x0 is 569 and the exit button
        // starts at 15, so little room is left below that before the bar would run off the pane.
        const float x0 = float(int(W - 21));
        const float d = float(Slider::defaultWidth());
        navigatorScroll->setFrame({ scroll.left, 52, scroll.right, scroll.bottom });
        zoomLargeIcon->setFrame({ x0, 15, x0 + 10, 25 });
        zoomSmallIcon->setFrame({ x0 - 128, 18, x0 - 117, 22 });
        zoomSlider->setFrame({ x0 - 116, 14, x0, 14 + d });
        sortPopup->setFrame({ x0 - 259, 11, x0 - 139, 31 });
        sortOrderButton->setFrame({ x0 - 279, 11, x0 - 253, 31 });
        quickSearchField->setFrame({ x0 - 430, 11, x0 - 290, 31 });
        thumbnailModeButton->setFrame({ x0 - 461, 11, x0 - 441, 31 });
        listModeButton->setFrame({ x0 - 492, 11, x0 - 472, 31 });
        splitOrientationButton->setFrame({ x0 - 523, 11, x0 - 503, 31 });
        exitButton->setFrame({ x0 - 554, 11, x0 - 534, 31 });
        return;
    }
    // The second row needs the space down to 67 instead of 52, so the list starts lower.
    navigatorScroll->setFrame({ scroll.left, 67, scroll.right, scroll.bottom });
    moveTo(zoomSlider, zoomSlider->frame().left, 45);
    // The move above changed only the top, so this is still the slider's old left edge; the search
    // field is placed to its left.
    const float L = zoomSlider->frame().left;
    quickSearchField->setFrame({ L - 138, 41, L - 24, 61 });
    moveTo(zoomLargeIcon, zoomLargeIcon->frame().left, 46);
    moveTo(zoomSmallIcon, zoomSmallIcon->frame().left, 49);
    moveTo(sortPopup, W - 130, 11);
    moveTo(sortOrderButton, W - 150, 11);
    moveTo(thumbnailModeButton, W - 196, 11);
    moveTo(listModeButton, W - 227, 11);
    moveTo(splitOrientationButton, W - 257, 11);
    moveTo(exitButton, W - 288, 11);
}

// Places the controls only when the width crosses the limit, with narrowTopBar remembering the
// present layout. A change from 700 to 600 does nothing here, one from 600 to 589 switches to two
// rows.
void MBFullScreenBrowserController::viewFrameChanged(View* view)
{
    if (!navigatorScroll || !view)
        return;
    const float w = widthOf(view);
    if (narrowTopBar && w > narrowWidth) {
        narrowTopBar = false;
        placeTopBarButtons(false);
    } else if (!narrowTopBar && w <= narrowWidth) {
        narrowTopBar = true;
        placeTopBarButtons(true);
    }
}

void MBFullScreenBrowserController::updateViewZoom()
{
    const double z = zoom;
    int width;
    int height;
    if (listModeButton->isDown()) {
        listZoom = z;
        width = int(70 * z + 180);
        height = int(50 * z + 20);
    } else {
        thumbnailZoom = z;
        width = int(310 * z + 50);
        height = int((310 * z + 50) * 0.9);
    }
    WriteLockHold hold(View::setFrameLock());
    navigatorList->setColumnsWidth(width, false);
    navigatorList->setRowsHeight(height);
}

// Lets items be dropped between the rows only while the grid is sorted manually; in any other
// mode, or without a grid, the flags are emptied. It has to run again after each change of the
// sort mode.
void MBFullScreenBrowserController::updateSortMode()
{
    MBPreviewController* g = grid();
    WriteLockHold hold(navigatorList->tableLock);
    if (g && g->sortMode() == SortManually)
        navigatorList->setTableDropFlags(MediaBrowserFile::classTypeAsID(), 32);
    else
        navigatorList->dropFlags.clear();
}

// Expects k from 2 to 4, which rebuildPlayers ensures; anything other than 2 or 3 gives four
// panes. Two and three panes are stacked, four form two rows of two, returned left to right and
// top to bottom if the split views show their panes in link order.
std::vector<View*> MBFullScreenBrowserController::buildPlayersGrid(int k)
{
    auto split = [](View* parent, SplitViewOrientation orientation, double position) {
        auto* view = new SplitView;
        view->link(parent);
        view->setFrameFlags(0x18);
        view->setOrientation(orientation);
        view->setSplitPosition(position);
        return view;
    };
    auto pane = [](View* parent) {
        auto* view = new View;
        view->link(parent);
        return view;
    };
    // With three panes the first takes 0.33 and the inner split halves the remaining 0.67, which
    // makes nearly equal thirds.
    const double outerPosition = k == 3 ? 0.33 : 0.5;
    SplitView* outer = split(playersPane, SplitViewPanesStacked, outerPosition);
    inset(outer, playersPane);
    // Only the outermost split is recorded. Unlinking it takes the nested ones along.
    playerSplits.push_back(outer);
    std::vector<View*> panes;
    if (k == 2) {
        panes = { pane(outer), pane(outer) };
        outer->calibrate();
    } else if (k == 3) {
        View* top = pane(outer);
        SplitView* inner = split(outer, SplitViewPanesStacked, 0.5);
        outer->calibrate();
        panes = { top, pane(inner), pane(inner) };
        inner->calibrate();
    } else {
        SplitView* upper = split(outer, SplitViewPanesSideBySide, 0.5);
        SplitView* lower = split(outer, SplitViewPanesSideBySide, 0.5);
        outer->calibrate();
        panes = { pane(upper), pane(upper), pane(lower), pane(lower) };
        upper->calibrate();
        lower->calibrate();
    }
    // The position is applied again after the panes were linked and calibrated, in the same order
    // as for the navigator split.
    outer->setSplitPosition(outerPosition);
    return panes;
}

} // namespace orvel
