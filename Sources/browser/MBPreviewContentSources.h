#pragma once

#include "catalog/MediaFileFindConditionBlock.h"
#include "core/String.h"

#include <cstdint>
#include <set>
#include <vector>

namespace orvel {

class Dictionary;
class MBKeywordsController;
class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibrary;
class Object;
class RootView;

// What the preview grid reads of its neighbours when it rebuilds its list: the folders
// panel's level and selection, the search pane's conditions, and the browser's status line.
// The media-browser controller answers for them.
class MBPreviewContentSources {
public:
    virtual ~MBPreviewContentSources() = default;

    // Folders panel. The rows selected in its list view.
    virtual void folderSelection(std::set<int>& rows) = 0;
    virtual void lockFolders() { }
    virtual void unlockFolders() { }
    // Retained for the caller, or null: the group whose subgroups the list shows, and the
    // selected level whose manual order applies.
    virtual MediaBrowserGroup* currentLevel() = 0;
    virtual MediaBrowserGroup* currentSelectedLevel() = 0;
    // Row i of the folders list is group i.
    virtual std::vector<MediaBrowserGroup*> groups() = 0;

    // Search pane.
    virtual void gradConditions(std::vector<MediaFileFindConditionBlock>&) { }
    virtual bool testAgainstConditionList(
        MediaBrowserFile*, std::vector<MediaFileFindConditionBlock>&, Dictionary* /* scratch */)
    {
        return true;
    }
    // Whether testAgainstConditionList is the catalogue's own test of an item: the grid then tests
    // the items of a rebuild with the list made ready once.
    virtual bool testsCatalogueConditions() { return false; }

    // Browser: what goes in front of every key of the grid's settings.
    virtual String preferencePrefix() { return String(); }
    // The full-screen controller switches to its browser mode.
    virtual void showFullScreenBrowser() { }
    // Browser: the lasting part of the grid's status caption.
    virtual void displayTitleMessage(const String&, int) { }
    // The list was rebuilt: the zoom, the full-screen browser and the catalogues panel follow.
    virtual void displayListChanged() { }

    // The grid's selection changed: the metadata pane, the info pane and the keywords panel
    // read it again.
    virtual void gridSelectionChanged() { }
    // The player pane shows the item, with the browser's autoplay setting.
    virtual void displayFile(MediaBrowserFile*) { }
    // Play or pause the player pane's player; nothing without one.
    virtual void togglePlayback() { }
    // The commands on the selection: open (true) or reveal the selected items, and rate them.
    virtual void openOrRevealSelection(bool) { }
    virtual void applyStarsToSelection(int) { }
    // The grid was redrawn: the full-screen browser follows.
    virtual void previewDisplayRefreshed() { }
    // Makes the grid the keyboard focus of its window.
    virtual void focusGrid() { }

    // What the grid's commands, drags and clipboard reach.
    // Browser: in full screen every command of the grid is disabled.
    virtual bool isFullscreen() { return false; }
    // The working area's root view, which every dialog of the grid goes into; null while the
    // browser has none.
    virtual RootView* dialogRoot() { return nullptr; }
    // Browser: marks the subgroups of the group, with their subtrees, for a smart-group rebuild.
    virtual void markSmartGroupsForUpdate(MediaBrowserGroup*) { }
    // Browser: a rebuild of the smart groups; `recalibrate` forces the grid's too.
    virtual void smartFoldersNeedUpdate(bool /* recalibrate */) { }
    // Folders panel: the level it shows, its rows' selection, a redraw of its views, and a new
    // group under its level holding the items (their own undo step and name editing).
    virtual void setFolderLevel(MediaBrowserGroup*) { }
    virtual void setFolderSelection(const std::set<int>&) { }
    virtual void refreshFolders() { }
    virtual void newGroupWithItems(const std::vector<Object*>&) { }
    // Search pane: shows the catalogue's root group filtered on equal values.
    virtual void findSimilarFiles(int /* mediaType */, const String& /* codec */, int64_t /* fileSize */,
        int /* width */, int /* height */, double /* duration */)
    {
    }
    // Browser: the slideshow dialog for these items, in this order.
    virtual void createSlideShow(const std::vector<MediaBrowserFile*>&) { }
    // Web export: the options dialog of one item.
    virtual void setClipWebExportOptions(MediaBrowserLibrary*, MediaBrowserFile*) { }
    // The keywords panel, which takes keyword entries dropped or pasted on the grid; null
    // without one.
    virtual MBKeywordsController* keywordsPanel() { return nullptr; }
    // Metadata pane: the selected files' fields changed, or must all be read again.
    virtual void metadataFieldsChanged() { }
    virtual void metadataFieldsRefresh() { }
};

} // namespace orvel
