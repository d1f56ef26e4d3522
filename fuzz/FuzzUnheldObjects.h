#pragma once

#include "core/ObjectPool.h"

// Deletes what an input's objects left unheld before the input ends: libFuzzer counts each
// input's allocations and frees, and an input that seems to keep memory costs a leak check.
inline void deleteUnheldObjects()
{
    orvel::ObjectPool::shared().deleteUnheldNow();
}
