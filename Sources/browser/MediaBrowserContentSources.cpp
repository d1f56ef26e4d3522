/*
 * Passes requests from the rest of the program to whichever controllers the browser holds at that
 * moment. Controller pointers are tested before use, so a request for an absent panel does
 * nothing, or gives back null or an empty list. Nothing is cached here: each call reads the
 * browser's pointers afresh. Groups returned by the two level getters carry an extra reference
 * that the caller must release, while those in the group list do not. Selection, focus and refresh
 * requests also need the controller's view, which is tested separately.
 */
#include "browser/MediaBrowser.h"

#include "browser/MBCatalogController.h"
#include "browser/MBFoldersController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewController.h"
#include "browser/MediaPlayerView.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBInfoController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "metadata/MBMetadata.h"
#include "browser/MBKeywordsController.h"
#include "ui/ColumnListView.h"
#include "ui/TreeView.h"
#include "ui/RootView.h"

namespace orvel {

using Sources = MediaBrowser::ContentSources;

void Sources::folderSelection(std::set<int>& rows)
{
    // Cleared before the test, so a missing panel yields an empty set and never the rows left from
    // an earlier call.
    rows.clear();
    if (browser.foldersController && browser.foldersController->listView)
        browser.foldersController->listView->getMultiSelection(rows);
}

void Sources::lockFolders()
{
    if (browser.foldersController)
        browser.foldersController->lock();
}

void Sources::unlockFolders()
{
    if (browser.foldersController)
        browser.foldersController->unlock();
}

MediaBrowserGroup* Sources::currentLevel()
{
    // A non-null level is retained before it is returned, so the caller must release it once, as
    // newGroupWithItems does. Null means there is no panel or no level, and then there is nothing
    // to release.
    MediaBrowserGroup* level = browser.foldersController ? browser.foldersController->currentLevel : nullptr;
    if (level)
        level->retain();
    return level;
}

MediaBrowserGroup* Sources::currentSelectedLevel()
{
    // Follows the same ownership rule as currentLevel: release a non-null result when finished
    // with it.
    MediaBrowserGroup* level = browser.foldersController ? browser.foldersController->currentSelectedLevel() : nullptr;
    if (level)
        level->retain();
    return level;
}

std::vector<MediaBrowserGroup*> Sources::groups()
{
    if (!browser.foldersController)
        return { };
    // The vector is copied but the groups in it are not retained, so the copy alone does not keep
    // them alive. A null list is turned into an empty vector, which spares callers a second test.
    std::vector<MediaBrowserGroup*>* listed = browser.foldersController->groups();
    return listed ? *listed : std::vector<MediaBrowserGroup*> { };
}

void Sources::showFullScreenBrowser()
{
    if (browser.fullScreenController)
        browser.fullScreenController->setMode(MBFullScreenBrowser, false);
}

void Sources::gradConditions(std::vector<MediaFileFindConditionBlock>& blocks)
{
    if (browser.searchController)
        browser.searchController->gradConditions(blocks);
}

bool Sources::testAgainstConditionList(MediaBrowserFile* item, std::vector<MediaFileFindConditionBlock>& blocks,
    Dictionary* scratch)
{
    // Works on the item alone and needs no panel; item must not be null.
    return item->testAgainstConditionList(blocks, scratch);
}

void Sources::displayListChanged()
{
    if (browser.fullScreenController)
        browser.fullScreenController->notifyPreviewDisplayChanged();
    if (browser.catalogController && browser.catalogController->listView)
        browser.catalogController->listView->refresh(false);
}

void Sources::gridSelectionChanged()
{
    if (browser.applyMetadataController)
        browser.applyMetadataController->updateFieldSelectionChanged();
    if (browser.infoController) {
        // The mode is set before buildFields so that the rebuild runs with the file summary
        // already chosen.
        browser.infoController->summaryMode = MBInfoController::SummaryFiles;
        browser.infoController->buildFields();
    }
    if (browser.keywordsController)
        browser.keywordsController->clipSelectionChanged();
}

void Sources::displayFile(MediaBrowserFile* item)
{
    if (browser.playerController)
        browser.playerController->displayFile(item, browser.autoPlay);
}

void Sources::togglePlayback()
{
    MediaPlayerView* view = browser.playerController ? browser.playerController->playerView : nullptr;
    // Any rate other than 0.0 counts as playing. A view running at 2.0 goes to 0.0, and the next
    // call starts it at 1.0, since the earlier rate is not remembered.
    if (view)
        view->setTimeRate(view->timeRate() == 0.0 ? 1.0 : 0.0);
}

void Sources::openOrRevealSelection(bool open)
{
    if (browser.previewController)
        browser.previewController->openOrRevealSelection(open);
}

void Sources::applyStarsToSelection(int value)
{
    if (browser.previewController)
        browser.previewController->applyStarsToSelection(browser.previewController->listView(), value);
}

void Sources::previewDisplayRefreshed()
{
    if (browser.fullScreenController)
        browser.fullScreenController->notifyPreviewDisplayRefreshed();
}

void Sources::markSmartGroupsForUpdate(MediaBrowserGroup* group)
{
    if (!group)
        return;
    // The walk is given the group's subgroups, not the group itself. The flag is only an argument
    // for the call; its value is not read afterwards.
    bool hit = false;
    browser.setSmartFolderUpdate(group->subgroups, hit, {}, false);
}

void Sources::setFolderLevel(MediaBrowserGroup* group)
{
    if (browser.foldersController && group)
        browser.foldersController->setNewLevel(group, false, true);
}

void Sources::setFolderSelection(const std::set<int>& rows)
{
    if (browser.foldersController && browser.foldersController->listView)
        browser.foldersController->listView->setMultiSelection(rows);
}

void Sources::refreshFolders()
{
    if (!browser.foldersController)
        return;
    // The two views have different types, so both are cast to View* to share one braced list.
    // Either may be null, hence the test inside the loop.
    for (View* view : { static_cast<View*>(browser.foldersController->listView),
             static_cast<View*>(browser.foldersController->treeView) }) {
        if (view)
            view->refresh(false);
    }
}

// The folders panel makes the group under its level, the catalogue's root included.
void Sources::newGroupWithItems(const std::vector<Object*>& items)
{
    if (!browser.foldersController)
        return;
    // currentLevel returns a retained group, which keeps the level alive through dropObjects; the
    // release below balances it. Leaving this function early in between would leak that reference.
    MediaBrowserGroup* level = currentLevel();
    browser.foldersController->dropObjects(level, -1, items, 0, false, true, false, false, false, nullptr, true, 12,
        nullptr, nullptr);
    if (level)
        level->release();
}

void Sources::findSimilarFiles(int mediaType, const String& codec, int64_t fileSize, int width, int height,
    double duration)
{
    // The integer becomes a MediaType by a plain cast with no range check, so the caller must pass
    // a value of that enumeration.
    if (browser.searchController)
        browser.searchController->findSimilarFiles(MediaType(mediaType), codec, fileSize, width, height, duration);
}

void Sources::setClipWebExportOptions(MediaBrowserLibrary* catalogue, MediaBrowserFile* item)
{
    // The hook table is static, so it is shared by all browsers; this browser is passed along to
    // tell the hook which one is asking.
    if (MediaBrowser::galleryCommands.clipOptions)
        MediaBrowser::galleryCommands.clipOptions(browser, catalogue, item);
}

void Sources::createSlideShow(const std::vector<MediaBrowserFile*>& items)
{
    // The call gets a local copy, so whatever it does to the vector cannot reach the caller's
    // list.
    std::vector<MediaBrowserFile*> shown = items;
    browser.createSlideShow(shown);
}

void Sources::focusGrid()
{
    RootView* root = browser.rootView();
    // Focus stays where it is unless the root view, the preview controller and its list view all
    // exist.
    if (root && browser.previewController && browser.previewController->listView())
        root->setFirstResponder(browser.previewController->listView());
}

} // namespace orvel
