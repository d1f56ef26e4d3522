/*
 * Implements the media browser's shared state: it fills the workspace zones with blank views and
 * routes menu commands, file notices and slide shows to the parts that handle them. The
 * full-screen controller lives from the constructor to the destructor, so methods use it without a
 * test, whereas the export controller and the slide show settings are made on first use. The
 * window and the player may be absent and are tested before they are used.
 */
#include "app/PendingSubsystems.h"

#include "app/BrowserGallerySources.h"
#include "app/Preferences.h"
#include "browser/MBPlayerController.h"
#include "browser/MBSlideShowSettings.h"
#include "browser/MediaPlayerView.h"
#include "browser/WorkspaceSuperView.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/Window.h"
#include "ui/RootView.h"
#include "webexport/MBHTMLModelExportController.h"

#include <mutex>
#include <vector>

namespace orvel {

std::atomic<bool> MediaBrowser::isOffline { false };

MediaBrowser::MediaBrowser(WorkspaceSuperView* workspace)
    : workspace(workspace)
    , autoPlay(Preferences::integerValue("MBAutoPlayClips", 0) != 0)
{
    // Made once every other member has its value: mirroring may start at once.
    fullScreenController = new MBFullScreenController(this);
    // Without a workspace there are no zones to fill, but the full-screen controller above is made
    // either way.
    if (!workspace)
        return;
    // The zones every layout names, in the order the panels take them; until the panels
    // exist they stay blank.
    const std::pair<int, int> zones[] = { { 5, 132 }, { 4, 67 }, { 0, 147 }, { 3, 0 }, { 2, 69 }, { 1, 138 },
        { 6, 83 }, { 7, 531 } };
    for (const auto& [zone, titleSlot] : zones) {
        auto* view = new View;
        view->setFrameFlags(24);
        workspace->subscribeView(zone, tableText(titleSlot), view);
    }
}

void MediaBrowser::writePreferences()
{
    Preferences::setIntegerValue("MBAutoPlayClips", autoPlay ? 1 : 0);
    fullScreenController->writePreferences();
}

// The gallery sources come first because the controller is given them; later calls return the same
// controller.
MBHTMLModelExportController* MediaBrowser::exportController()
{
    if (!htmlExportController) {
        gallerySources = new BrowserGallerySources(this);
        htmlExportController = new MBHTMLModelExportController(gallerySources);
    }
    return htmlExportController;
}

void MediaBrowser::handleMenuMessage(int id)
{
    // An export command ends here even without a window, so it does not go on to the full-screen
    // controller.
    if (MBHTMLModelExportController::answersMenuCommand(id)) {
        if (RootView* root = window ? window->rootView() : nullptr)
            exportController()->handleMenuMessage(id, root);
        return;
    }
    fullScreenController->handleMenuMessage(id);
}

void MediaBrowser::updateMenuItem(MenuItem* item)
{
    if (item && MBHTMLModelExportController::answersMenuCommand(item->menuID)) {
        exportController()->updateMenuItem(item);
        return;
    }
    fullScreenController->updateMenuItem(item);
}

MediaBrowser::~MediaBrowser()
{
    // The export controller goes before the gallery sources it was made with.
    delete htmlExportController;
    delete gallerySources;
    delete fullScreenController;
}

void MediaBrowser::createSlideShow(std::vector<MediaBrowserFile*>& files)
{
    RootView* root = window ? window->rootView() : nullptr;
    if (!slideShowSettings) {
        // The settings view needs a root view only to be made; one that already exists is reused
        // and just gets the new files.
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
    // The player is stopped first so that it does not play on behind the slide show.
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

} // namespace orvel
