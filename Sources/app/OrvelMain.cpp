/*
 * Launches a new QFApp through ApplicationService and returns its result.
 */
#include "app/QFApp.h"
#include "platform/linux/ApplicationService.h"

namespace orvel {

int orvel_main() { return ApplicationService::launch(new QFApp); }

} // namespace orvel
