#pragma once

#include "core/Lock.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <set>
#include <vector>

namespace orvel {

class OffscreenContext;

// Lends offscreen contexts by size and deletes those that nobody has taken back for 10
// seconds after their return; the sweep runs on every render tick.
//
// Nothing borrows from it on Linux: movie frames and previews are decoded into canvases in
// memory, and every window's context shares the one shared context, so no drawing has to
// happen away from a window.
class OffscreenContextPool : public ApplicationRenderThreadPeriodical {
public:
    // At start-up and shutdown.
    static void init();
    static void cleanup();
    static OffscreenContextPool* sharedPool();

    // Registers the pool's sweep with the render tick.
    OffscreenContextPool();
    // Leaves the render tick at once, then deletes every context, lent or not.
    ~OffscreenContextPool() override;

    // Deletes the returned contexts that have expired.
    void renderThreadSpendTime() override;
    // A free context of exactly that (clamped) size, set up again at its next lock, or a new
    // one. The caller has it until it gives it back.
    virtual OffscreenContext* grabOffscreenContext(int width, int height);
    // With now, the context counts as long expired and goes at the next tick.
    virtual void releaseOffscreenContext(OffscreenContext* context, bool now);

    size_t inUseCount();
    size_t freeCount();

private:
    static void deleteContexts(const std::vector<OffscreenContext*>& contexts);

    Lock m_lock;
    std::set<OffscreenContext*> m_inUse;
    std::set<OffscreenContext*> m_free;
};

} // namespace orvel
