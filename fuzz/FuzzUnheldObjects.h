#pragma once

#include "core/ObjectPool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Deletes what an input's objects left unheld before the input ends: libFuzzer counts each
// input's allocations and frees, and an input that seems to keep memory costs a leak check.
//
// An object retained once too often stays in the pool, which still points at it, so the leak
// check never sees it. libFuzzer runs an input that kept memory once more at once: when the pool
// holds more objects after both runs of the same input, the input leaves objects nobody releases
// (an object made once and kept, as a shared one, grows the pool in the first run only).
inline void deleteUnheldObjects(const uint8_t* bytes, size_t size)
{
    static size_t pooledBefore = 0;
    static bool lastGrew = false;
    static std::string lastInput;
    orvel::ObjectPool::shared().deleteUnheldNow();
    size_t pooled = orvel::ObjectPool::shared().pooledCount();
    bool grew = pooled > pooledBefore;
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    if (grew && lastGrew && input == lastInput) {
        std::fprintf(stderr, "==fuzz== the input left %zu more objects held, again when run again: a reader keeps what it "
            "must release\n", pooled - pooledBefore);
        std::abort();
    }
    lastGrew = grew;
    if (grew)
        lastInput.assign(input);
    pooledBefore = pooled;
}
