/*
 * Unregisters each kind of periodical in its base destructor, which runs after the derived part
 * has already been destroyed.
 */
#include "platform/linux/ApplicationPeriodical.h"

#include "platform/linux/ApplicationService.h"

namespace orvel {

ApplicationMainThreadPeriodical::~ApplicationMainThreadPeriodical()
{
    ApplicationService::unregisterMainThreadPeriodical(this, true);
}

ApplicationRenderThreadPeriodical::~ApplicationRenderThreadPeriodical()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
}

} // namespace orvel
