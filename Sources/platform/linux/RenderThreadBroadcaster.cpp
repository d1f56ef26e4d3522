#include "platform/linux/RenderThreadBroadcaster.h"

#include "platform/linux/ApplicationService.h"

namespace orvel {

RenderThreadBroadcaster::~RenderThreadBroadcaster()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
}

void RenderThreadBroadcaster::willBeDeleted()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    Broadcaster::willBeDeleted();
}

void RenderThreadBroadcaster::registerListener(Listener* listener)
{
    Broadcaster::registerListener(listener);
    ApplicationService::registerRenderThreadPeriodical(this);
}

void RenderThreadBroadcaster::broadcast(Message* message)
{
    Broadcaster::broadcast(message);
    ApplicationService::registerRenderThreadPeriodical(this);
}

void RenderThreadBroadcaster::renderThreadSpendTime()
{
    // Removed first: a broadcast made while dispatching queues its add after this removal,
    // so the broadcaster stays for the next tick; with nothing left it drops out.
    ApplicationService::unregisterRenderThreadPeriodical(this, false);
    dispatch();
}

} // namespace orvel
