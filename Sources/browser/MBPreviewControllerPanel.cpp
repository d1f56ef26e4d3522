/*
 * Builds the preview pane inside a panel view and keeps its layout right as the panel is resized.
 * The constructor runs buildPanel once, which makes the bars, then the top controls, then the grid
 * and its two cells, and registers for callbacks only when all of these exist. Later layout goes
 * through viewFrameChanged, which hides the status line on a low panel and calls
 * placeTopBarButtons when the width crosses the limit between one and two rows. The controls
 * report to the controller and are retained by it, so detachReportingControls has to cut those
 * ties before the controller goes.
 */
#include "browser/MBMissingFiles.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "browser/MBPreviewScrollView.h"
#include "catalog/MediaBrowserFile.h"
#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/CanvasView.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/FrameFlags.h"
#include "ui/PopupButton.h"
#include "ui/ProgressBar.h"
#include "ui/SearchField.h"
#include "ui/Slider.h"

namespace orvel {

namespace {

// Both side edges follow the parent's width, so a control keeps its size and its distance from the
// right edge. The layout relies on this between changes of row count, when nothing places the
// controls again.
constexpr int topControlFlags = FrameLeftFollowsWidth | FrameRightFollowsWidth;
// At this width or less the top bar takes two rows.
constexpr float twoRowWidth = 579;
// Below this height the status line and the bottom bar are hidden.
constexpr float statusMinHeight = 64;

// Returns the view under its own type, so that the caller can go on to set members that View
// lacks. The frame is left to the caller.
template <typename T> T* linked(T* view, View* parent, int frameFlags)
{
    view->link(parent);
    view->setFrameFlags(frameFlags);
    return view;
}

// Gives both button states the same image; a caller that wants two replaces one afterwards. No
// frame is set here: placeTopBarButtons does that.
Button* newTopButton(View* parent, MessageHandler* handler, int tag, bool toggle, DefaultImage image, int tooltipSlot)
{
    auto* button = linked(new Button, parent, topControlFlags);
    button->messageHandler = handler;
    button->font = GetDefaultFont(DefaultFontLarge);
    button->setTag(tag);
    button->style = ButtonStylePushHard;
    button->toggle = toggle;
    button->setDownImage(GetDefaultImage(image));
    button->setUpImage(GetDefaultImage(image));
    button->imageColorRef = &UILightColor;
    button->setTooltip(tableText(tooltipSlot), -1);
    return button;
}

// Moves a view without resizing it: the sort popup, 120 wide, put at w - 130 ends at w - 10.
void setLeftTop(View* view, float left, float top)
{
    Rectangle r = view->frame();
    view->setFrame({ left, top, left + (r.right - r.left), top + (r.bottom - r.top) });
}

} // namespace

MBPreviewController::MBPreviewController(MBPreviewContentSources* sources, View* panel)
    : MBPreviewController(sources)
{
    // Has to be set before buildPanel, which reads the panel's frame and links the views to it.
    m_panelView = panel;
    m_waitIconRestart = true;
    buildPanel();
}

void MBPreviewController::buildPanel()
{
    Rectangle panelFrame = m_panelView->frame();
    float w = panelFrame.right - panelFrame.left;
    float h = panelFrame.bottom - panelFrame.top;

    // The top controls are siblings of this bar, not its children. It is linked before them so
    // that it lies behind.
    m_topBar = linked(new BoxView, m_panelView, FrameRightFollowsWidth);
    m_topBar->setFrame({ 0, 0, w, 32 });
    m_topBar->setStyle(BoxStyleBarLineBottom);

    m_bottomBar = linked(new BoxView, m_panelView, FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    m_bottomBar->setFrame({ 0, h - 20, w, h });
    m_bottomBar->setStyle(BoxStyleBarLineTop);

    m_progressBar = linked(new ProgressBar, m_bottomBar, FrameRightFollowsWidth | FrameBottomFollowsHeight);
    m_progressBar->setFrame({ 0, 0, w, 20 });
    m_progressBar->flat = true;
    m_progressBar->setDoubleValue(0.5, 0, false);
    m_progressBar->setVisible(false);

    // Linked to the panel after the bottom bar, so it lies in front of it, from h - 15 to h - 4
    // within the bar's h - 20 to h. As it is not the bar's child, viewFrameChanged has to show and
    // hide it separately.
    m_statusCaption = linked(new Caption, m_panelView, FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    m_statusCaption->font = GetDefaultFont(DefaultFontSmall);
    m_statusCaption->alignment = 2;
    m_statusCaption->colorRef = &UITextFieldTextColor;
    m_statusCaption->setFrame({ 0, h - 15, float(int(w - 11)), h - 4 });

    // The pairs hold the addresses of the members, so the loop fills m_zoomMaxIcon and
    // m_zoomMinIcon themselves.
    for (auto [icon, image] : { std::pair { &m_zoomMaxIcon, PlusImage }, std::pair { &m_zoomMinIcon, MinusImage } }) {
        *icon = linked(new CanvasView, m_panelView, topControlFlags);
        (*icon)->setCanvas(GetDefaultImage(image));
        (*icon)->setBlendFunc(BlendFunc(6), BlendFunc(7));
        (*icon)->tintColorRef = &UIDarkTextOnMiddle;
    }

    // Comes before buildGrid, which hands m_zoomSlider to the scroll view.
    buildTopBarControls();
    buildGrid({ 0, 52, w, h - 20 });

    m_keeperCache = new MBPreviewMediaKeeperCache(m_listView);
    m_missingFiles = new MBMissingFiles(m_listView);
    // Both cells work from the same m_previewKeepers and m_missingFiles. The controller's own hold
    // on each means that neither depends on being the list's default cell to stay alive.
    m_thumbnailCell = new MBPreviewCell(this, &m_previewKeepers, m_keeperCache, m_missingFiles);
    m_thumbnailCell->retain();
    m_textCell = new MBPreviewByTextCell(this, &m_previewKeepers, m_missingFiles);
    m_textCell->retain();
    {
        WriteLockHold hold(View::setFrameLock());
        m_listView->setDefaultCell(m_thumbnailCell);
    }

    m_listView->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 2);
    m_listView->setDragTypes({ MediaBrowserFile::classTypeAsID() });
    m_listView->dragEnabled = true;
    m_listView->moveOnDrag = true;
    m_listView->behaviourFlags = ListReturnDoubleClicks;
    m_listView->setDragAndDropLocalExceptionTypes({ MBThesaurusEntry::classTypeAsID() });
    m_listView->setDropAcceptedTypes({ MBThesaurusEntry::classTypeAsID(), MediaBrowserFile::classTypeAsID() });
    setListCellSize(200, 200);
    m_listView->calibrate();
    m_scrollView->wheelScrollsHorizontally = true;

    // Also puts the chosen mode's button down with its message: cell, slider, zoom and a rebuild.
    readPreferences();

    // From here on the render thread and the panel's frame changes can call into the controller,
    // so whatever those calls touch must be built above.
    ApplicationService::registerRenderThreadPeriodical(this);
    m_panelView->setFrameSpy(this);
    m_listView->setContextualMenuItems({ }, PullDownMenuSkinNormal);
    updateSortMode();
    // Gives the top controls their first frames and replaces the grid's provisional top edge of 52
    // with the bar's height, 32.
    placeTopBarButtons(false);
}

void MBPreviewController::buildTopBarControls()
{
    m_zoomSlider = linked(new Slider, m_panelView, topControlFlags);
    m_zoomSlider->setDoubleMinValue(0, 0);
    m_zoomSlider->setDoubleMaxValue(1, 0);
    // Set before the handler, so that the starting value sends the controller no message.
    m_zoomSlider->setDoubleValue(m_zoom, 0, false);
    m_zoomSlider->messageHandler = this;
    m_zoomSlider->setTag(1);
    m_zoomSlider->setTooltip(tableText(104), -1);

    m_sortPopup = new PopupButton;
    m_sortPopup->setFrameFlags(topControlFlags);
    m_sortPopup->messageHandler = this;
    m_sortPopup->font = GetDefaultFont(DefaultFontLarge);
    m_sortPopup->setTag(100);
    const std::pair<int, int> sortItems[] = { { SortManually, 274 }, { SortByName, 265 }, { SortByType, 98 },
        { SortByCodec, 242 }, { SortByCreationDate, 414 }, { SortByModifDate, 114 }, { SortByRate, 399 },
        { SortBySurfaceSize, 269 }, { SortByFileSize, 262 }, { SortByDuration, 206 }, { SortByPath, 143 } };
    std::vector<MenuItem> items;
    for (auto [mode, slot] : sortItems)
        items.emplace_back(mode, tableText(slot), false, 0, 0, orvel_Language(-1));
    m_sortPopup->setItems(items);
    m_sortPopup->setTooltip(tableText(215), -1);

    m_sortOrientationButton = newTopButton(m_panelView, this, 101, true, BigToSmallImage, 159);
    // Replaces the image newTopButton gave to both states: the button shows BigToSmallImage when
    // down and SmallToBigImage when up.
    m_sortOrientationButton->setUpImage(GetDefaultImage(SmallToBigImage));
    m_sortOrientationButton->style = ButtonStylePushHard;
    m_sortOrientationButton->imageColorRef = &UIDarkColor;
    m_sortOrientationButton->imageAddColorRef = &UILightColor;
    m_sortOrientationButton->imageOffsetX = -2;
    // Linked after the orientation button, so that it lies in front where they overlap.
    m_sortPopup->link(m_panelView);

    auto* search = linked(new SearchField, m_panelView, topControlFlags);
    search->messageHandler = this;
    search->font = GetDefaultFont(DefaultFontLarge);
    search->setTag(2);
    search->autoFillKey = String("MediaBrowserQuickSearch");
    search->setTooltip(tableText(474), -1);
    m_quickSearchField = search;

    // Both mode buttons carry tag 6, so the tag alone does not tell which mode was chosen; their
    // state does, as the shared group lets one be down at a time.
    m_thumbnailModeButton = newTopButton(m_panelView, this, 6, true, ImageGridDisplayIconImage, 376);
    m_thumbnailModeButton->setMutualExclusionGroup(String("__MB_displayMode"));
    m_textModeButton = newTopButton(m_panelView, this, 6, true, TextGridDisplayIconImage, 30);
    m_textModeButton->setMutualExclusionGroup(String("__MB_displayMode"));
    m_lockButton = newTopButton(m_panelView, this, 8, true, LockImage, 34);
    m_fullScreenButton = newTopButton(m_panelView, this, 7, false, FullScreenIconImage, 320);
    // Held while the controller lives: it stops being their handler before it goes.
    for (Control* control : reportingControls())
        control->retain();
}

// A control that gets this controller as its handler belongs in this list, or it is neither
// retained nor detached. Null entries are dropped, so the list is empty when no panel was built.
std::vector<Control*> MBPreviewController::reportingControls() const
{
    std::vector<Control*> controls { m_zoomSlider, m_sortPopup, m_sortOrientationButton, m_quickSearchField,
        m_thumbnailModeButton, m_textModeButton, m_lockButton, m_fullScreenButton };
    std::erase(controls, nullptr);
    return controls;
}

// The mode buttons' exclusion group is the process's: another panel's press would otherwise
// reach a controller that is gone.
void MBPreviewController::detachReportingControls()
{
    // Handlers are cleared before the release below, because a control still linked to its parent
    // view can outlive the controller's hold on it.
    for (Control* control : reportingControls()) {
        WriteLockHold hold(control->controlLock());
        control->messageHandler = nullptr;
    }
    if (m_thumbnailModeButton)
        m_thumbnailModeButton->unlinkMutualExclusionGroup();
    if (m_textModeButton)
        m_textModeButton->unlinkMutualExclusionGroup();
    // Balances the retain at the end of buildTopBarControls. The members keep their pointers, so
    // this must run once only.
    for (Control* control : reportingControls())
        control->release();
}

void MBPreviewController::buildGrid(Rectangle frame)
{
    auto* scroll = new MBPreviewScrollView;
    scroll->previewController = this;
    scroll->zoomSlider = m_zoomSlider;
    m_listView = ColumnListView::createColumnListView(m_panelView, this, 88, frame,
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true, false, scroll);
    // The columns fit the pane: its right edge cuts none. The list follows the pane's width, so
    // that a narrower or wider pane shares its width again.
    m_listView->columnsFitWidth = true;
    m_listView->setFrameFlags(m_listView->frameFlags() | FrameRightFollowsWidth);
    m_scrollView = scroll;
}

// Places everything by its distance from the right edge. At a width of 600, x is 579, the slider
// runs from 463 to 579 and the full-screen button starts at 25.
void MBPreviewController::placeTopBarButtons(bool twoRows)
{
    if (!m_topBar)
        return;
    float w = 0;
    {
        // The lock covers only the reading of the width and is released before the frames are set.
        ReadLockHold hold(View::structLock());
        Rectangle r = m_panelView->frame();
        w = r.right - r.left;
    }
    float x = float(int(w - 21));
    float barHeight = twoRows ? 64 : 32;
    m_topBar->setFrame({ 0, 0, w, barHeight });
    // The grid begins where the bar ends; its other three edges stay.
    if (m_scrollView) {
        Rectangle r = m_scrollView->frame();
        m_scrollView->setFrame({ r.left, barHeight, r.right, r.bottom });
    }
    m_zoomMaxIcon->setFrame({ x, 9, x + 10, 19 });
    m_zoomMinIcon->setFrame({ x - 128, 12, x - 117, 16 });
    m_zoomSlider->setFrame({ x - 116, 8, x, float(8 + Slider::defaultWidth()) });
    m_sortPopup->setFrame({ x - 259, 5, x - 139, 25 });
    // Its right edge reaches 6 past the popup's left edge; the two-row places keep the same
    // overlap.
    m_sortOrientationButton->setFrame({ x - 279, 5, x - 253, 25 });
    m_quickSearchField->setFrame({ x - 430, 5, x - 290, 25 });
    m_thumbnailModeButton->setFrame({ x - 461, 5, x - 441, 25 });
    m_textModeButton->setFrame({ x - 492, 5, x - 472, 25 });
    m_lockButton->setFrame({ x - 523, 5, x - 503, 25 });
    // The leftmost control: at 580, the narrowest whole width that keeps one row, x is 559 and
    // this button starts at 5.
    m_fullScreenButton->setFrame({ x - 554, 5, x - 534, 25 });
    if (!twoRows)
        return;

    // The second row keeps the one-row places; the first row gathers the buttons at the right.
    float sliderLeft = m_zoomSlider->frame().left;
    // setLeftTop reads the frames set above, so the one-row placement must run first. The slider
    // and its icons each move down by 32. At a width of 500 the slider starts at 363 and the
    // search field, narrowed from 140 to 114, runs from 225 to 339.
    setLeftTop(m_zoomSlider, sliderLeft, 40);
    setLeftTop(m_zoomMaxIcon, m_zoomMaxIcon->frame().left, 41);
    setLeftTop(m_zoomMinIcon, m_zoomMinIcon->frame().left, 44);
    m_quickSearchField->setFrame({ sliderLeft - 138, 36, sliderLeft - 24, 56 });
    setLeftTop(m_sortPopup, w - 130, 6);
    setLeftTop(m_sortOrientationButton, w - 150, 6);
    setLeftTop(m_thumbnailModeButton, w - 181, 6);
    setLeftTop(m_textModeButton, w - 212, 6);
    setLeftTop(m_lockButton, w - 243, 6);
    setLeftTop(m_fullScreenButton, w - 274, 6);
}

void MBPreviewController::viewFrameChanged(View* view)
{
    if (!m_topBar || !view)
        return;
    Rectangle r = view->frame();
    float w = r.right - r.left;
    bool showStatus = r.bottom - r.top >= statusMinHeight;
    {
        // Released before placeTopBarButtons is called, which takes this lock itself.
        ReadLockHold hold(View::structLock());
        for (View* bar : { static_cast<View*>(m_statusCaption), static_cast<View*>(m_bottomBar) }) {
            if (bar && bar->isVisible() != showStatus)
                bar->setVisible(showStatus);
        }
    }
    // Acts only when the limit is crossed: 580 brings back one row, 579 gives two. Other width
    // changes are left to the frame flags.
    if (m_twoRowTopBar && w > twoRowWidth) {
        m_twoRowTopBar = false;
        placeTopBarButtons(false);
    } else if (!m_twoRowTopBar && w <= twoRowWidth) {
        m_twoRowTopBar = true;
        placeTopBarButtons(true);
    }
}

} // namespace orvel
