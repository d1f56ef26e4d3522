#include "browser/MBFullScreenController.h"

#include "app/Preferences.h"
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

} // namespace orvel
