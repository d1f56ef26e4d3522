/*
 * Turns menu commands and clicks on the stars of list-mode cells into rating, rejection and
 * rotation changes on the preview grid. contextualMenuItems builds the entries,
 * notifyUpdateMenuItem enables them while the navigator has a selection, and
 * notifyHandleMenuMessage passes the chosen one to the grid along with the navigator's list.
 * validateCellClick takes another path: it rates just the clicked item and registers the undo
 * record itself. The command ids tie the menu methods together, so a new or changed id has to fit
 * all of them.
 */
#include "browser/MBFullScreenBrowserController.h"

#include "browser/MBPreviewController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/UndoManager.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/PullDownMenu.h"

namespace orvel {

namespace {

constexpr int setRateKind = 2;
constexpr int clearRejection = 65535;
constexpr int rejectCommand = -233;
constexpr int doNotRejectCommand = -236;
constexpr int noRateCommand = -235;
constexpr int oneStarCommand = -210;
constexpr int fiveStarsCommand = -214;
// The order matters: contextualMenuItems pairs each id with the title at the same position of its
// own array.
constexpr int rotateCommands[] = { -215, -216, -217, -218, -219, -232 };

bool isRotateCommand(int id)
{
    for (int command : rotateCommands) {
        if (command == id)
            return true;
    }
    return false;
}

// The ids run downwards, so the one-star id is the upper bound: -210 to -214 pass, while -215 is
// already a rotation.
bool isStarCommand(int id) { return id <= oneStarCommand && id >= fiveStarsCommand; }

MenuItem menuItem(int id, const String& title) { return MenuItem(id, title, false, 0, 0, orvel_Language(-1)); }

MenuItem separator() { return menuItem(0, String()); }

} // namespace

bool MBFullScreenBrowserController::isSelectionCommand(int id)
{
    return isStarCommand(id) || isRotateCommand(id) || id == rejectCommand || id == doNotRejectCommand
        || id == noRateCommand;
}

bool MBFullScreenBrowserController::notifyHandleMenuMessage(ColumnListView*, int, int commandId, bool)
{
    if (!isSelectionCommand(commandId))
        return false;
    MBPreviewController* g = grid();
    // Without a grid the command still counts as handled, but nothing is changed.
    if (!g)
        return true;
    if (isStarCommand(commandId)) {
        // For three stars the id is -212, and -210 + 212 + 1 gives 3.
        g->applyStarsToSelection(navigatorList, oneStarCommand - commandId + 1);
    } else if (commandId == noRateCommand) {
        g->applyStarsToSelection(navigatorList, 0);
    } else if (commandId == rejectCommand || commandId == doNotRejectCommand) {
        g->applyStarsToSelection(navigatorList, commandId == rejectCommand ? -1 : clearRejection);
        g->calibrate(false, true);
    } else {
        g->applyRotateFunction(navigatorList, commandId);
    }
    return true;
}

bool MBFullScreenBrowserController::notifyUpdateMenuItem(ColumnListView*, int, MenuItem* item, bool)
{
    if (!item || !isSelectionCommand(item->menuID))
        return false;
    item->enabled = navigatorList->nSelected() != 0;
    return true;
}

void MBFullScreenBrowserController::notifyContextualMenuWillBegin(ColumnListView* list, int index)
{
    (list ? list : navigatorList)->setContextualMenuItems(contextualMenuItems(index), PullDownMenuSkinNormal);
}

std::vector<MenuItem> MBFullScreenBrowserController::contextualMenuItems(int index)
{
    std::vector<MenuItem> items { menuItem(-103, tableText(257)), menuItem(-104, tableText(50)) };
    // Ratings are offered only over a cell in list mode; with index -1 just the first two entries
    // remain.
    if (index >= 0 && listModeButton->isDown()) {
        items.push_back(separator());
        const char* stars[] = { "<*>", "<**>", "<***>", "<****>", "<*****>" };
        for (int k = 0; k < 5; ++k)
            items.push_back(menuItem(oneStarCommand - k, stars[k]));
        items.push_back(menuItem(noRateCommand, tableText(440)));
    }
    if (index >= 0) {
        items.push_back(separator());
        const int titles[] = { 394, 252, 232, 288, 366, 439 };
        for (int k = 0; k < 6; ++k)
            items.push_back(menuItem(rotateCommands[k], tableText(titles[k])));
    }
    return items;
}

bool MBFullScreenBrowserController::validateCellClick(ColumnListView* list, Object* object, Rectangle r, int x, int y)
{
    auto* item = static_cast<MediaBrowserFile*>(object);
    Canvas* star = GetDefaultImage(StarImage);
    // Stars take clicks only in list mode, on items without a negative rate and in cells tall
    // enough: a height of 70 passes with 68 > 60, a height of 62 does not.
    if (!item || !star || !listModeButton->isDown() || !((r.bottom - 1) - (r.top + 1) > 60) || item->rate < 0)
        return true;
    const float w = float(star->width());
    const float h = float(star->height());
    const float step = w + 2;
    // With stars 12 wide the step is 14 and x0 lies 79 left of the cell's right edge, so the last
    // star ends 11 before it. The 2 between two stars belongs to neither, and a click there
    // changes nothing.
    const float x0 = r.right - 5 * step - 9;
    const float y0 = r.bottom - h - 6;
    if (!(y0 <= float(y) && float(y) < y0 + h))
        return true;
    int hit = -1;
    for (int k = 0; k < 5; ++k) {
        const float left = x0 + float(k) * step;
        if (left <= float(x) && float(x) < left + w)
            hit = k;
    }
    if (hit < 0)
        return true;

    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    const int oldRate = item->rate;
    // A click on the first star of a one-star item clears the rating; otherwise star k gives k, so
    // a first-star click turns 3 into 1.
    const int newRate = hit == 0 && oldRate == 1 ? 0 : hit + 1;
    auto* clips = new List;
    // The undo entry is made before the grid applies the new rate, while the item still holds the
    // old one.
    clips->add(MBPreviewController::newRateUndoEntry(item));
    auto* record = new Dictionary;
    // This reference keeps the record alive until addAction has returned; the release below gives
    // it up.
    record->retain();
    record->setObject("clips", clips);
    record->setObject("stars", new Integer(newRate));
    if (catalogue)
        record->setObject("library", catalogue);
    MBPreviewController* g = grid();
    if (g) {
        item->retain();
        std::vector<MBPreviewController::GivenRating> changed { { item, newRate } };
        g->rateChangedForFiles(changed, nullptr, clips);
    }
    UndoManager::addAction("_MediaLibrary_", tableText(463), setRateKind, record, g);
    record->release();
    if (catalogue)
        catalogue->setDirty();
    (list ? list : navigatorList)->refresh(false);
    return false;
}

} // namespace orvel
