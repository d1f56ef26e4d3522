#pragma once

#include "browser/MBPreviewMediaKeeper.h"
#include "browser/MediaPlayerViewFullScreenHandler.h"
#include "platform/linux/MenuItem.h"
#include "core/MessageHandler.h"
#include "ui/ColumnListSource.h"
#include "ui/ViewChangeSpy.h"

#include <set>
#include <vector>

namespace orvel {

class Button;
class CanvasView;
class ColumnListView;
class MBPreviewByTextCell;
class MBPreviewCell;
class MBPreviewController;
class MBPreviewMediaKeeperCache;
class MediaBrowser;
class MediaBrowserFile;
class MediaPlayerView;
class PopupButton;
class ScrollView;
class SearchField;
class Slider;
class SplitView;
class View;

// The full-screen browser: a navigator (a second view of the browser's preview grid, whose
// controller answers every data-source question) beside one to four players of its
// selection. Its sort, filter, zoom and display-mode controls set the grid's own; ratings,
// rejection and orientation go to the grid too, on the navigator's selection.
class MBFullScreenBrowserController : public ColumnListSource,
                                      public MessageHandler,
                                      public ViewChangeSpy,
                                      public MediaPlayerViewFullScreenHandler {
public:
    // Control tags.
    static constexpr int zoomTag = 1;
    static constexpr int quickSearchTag = 2;
    static constexpr int displayModeTag = 6;
    static constexpr int exitTag = 7;
    static constexpr int splitOrientationTag = 8;
    static constexpr int sortPopupTag = 100;
    static constexpr int sortOrderTag = 101;
    // The navigator pane's width at and below which the top bar takes two rows.
    static constexpr float narrowWidth = 589;

    MBFullScreenBrowserController(MediaBrowser* browser, View* parent);
    ~MBFullScreenBrowserController() override;

    MBFullScreenBrowserController(const MBFullScreenBrowserController&) = delete;
    MBFullScreenBrowserController& operator=(const MBFullScreenBrowserController&) = delete;

    // Data source: the grid's.
    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects) override;
    void notifySelectionChanged(ColumnListView*) override;
    void notifyDragWillStart(ColumnListView*) override;
    void notifyDragDidEnd(ColumnListView*, bool flag) override;
    bool notifyHandleMenuMessage(ColumnListView*, int clickedIndex, int commandId, bool fromContextualMenu) override;
    bool notifyUpdateMenuItem(ColumnListView*, int clickedIndex, MenuItem* item, bool fromContextualMenu) override;
    void notifyKeyChangedSelection(ColumnListView*) override;
    void notifyContextualMenuWillBegin(ColumnListView*, int index) override;
    void cellClicked(ColumnListView*, int, const Event&) override { }
    void cellDoubleClicked(ColumnListView*, int index, const Event&) override;
    bool validateCellClick(ColumnListView*, Object* item, Rectangle cellRect, int x, int y) override;
    void notifyDrawWillBegin(ColumnListView*) override;
    void notifyDrawDidEnd(ColumnListView*) override;
    void notifyKeyDown(ColumnListView*, const Event&) override;

    void handle(Message*) override;
    virtual void calibrate();
    virtual void refresh();
    virtual void setFocus();
    virtual void notifyMBFileShouldNotBeUsed(int urlID);
    // One row towards the sign of the direction, without wrapping.
    virtual void advanceSelection(double direction);
    virtual void willExitFullScreen();
    void enterMediaPlayerFullScreen(MediaPlayerView* view) override;
    // One row, wrapping at both ends.
    virtual void nextSelection();
    virtual void previousSelection();
    virtual void placeTopBarButtons(bool narrow);
    virtual void rebuildPlayers();
    void viewFrameChanged(View*) override;
    virtual void updateViewZoom();

    void displayFile(int playerIndex, MediaBrowserFile* file, bool play);
    void reflectNavigatorState();
    void updateSortMode();
    void writePreferences();

    // The players in index order: the main one, then the extra ones.
    std::vector<MediaPlayerView*> players();
    // The navigator's contextual menu over the cell of the index (-1: no cell).
    std::vector<MenuItem> contextualMenuItems(int index);
    // The commands of the rating, rejection and orientation entries.
    static bool isSelectionCommand(int commandId);

    MediaBrowser* const browser;
    SplitView* navigatorSplit { nullptr };
    View* playersPane { nullptr };
    View* navigatorPane { nullptr };
    CanvasView* zoomLargeIcon { nullptr };
    CanvasView* zoomSmallIcon { nullptr };
    Slider* zoomSlider { nullptr };
    PopupButton* sortPopup { nullptr };
    Button* thumbnailModeButton { nullptr };
    Button* listModeButton { nullptr };
    Button* sortOrderButton { nullptr };
    Button* exitButton { nullptr };
    Button* splitOrientationButton { nullptr };
    SearchField* quickSearchField { nullptr };
    MBPreviewMediaKeeperMap previewKeepers;
    MBPreviewMediaKeeperCache* keeperCache { nullptr };
    MediaPlayerView* mainPlayer { nullptr };
    std::vector<MediaPlayerView*> extraPlayers;
    std::vector<SplitView*> playerSplits;
    ColumnListView* navigatorList { nullptr };
    ScrollView* navigatorScroll { nullptr };
    MBPreviewCell* thumbnailCell { nullptr };
    MBPreviewByTextCell* listCell { nullptr };
    double thumbnailZoom { 1.0 };
    double listZoom { 1.0 };
    double zoom { 1.0 };
    bool narrowTopBar { false };

protected:
    // A controller with no views, for stand-ins that only step a selection.
    MBFullScreenBrowserController();

private:
    MBPreviewController* grid() const;
    bool autoPlay() const;
    void setAutoPlay(bool on);
    void buildTopBar();
    void buildNavigator();
    void handleControl(int tag);
    void sortChosen();
    void followGridSort();
    void copySelection(ColumnListView* from, ColumnListView* to);
    void scrollToSelection(ColumnListView* list);
    void dropKeepers();
    // Makes the split views of a grid of k players and returns its panes in order.
    std::vector<View*> buildPlayersGrid(int k);
    // A new player of the full-screen look in the container, inset 11 pixels.
    MediaPlayerView* newPlayer(View* container);
    static void inset(View* view, View* container);
};

} // namespace orvel
