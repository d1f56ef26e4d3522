#pragma once

#include "core/String.h"

namespace orvel {

class List;
class MBPreviewController;
class MediaBrowserLibrary;
class View;

// What the metadata and search panes ask of the browser window that holds them. The media
// browser answers; the defaults do nothing, so a pane also works alone.
class MBPaneHost {
public:
    virtual ~MBPaneHost() = default;

    // The preview grid whose selection the panes read; null without one.
    virtual MBPreviewController* previewController() { return nullptr; }
    // Put in front of every preference key of the panes.
    virtual String preferencePrefix() { return String(); }
    // The catalogue's smart groups are to be rebuilt soon.
    virtual void smartFoldersNeedUpdate(bool) { }
    // The fields or layouts of the current catalogue changed: the search pane, the layout page
    // and the gallery model editor's field picker rebuild their lists.
    virtual void metadataFieldsChanged() { }
};

} // namespace orvel
