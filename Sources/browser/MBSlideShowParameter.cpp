#include "browser/MBSlideShowParameter.h"

#include <algorithm>
#include <cmath>

namespace orvel {

double MBSlideShowParameter::boundedTime(double seconds, double fallback)
{
    // A NaN would keep the show in its transition for ever.
    if (!std::isfinite(seconds))
        return fallback;
    return std::clamp(seconds, 0.0, longestTime);
}

} // namespace orvel
