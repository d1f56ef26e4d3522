#pragma once

#include "render/SimpleRenderTransform.h"

#include <vector>

namespace orvel {

// What starts a slideshow: the media in show order with their display transforms, and the
// settings of the slideshow dialog.
struct MBSlideShowParameter {
    enum Transition : int {
        Cut = 0,
        Crossfade = 1,
        CrossfadeScale = 2,
    };

    // The dialog's defaults, and the longest time a media or a crossfade may take.
    static constexpr double defaultSpeed = 3.0;
    static constexpr double defaultTransitionTime = 0.5;
    static constexpr double longestTime = 3600.0;

    // A time typed in the dialog as the engine may use it: not finite gives the default,
    // below 0 gives 0, and nothing lasts longer than an hour.
    static double boundedTime(double seconds, double fallback);

    std::vector<int> urlIDs;
    // Entry i belongs to urlIDs[i].
    std::vector<SimpleRenderTransform> transforms;
    int transition { Cut };
    double speed { defaultSpeed };
    double transitionTime { defaultTransitionTime };
    bool useClipDuration { true };
    bool randomOrder { false };
    bool loop { true };
    bool fitToScreen { true };
};

} // namespace orvel
