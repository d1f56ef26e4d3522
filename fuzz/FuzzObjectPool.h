#pragma once

#include "FuzzUnheldObjects.h"

#include "core/Object.h"

// For targets whose readers release objects: the pool's deletion thread runs from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orvel::Object::init();
    return 0;
}
