#include "app/PendingSubsystems.h"

#include "app/Preferences.h"
#include "browser/MBPlayerController.h"
#include "browser/MBSlideShowSettings.h"
#include "browser/MediaPlayerView.h"
#include "platform/linux/Window.h"
#include "ui/RootView.h"

#include <mutex>
#include <vector>

namespace orvel {

std::atomic<bool> MediaBrowser::isOffline { false };

MediaBrowser::MediaBrowser(WorkspaceSuperView* workspace)
    : workspace(workspace)
{
    // Made once every other member has its value: mirroring may start at once.
    fullScreenController = new MBFullScreenController(this);
}

MediaBrowser::~MediaBrowser() { delete fullScreenController; }

void MediaBrowser::createSlideShow(std::vector<MediaBrowserFile*>& files)
{
    RootView* root = mainWindow ? mainWindow->rootView() : nullptr;
    if (!slideShowSettings) {
        if (!root)
            return;
        slideShowSettings = new MBSlideShowSettings(root, this);
    }
    slideShowSettings->setFiles(files);
    if (!slideShowSettings->isVisible())
        slideShowSettings->setVisible(true);
    slideShowSettings->moveToFront();
    if (root)
        root->setFirstResponder(slideShowSettings);
}

void MediaBrowser::startSlideShow(MBSlideShowParameter& parameter)
{
    if (playerController && playerController->playerView)
        playerController->playerView->stop();
    fullScreenController->startSlideShow(parameter);
}

void MediaBrowser::exitFullScreen() { fullScreenController->setMode(MBFullScreenNone, false); }

bool MediaBrowser::isFullscreen() { return fullScreenController->mode() != MBFullScreenNone; }

void MediaBrowser::notifyMBFileShouldNotBeUsed(int urlID)
{
    if (playerController)
        playerController->notifyMBFileShouldNotBeUsed(urlID);
    fullScreenController->notifyMBFileShouldNotBeUsed(urlID);
}

void MediaBrowser::calibratePreview()
{
    if (previewCalibrator)
        previewCalibrator();
}

MBMetadataLayoutEditorController::MBMetadataLayoutEditorController(MediaBrowser* browser, View* pane)
    : m_browser(browser)
    , m_pane(pane)
{
}

MBMetadataLayoutEditorController::~MBMetadataLayoutEditorController() = default;

void MBMetadataLayoutEditorController::refreshMetadataFields() { }

} // namespace orvel
