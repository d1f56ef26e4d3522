#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/MediaService.h"

#include <atomic>
#include <functional>

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

class List;
class MBPlayerController;
class Window;
struct MenuItem;
class MBPreferencesController;
class MediaPlayerView;
class View;
class WorkspaceSuperView;

// The format services, registered with the media server in the service's order.
class FlashService : public MediaService {
public:
    FlashService() : MediaService("FlashService") { }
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
    // Shows the view's media in the full-screen player. No full-screen window exists yet, so
    // the player stays where it is.
    void enterFullScreenPlayer(MediaPlayerView*) { }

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

    // Hands the paths (Strings) to the folders panel's import; none exists yet.
    void dropFileList(List&) { }
    // Writes the browser's own preferences ("MBAutoPlayClips").
    void writePreferences();
    // The browser's commands; no panel answers them yet, so their items stay disabled.
    void handleMenuMessage(int) { }
    void updateMenuItem(MenuItem*) { }

    WorkspaceSuperView* workspace;
    // The main window; not owned.
    Window* window { nullptr };
    // Whether a file shown in the player starts playing; kept in "MBAutoPlayClips".
    bool autoPlay { false };
    // Set and cleared by the preferences controller itself; null while there is none.
    MBPreferencesController* preferencesController { nullptr };
    // Owned.
    MBFullScreenController* fullScreenController;
    // The view of the Player zone, in which the player pane puts its player; null without one.
    View* playerZone { nullptr };
    // Not owned yet: whoever made the pane deletes it.
    MBPlayerController* playerController { nullptr };

    // Rebuilds the preview grid from the current catalogue; any thread. The grid lives in a
    // higher layer, which installs `previewCalibrator`; until then this does nothing.
    void calibratePreview();
    std::function<void()> previewCalibrator;

    // True while the user works offline: players then never ask for a missing volume.
    static std::atomic<bool> isOffline;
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
