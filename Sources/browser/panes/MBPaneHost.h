#pragma once

#include "catalog/MediaFileFindConditionBlock.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class List;
class MBPreviewController;
class MediaBrowserGroup;
class MediaBrowserLibrary;
class View;

// What the metadata and search panes ask of the browser window that holds them. The media
// browser answers; the defaults do nothing, so a pane also works alone.
class MBPaneHost {
public:
    virtual ~MBPaneHost() = default;

    // The preview grid whose selection the panes read; null without one.
    virtual MBPreviewController* previewController() { return nullptr; }
    // The panes' settings, each key behind the browser's preference prefix; the application's
    // preference store keeps them.
    virtual int integerPreference(const String&, int defaultValue) { return defaultValue; }
    virtual void setIntegerPreference(const String&, int) { }
    // The catalogue's smart groups are to be rebuilt soon.
    virtual void smartFoldersNeedUpdate(bool) { }
    // The fields or layouts of the current catalogue changed: the search pane, the layout page
    // and the gallery model editor's field picker rebuild their lists.
    virtual void metadataFieldsChanged() { }
    // The current catalogue's custom layouts changed: both panes rebuild their metadata menus
    // (with `resetChoice` back on "User Metadata"), and with `fields` the metadata pane rebuilds
    // its rows, which also reaches the layout page's lists.
    virtual void customLayoutsChanged(bool /* resetChoice */, bool /* fields */) { }

    // Folders panel. The one selected group, retained for the caller; null unless exactly one
    // row is selected.
    virtual MediaBrowserGroup* findUniqueSelectedGroup() { return nullptr; }
    // Whether any row of its list is selected.
    virtual bool hasFolderSelection() { return false; }
    // A new smart group with that name and a copy of the blocks under the list's level, as an
    // undoable step.
    virtual void newSmartFolder(const String&, const std::vector<MediaFileFindConditionBlock>&) { }
    // The catalogue's root group becomes the list's level, with no row selected.
    virtual void showCatalogueTopLevel() { }
    virtual void redrawFolders() { }
    // Marks the tab of the Find zone while a search is active.
    virtual void setSearchTabMarked(bool) { }
};

} // namespace orvel
