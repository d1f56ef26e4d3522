#pragma once

namespace orvel {

// The full-screen browser as its wheel handling sees it.
class MBFullScreenBrowserController {
public:
    virtual ~MBFullScreenBrowserController() = default;

    // One item backward for a negative delta, forward for a positive one.
    virtual void advanceSelection(double delta) = 0;
};

} // namespace orvel
