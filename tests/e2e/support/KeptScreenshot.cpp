/*
 * Captures the root window of the shared virtual display with the import tool; an empty E2E_SHOTS
 * counts as unset, and the folder must exist already.
 */
#include "e2e/support/KeptScreenshot.h"

#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <cstdlib>
#include <filesystem>

namespace e2e {

void keepScreenshot(const std::string& name)
{
    const char* folder = getenv("E2E_SHOTS");
    if (!folder || !*folder)
        return;
    runFixtureTool({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root",
        (std::filesystem::path(folder) / (name + ".png")).string() });
}

} // namespace e2e
