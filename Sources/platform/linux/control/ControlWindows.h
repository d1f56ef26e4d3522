#pragma once

#include "core/Rectangle.h"

#include <nlohmann/json.hpp>

namespace orvel {

class Window;

// The framework's windows seen from the control channel: the "windows" query, and which
// window a request means.
class ControlWindows {
public:
    static void addCommands();

    // The window of a request's "window" (its index among the windows, in creation order);
    // without one the front window, else the last visible one. Throws ControlError. Main
    // thread, where alone windows are deleted.
    static Window& windowOf(const nlohmann::json& request);
    // How many windows have a native window, shown or not.
    static int nativeWindowCount();
    // {"x","y","width","height"}
    static nlohmann::json rectangle(const Rectangle&);
};

} // namespace orvel
