#pragma once

namespace orvel {

// What the full-screen window shows; modes 1 to 3 are its tabs 0 to 2.
enum MBFullScreenMode : int {
    MBFullScreenNone = 0,
    MBFullScreenBrowser = 1,
    MBFullScreenPlayer = 2,
    MBFullScreenSlideshow = 3,
};

} // namespace orvel
