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

constexpr int topControlFlags = FrameLeftFollowsWidth | FrameRightFollowsWidth;
// At this width or less the top bar takes two rows.
constexpr float twoRowWidth = 579;
// Below this height the status line and the bottom bar are hidden.
constexpr float statusMinHeight = 64;

template <typename T> T* linked(T* view, View* parent, int frameFlags)
{
    view->link(parent);
    view->setFrameFlags(frameFlags);
    return view;
}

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

void setLeftTop(View* view, float left, float top)
{
    Rectangle r = view->frame();
    view->setFrame({ left, top, left + (r.right - r.left), top + (r.bottom - r.top) });
}

} // namespace

MBPreviewController::MBPreviewController(MBPreviewContentSources* sources, View* panel)
    : MBPreviewController(sources)
{
    panelView = panel;
    waitIconRestart = true;
    buildPanel();
}

void MBPreviewController::buildPanel()
{
    Rectangle panelFrame = panelView->frame();
    float w = panelFrame.right - panelFrame.left;
    float h = panelFrame.bottom - panelFrame.top;

    topBar = linked(new BoxView, panelView, FrameRightFollowsWidth);
    topBar->setFrame({ 0, 0, w, 32 });
    topBar->setStyle(BoxStyleBarLineBottom);

    bottomBar = linked(new BoxView, panelView, FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    bottomBar->setFrame({ 0, h - 20, w, h });
    bottomBar->setStyle(BoxStyleBarLineTop);

    progressBar = linked(new ProgressBar, bottomBar, FrameRightFollowsWidth | FrameBottomFollowsHeight);
    progressBar->setFrame({ 0, 0, w, 20 });
    progressBar->flat = true;
    progressBar->setDoubleValue(0.5, 0, false);
    progressBar->setVisible(false);

    statusCaption = linked(new Caption, panelView, FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    statusCaption->font = GetDefaultFont(DefaultFontSmall);
    statusCaption->alignment = 2;
    statusCaption->colorRef = &UITextFieldTextColor;
    statusCaption->setFrame({ 0, h - 15, float(int(w - 11)), h - 4 });

    for (auto [icon, image] : { std::pair { &zoomMaxIcon, PlusImage }, std::pair { &zoomMinIcon, MinusImage } }) {
        *icon = linked(new CanvasView, panelView, topControlFlags);
        (*icon)->setCanvas(GetDefaultImage(image));
        (*icon)->setBlendFunc(BlendFunc(6), BlendFunc(7));
        (*icon)->tintColorRef = &UIDarkTextOnMiddle;
    }

    buildTopBarControls();
    buildGrid({ 0, 52, w, h - 20 });

    keeperCache = new MBPreviewMediaKeeperCache(listView);
    thumbnailCell = new MBPreviewCell(this, &previewKeepers, keeperCache);
    thumbnailCell->retain();
    textCell = new MBPreviewByTextCell(this, &previewKeepers);
    textCell->retain();
    {
        WriteLockHold hold(View::setFrameLock());
        listView->setDefaultCell(thumbnailCell);
    }

    listView->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 2);
    listView->setDragTypes({ MediaBrowserFile::classTypeAsID() });
    listView->dragEnabled = true;
    listView->moveOnDrag = true;
    listView->behaviourFlags = ListReturnDoubleClicks;
    listView->setDragAndDropLocalExceptionTypes({ MBThesaurusEntry::classTypeAsID() });
    listView->setDropAcceptedTypes({ MBThesaurusEntry::classTypeAsID(), MediaBrowserFile::classTypeAsID() });
    setListCellSize(200, 200);
    listView->calibrate();
    scrollView->wheelScrollsHorizontally = true;

    // Also puts the chosen mode's button down with its message: cell, slider, zoom and a rebuild.
    readPreferences();

    ApplicationService::registerRenderThreadPeriodical(this);
    panelView->setFrameSpy(this);
    listView->setContextualMenuItems({ }, PullDownMenuSkinNormal);
    updateSortMode();
    placeTopBarButtons(false);
}

void MBPreviewController::buildTopBarControls()
{
    zoomSlider = linked(new Slider, panelView, topControlFlags);
    zoomSlider->setDoubleMinValue(0, 0);
    zoomSlider->setDoubleMaxValue(1, 0);
    zoomSlider->setDoubleValue(zoom, 0, false);
    zoomSlider->messageHandler = this;
    zoomSlider->setTag(1);
    zoomSlider->setTooltip(tableText(104), -1);

    sortPopup = new PopupButton;
    sortPopup->setFrameFlags(topControlFlags);
    sortPopup->messageHandler = this;
    sortPopup->font = GetDefaultFont(DefaultFontLarge);
    sortPopup->setTag(100);
    const std::pair<int, int> sortItems[] = { { SortManually, 274 }, { SortByName, 265 }, { SortByType, 98 },
        { SortByCodec, 242 }, { SortByCreationDate, 414 }, { SortByModifDate, 114 }, { SortByRate, 399 },
        { SortBySurfaceSize, 269 }, { SortByFileSize, 262 }, { SortByDuration, 206 }, { SortByPath, 143 } };
    std::vector<MenuItem> items;
    for (auto [mode, slot] : sortItems)
        items.emplace_back(mode, tableText(slot), false, 0, 0, orvel_Language(-1));
    sortPopup->setItems(items);
    sortPopup->setTooltip(tableText(215), -1);

    sortOrientationButton = newTopButton(panelView, this, 101, true, BigToSmallImage, 159);
    sortOrientationButton->setUpImage(GetDefaultImage(SmallToBigImage));
    sortOrientationButton->style = ButtonStylePushHard;
    sortOrientationButton->imageColorRef = &UIDarkColor;
    sortOrientationButton->imageAddColorRef = &UILightColor;
    sortOrientationButton->imageOffsetX = -2;
    // Linked after the orientation button, so that it lies in front where they overlap.
    sortPopup->link(panelView);

    auto* search = linked(new SearchField, panelView, topControlFlags);
    search->messageHandler = this;
    search->font = GetDefaultFont(DefaultFontLarge);
    search->setTag(2);
    search->autoFillKey = String("MediaBrowserQuickSearch");
    search->setTooltip(tableText(474), -1);
    quickSearchField = search;

    thumbnailModeButton = newTopButton(panelView, this, 6, true, ImageGridDisplayIconImage, 376);
    thumbnailModeButton->setMutualExclusionGroup(String("__MB_displayMode"));
    textModeButton = newTopButton(panelView, this, 6, true, TextGridDisplayIconImage, 30);
    textModeButton->setMutualExclusionGroup(String("__MB_displayMode"));
    lockButton = newTopButton(panelView, this, 8, true, LockImage, 34);
    fullScreenButton = newTopButton(panelView, this, 7, false, FullScreenIconImage, 320);
    // Held while the controller lives: it stops being their handler before it goes.
    for (Control* control : reportingControls())
        control->retain();
}

std::vector<Control*> MBPreviewController::reportingControls() const
{
    std::vector<Control*> controls { zoomSlider, sortPopup, sortOrientationButton, quickSearchField,
        thumbnailModeButton, textModeButton, lockButton, fullScreenButton };
    std::erase(controls, nullptr);
    return controls;
}

// The mode buttons' exclusion group is the process's: another panel's press would otherwise
// reach a controller that is gone.
void MBPreviewController::detachReportingControls()
{
    for (Control* control : reportingControls()) {
        WriteLockHold hold(control->controlLock());
        control->messageHandler = nullptr;
    }
    if (thumbnailModeButton)
        thumbnailModeButton->unlinkMutualExclusionGroup();
    if (textModeButton)
        textModeButton->unlinkMutualExclusionGroup();
    for (Control* control : reportingControls())
        control->release();
}

void MBPreviewController::buildGrid(Rectangle frame)
{
    auto* scroll = new MBPreviewScrollView;
    scroll->previewController = this;
    scroll->zoomSlider = zoomSlider;
    listView = ColumnListView::createColumnListView(panelView, this, 88, frame,
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true, false, scroll);
    scrollView = scroll;
}

void MBPreviewController::placeTopBarButtons(bool twoRows)
{
    if (!topBar)
        return;
    float w = 0;
    {
        ReadLockHold hold(View::structLock());
        Rectangle r = panelView->frame();
        w = r.right - r.left;
    }
    float x = float(int(w - 21));
    float barHeight = twoRows ? 64 : 32;
    topBar->setFrame({ 0, 0, w, barHeight });
    if (scrollView) {
        Rectangle r = scrollView->frame();
        scrollView->setFrame({ r.left, barHeight, r.right, r.bottom });
    }
    zoomMaxIcon->setFrame({ x, 9, x + 10, 19 });
    zoomMinIcon->setFrame({ x - 128, 12, x - 117, 16 });
    zoomSlider->setFrame({ x - 116, 8, x, float(8 + Slider::defaultWidth()) });
    sortPopup->setFrame({ x - 259, 5, x - 139, 25 });
    sortOrientationButton->setFrame({ x - 279, 5, x - 253, 25 });
    quickSearchField->setFrame({ x - 430, 5, x - 290, 25 });
    thumbnailModeButton->setFrame({ x - 461, 5, x - 441, 25 });
    textModeButton->setFrame({ x - 492, 5, x - 472, 25 });
    lockButton->setFrame({ x - 523, 5, x - 503, 25 });
    fullScreenButton->setFrame({ x - 554, 5, x - 534, 25 });
    if (!twoRows)
        return;

    // The second row keeps the one-row places; the first row gathers the buttons at the right.
    float sliderLeft = zoomSlider->frame().left;
    setLeftTop(zoomSlider, sliderLeft, 40);
    setLeftTop(zoomMaxIcon, zoomMaxIcon->frame().left, 41);
    setLeftTop(zoomMinIcon, zoomMinIcon->frame().left, 44);
    quickSearchField->setFrame({ sliderLeft - 138, 36, sliderLeft - 24, 56 });
    setLeftTop(sortPopup, w - 130, 6);
    setLeftTop(sortOrientationButton, w - 150, 6);
    setLeftTop(thumbnailModeButton, w - 181, 6);
    setLeftTop(textModeButton, w - 212, 6);
    setLeftTop(lockButton, w - 243, 6);
    setLeftTop(fullScreenButton, w - 274, 6);
}

void MBPreviewController::viewFrameChanged(View* view)
{
    if (!topBar || !view)
        return;
    Rectangle r = view->frame();
    float w = r.right - r.left;
    bool showStatus = r.bottom - r.top >= statusMinHeight;
    {
        ReadLockHold hold(View::structLock());
        for (View* bar : { static_cast<View*>(statusCaption), static_cast<View*>(bottomBar) }) {
            if (bar && bar->isVisible() != showStatus)
                bar->setVisible(showStatus);
        }
    }
    if (twoRowTopBar && w > twoRowWidth) {
        twoRowTopBar = false;
        placeTopBarButtons(false);
    } else if (!twoRowTopBar && w <= twoRowWidth) {
        twoRowTopBar = true;
        placeTopBarButtons(true);
    }
}

} // namespace orvel
