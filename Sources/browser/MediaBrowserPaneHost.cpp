/*
 * Gives the side panes a way to reach the browser's preferences, folders panel, search pane and
 * workspace without holding those objects themselves. Preference keys are joined to the browser's
 * own prefix on both reading and writing, so browsers with different prefixes keep separate
 * values. Notices of changed fields or layouts are spread to the panes that exist, and absent ones
 * are skipped.
 */
#include "browser/MediaBrowser.h"

#include "core/Preferences.h"
#include "browser/MBFoldersController.h"
#include "browser/WorkspaceSuperView.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBMetadataLayoutEditorController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "ui/ColumnListView.h"
#include "ui/TreeView.h"

namespace orvel {

using Host = MediaBrowser::PaneHost;

namespace {

// A prefix "A." and a key "Width" give "A.Width"; no separator is added.
String prefixed(const String& prefix, const String& key) { return String(prefix, key); }

} // namespace

int Host::integerPreference(const String& key, int defaultValue)
{
    return Preferences::integerValue(prefixed(browser.preferencePrefix, key), defaultValue);
}

void Host::setIntegerPreference(const String& key, int value)
{
    Preferences::setIntegerValue(prefixed(browser.preferencePrefix, key), value);
}

MediaBrowserGroup* Host::findUniqueSelectedGroup()
{
    // Null can mean that there is no panel as well as that the panel found no such group.
    return browser.foldersController ? browser.foldersController->findUniqueSelectedGroup() : nullptr;
}

void Host::metadataFieldsChanged()
{
    if (browser.searchController)
        browser.searchController->buildFields();
    if (browser.metadataLayoutPage)
        browser.metadataLayoutPage->refreshMetadataFields();
    if (MediaBrowser::galleryCommands.fieldsChanged)
        MediaBrowser::galleryCommands.fieldsChanged();
}

void Host::customLayoutsChanged(bool resetChoice, bool fields)
{
    MBApplyMetadataController* metadata = browser.applyMetadataController;
    MBSearchController* search = browser.searchController;
    // Both popups are rebuilt before any rows are touched, so the rows are then laid out for the
    // updated choice.
    if (metadata)
        metadata->rebuildMetadataPopup(resetChoice);
    if (search)
        search->rebuildMetadataPopup(resetChoice);
    // When fields is true but there is no metadata pane, control falls through and the search pane
    // still updates which of its fields are visible.
    if (fields && metadata) {
        // Rebuilds both panes' rows, which places them for the new choice.
        metadata->refreshFieldChange();
        return;
    }
    if (metadata)
        metadata->updateFieldsVisibilty();
    if (search)
        search->updateFieldsVisibilty();
}

bool Host::hasFolderSelection()
{
    MBFoldersController* folders = browser.foldersController;
    return folders && folders->listView && folders->listView->nSelected() > 0;
}

void Host::newSmartFolder(const String& name, const std::vector<MediaFileFindConditionBlock>& blocks)
{
    if (!browser.foldersController)
        return;
    // newFolder takes a pointer to a changeable vector, so it gets a local copy and the caller's
    // list stays as it was. The copy lives only until this function returns.
    std::vector<MediaFileFindConditionBlock> conditions = blocks;
    browser.foldersController->newFolder(nullptr, name, SMARTGROUP, &conditions, nullptr);
}

void Host::showCatalogueTopLevel()
{
    if (!browser.foldersController)
        return;
    // Declared outside the test so that it stays in scope while the folders panel moves to the
    // root group. With no current catalogue the level is left alone.
    GetCurrentLibraryAutoRelease current;
    if (current.library)
        browser.foldersController->setNewLevel(current.library->rootGroup(), true, false);
}

void Host::redrawFolders()
{
    MBFoldersController* folders = browser.foldersController;
    if (!folders)
        return;
    // The two views are tested separately, since either may be missing while the other needs
    // redrawing.
    if (folders->listView)
        folders->listView->refresh(false);
    if (folders->treeView)
        folders->treeView->refresh(false);
}

void Host::setSearchTabMarked(bool marked)
{
    // The workspace finds the tab by its zone view, so both must exist before it can be marked.
    if (browser.workspace && browser.zoneViews[MediaBrowser::FindZone])
        browser.workspace->setTabRelaxedColorSel(browser.zoneViews[MediaBrowser::FindZone], marked);
}

} // namespace orvel
