#include "catalog/PreviousRunEnd.h"

#include "media/AppIntrospect.h"

#include <atomic>

namespace orvel {

namespace {

enum : int { unknown, proper, improper };

std::atomic<int> latched { unknown };

} // namespace

void PreviousRunEnd::latch() { latched = AppIntrospect::wasClosedProperly() ? proper : improper; }

void PreviousRunEnd::forget() { latched = unknown; }

bool PreviousRunEnd::wasProper()
{
    int state = latched.load();
    return state == unknown ? AppIntrospect::wasClosedProperly() : state == proper;
}

} // namespace orvel
