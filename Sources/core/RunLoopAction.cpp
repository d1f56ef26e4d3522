/*
 * Gives actions their defaults: a call that asks to be detached, and withdrawal on destruction.
 */
#include "core/RunLoopAction.h"

#include "core/RunLoop.h"

namespace orvel {

RunLoopAction::~RunLoopAction()
{
    withdrawFromAllRunLoops();
}

bool RunLoopAction::action(double)
{
    return false;
}

void RunLoopAction::withdrawFromAllRunLoops()
{
    RunLoop::withdrawFromAllLoops(this);
}

} // namespace orvel
