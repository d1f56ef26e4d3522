#pragma once

#include "core/Lock.h"

namespace orvel {

class MediaPlayerView;

// Mirroring of the main player on a second screen and the full-screen modes. Only the choice
// of the mirror screen exists yet: there is no full-screen or mirror window, so the mode stays
// 0 (no full screen).
class MBFullScreenController {
public:
    // Leaves mirror mode when it is on; then enters it on the screen that the preference
    // "MBPREFS_SCREEN_MIRROR" names, when that is not 0 and such a screen is attached.
    void enterMirrorMode();
    // Hands the main player to the mirror view while mirror mode is on.
    void mirrorMainPlayer();
    // The index of the mirror screen, -1 while mirror mode is off.
    int mirrorScreen() const;
    // 0: no full screen; 1 the full-screen browser; 2 the full-screen player.
    int mode() const { return 0; }
    // Shows the view's media in the full-screen player. No full-screen window exists yet, so
    // the player stays where it is.
    void enterFullScreenPlayer(MediaPlayerView*) { }
    void notifyMBFileShouldNotBeUsed(int) { }
    void refreshPlayer() { }
    void writePreferences() { }

private:
    mutable Lock m_lock;
    int m_mirrorScreen { -1 };
};

} // namespace orvel
