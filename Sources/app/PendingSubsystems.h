#pragma once

#include "browser/MBFullScreenController.h"
#include "core/Lock.h"
#include "core/String.h"

#include <atomic>
#include <functional>
#include <vector>

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

class List;
class MBPlayerController;
class BrowserGallerySources;
class MBHTMLModelExportController;
class MBPreviewController;
class MBSlideShowSettings;
class MediaBrowserFile;
class Window;
struct MBSlideShowParameter;
struct MenuItem;
class MBPreferencesController;
class MediaPlayerView;
class View;
class WorkspaceSuperView;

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
    // The browser's commands: so far the full-screen modes; the items of the commands no
    // panel answers yet stay disabled.
    void handleMenuMessage(int id);
    void updateMenuItem(MenuItem* item);

    WorkspaceSuperView* workspace;
    // The main window, hidden while full screen; not owned, null without one.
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
    // Not owned: whoever made the grid deletes it.
    MBPreviewController* previewController { nullptr };
    // The "Export HTML" dialog and what it exports from, made on first use; owned.
    MBHTMLModelExportController* htmlExportController { nullptr };
    BrowserGallerySources* gallerySources { nullptr };
    MBHTMLModelExportController* exportController();
    // In front of every preference key of this browser.
    String preferencePrefix;
    // The slideshow dialog, made on first use in the main window; the tree owns it.
    MBSlideShowSettings* slideShowSettings { nullptr };

    // The slideshow dialog for these items, shown in front.
    void createSlideShow(std::vector<MediaBrowserFile*>& files);
    // Stops the player pane, then shows the slideshow full screen.
    void startSlideShow(MBSlideShowParameter& parameter);
    void exitFullScreen();
    bool isFullscreen();
    // A file that may no longer be played: the player pane, then the full-screen views.
    void notifyMBFileShouldNotBeUsed(int urlID);

    // Rebuilds the preview grid from the current catalogue; any thread. The grid lives in a
    // higher layer, which installs `previewCalibrator`; until then this does nothing.
    void calibratePreview();
    std::function<void()> previewCalibrator;

    // True while the user works offline: players then never ask for a missing volume.
    static std::atomic<bool> isOffline;
};

} // namespace orvel
