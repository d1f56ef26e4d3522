#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/MediaService.h"

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

class MBPreferencesController;
class View;
class WorkspaceSuperView;

// The format services, registered with the media server in the service's order.
class IWorksService : public MediaService {
public:
    IWorksService() : MediaService("IWorksService") { }
};
class FlashService : public MediaService {
public:
    FlashService() : MediaService("FlashService") { }
};
class InDesignService : public MediaService {
public:
    InDesignService() : MediaService("InDesignService") { }
};

// Mirroring of the main player on a second screen. Only the choice of the screen exists yet:
// there is no mirror window to show the player in.
class MBFullScreenController {
public:
    // Leaves mirror mode when it is on; then enters it on the screen that the preference
    // "MBPREFS_SCREEN_MIRROR" names, when that is not 0 and such a screen is attached.
    void enterMirrorMode();
    // Hands the main player to the mirror view while mirror mode is on.
    void mirrorMainPlayer();
    // The index of the mirror screen, -1 while mirror mode is off.
    int mirrorScreen() const;

private:
    mutable Lock m_lock;
    int m_mirrorScreen { -1 };
};

// The controller of the working area and its panels: what the preferences window needs of it.
class MediaBrowser {
public:
    explicit MediaBrowser(WorkspaceSuperView* workspace = nullptr);
    ~MediaBrowser();
    MediaBrowser(const MediaBrowser&) = delete;
    MediaBrowser& operator=(const MediaBrowser&) = delete;

    WorkspaceSuperView* workspace;
    // Set and cleared by the preferences controller itself; null while there is none.
    MBPreferencesController* preferencesController { nullptr };
    // Owned.
    MBFullScreenController* fullScreenController;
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
