#pragma once

namespace orvel {

// The steps of a writer waiting for an RWLock's gate where another writer can come between, so
// that a test can put one there: before it tries for a gate it saw free, and before it sleeps
// until the gate is given back. The hook runs on the waiting thread; there is none by default.
enum class RWLockGateStep { beforeTry, beforeSleep };
using RWLockGateStepHook = void (*)(RWLockGateStep);

void setRWLockGateStepHookForTesting(RWLockGateStepHook);

} // namespace orvel
