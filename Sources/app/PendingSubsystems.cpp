#include "app/PendingSubsystems.h"

#include "app/Preferences.h"
#include "browser/WorkspaceSuperView.h"
#include "platform/linux/Language.h"
#include "platform/linux/SystemInfo.h"

#include <mutex>
#include <vector>

namespace orvel {

void MBFullScreenController::enterMirrorMode()
{
    std::lock_guard<Lock> hold(m_lock);
    m_mirrorScreen = -1;
    int screen = Preferences::integerValue("MBPREFS_SCREEN_MIRROR", 0);
    if (screen == 0)
        return;
    std::vector<ScreenInfo> screens;
    FindScreens(screens);
    // A screen that was unplugged since it was chosen cannot be mirrored to.
    if (screens.size() >= 2 && screen > 0 && size_t(screen) < screens.size())
        m_mirrorScreen = screen;
}

void MBFullScreenController::mirrorMainPlayer() { }

int MBFullScreenController::mirrorScreen() const
{
    std::lock_guard<Lock> hold(m_lock);
    return m_mirrorScreen;
}

std::atomic<bool> MediaBrowser::isOffline { false };

MediaBrowser::MediaBrowser(WorkspaceSuperView* workspace)
    : workspace(workspace)
    , fullScreenController(new MBFullScreenController)
    , autoPlay(Preferences::integerValue("MBAutoPlayClips", 0) != 0)
{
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

void MediaBrowser::writePreferences() { Preferences::setIntegerValue("MBAutoPlayClips", autoPlay ? 1 : 0); }

MediaBrowser::~MediaBrowser() { delete fullScreenController; }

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
