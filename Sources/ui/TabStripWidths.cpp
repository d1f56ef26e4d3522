/*
 * Works out tab widths from the room and the captions alone, without touching a view or keeping
 * any state.
 */
#include "ui/TabStripWidths.h"

#include <algorithm>
#include <numeric>

namespace orvel {

namespace {

// Each tab after the first hides one overlap: three tabs of 100 overlapping by 20 take 260.
int stripLength(const std::vector<int>& widths, int overlap)
{
    int sum = std::accumulate(widths.begin(), widths.end(), 0);
    return widths.empty() ? 0 : sum - overlap * int(widths.size() - 1);
}

} // namespace

std::vector<int> TabStripWidths::layout(int room, int overlap, int minWidth, int maxWidth, const std::vector<int>& needs)
{
    if (needs.empty())
        return {};
    int count = int(needs.size());
    // The inverse of stripLength: a room of 260 gives (260 - 20) / 3 + 20 = 100 for three tabs.
    int equal = (room - overlap) / count + overlap;
    equal = equal > maxWidth ? maxWidth : std::max(equal, minWidth);
    std::vector<int> widths(needs.size(), equal);
    if (std::all_of(needs.begin(), needs.end(), [&](int need) { return need <= equal; }))
        return widths;

    std::vector<int> fitted(needs.size());
    std::transform(needs.begin(), needs.end(), fitted.begin(), [&](int need) { return std::max(need, minWidth); });
    int spare = room - stripLength(fitted, overlap);
    // Captions that cannot all be whole keep the even look.
    if (spare < 0)
        return widths;
    // The first tabs take the odd pixels. Needs of 150, 60 and 60 in a room of 262 leave 32 to
    // spare and become 161, 71 and 70.
    for (int i = 0; i < count; ++i)
        fitted[size_t(i)] += spare / count + (i < spare % count ? 1 : 0);
    return fitted;
}

int TabStripWidths::roomForCaptions(int overlap, int minWidth, const std::vector<int>& needs)
{
    std::vector<int> fitted(needs.size());
    std::transform(needs.begin(), needs.end(), fitted.begin(), [&](int need) { return std::max(need, minWidth); });
    return stripLength(fitted, overlap);
}

} // namespace orvel
