#pragma once

#include "core/Broadcaster.h"
#include "platform/linux/ApplicationPeriodical.h"

namespace orvel {

// A broadcaster whose messages reach the listeners on the render thread, at the next render
// tick after they were broadcast. Its own thread is never started: it rides the render tick
// as a periodical while it has something to deliver.
class RenderThreadBroadcaster : public Broadcaster, public ApplicationRenderThreadPeriodical {
public:
    RenderThreadBroadcaster() = default;
    ~RenderThreadBroadcaster() override;

    void registerListener(Listener*) override;
    void broadcast(Message*) override;
    void renderThreadSpendTime() override;
    // Leaves the render tick while the broadcaster is still whole.
    void willBeDeleted() override;
};

} // namespace orvel
