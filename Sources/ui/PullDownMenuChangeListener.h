#pragma once

namespace orvel {

class PullDownMenu;

// Fills a menu just before it opens; called with no lock held, so it may replace the items.
class PullDownMenuChangeListener {
public:
    virtual ~PullDownMenuChangeListener() = default;
    virtual void pullDownMenuWillOpen(PullDownMenu*) = 0;
};

} // namespace orvel
