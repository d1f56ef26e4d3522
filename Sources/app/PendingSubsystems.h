#pragma once

#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"
#include "media/MediaService.h"

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

class View;

// The format services, registered with the media server in the service's order.
class FlashService : public MediaService {
public:
    FlashService() : MediaService("FlashService") { }
};

// The editor of the custom metadata palettes, shown in a tab of the preferences window. Empty
// until the metadata panes exist.
class MBMetadataLayoutEditorController {
public:
    MBMetadataLayoutEditorController(MediaBrowser* browser, View* pane);
    virtual ~MBMetadataLayoutEditorController();
    // Rebuilds the editor's lists after the set of metadata fields changed.
    virtual void refreshMetadataFields();

private:
    MediaBrowser* m_browser;
    View* m_pane;
};

} // namespace orvel
