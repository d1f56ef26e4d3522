#pragma once

#include <string>

namespace e2e {

// The screen as the user sees it, kept as NAME.png in the folder that E2E_SHOTS names; nothing
// without it.
void keepScreenshot(const std::string& name);

} // namespace e2e
