#pragma once

#include "platform/linux/ApplicationService.h"

#include <vector>

namespace orvel {

// The orders in which the program's subsystems start and stop, the host's own steps among
// them: each start step may rely on every earlier one, and the stop steps undo them so that
// nothing is stopped while a later one still uses it.
class SubsystemOrder {
public:
    SubsystemOrder() = delete;

    static std::vector<ApplicationService::Step> startSteps();
    static std::vector<ApplicationService::Step> launchedSteps();
    static std::vector<ApplicationService::Step> stopSteps();
    // Hands both orders to the application service; before it launches.
    static void install();
};

} // namespace orvel
