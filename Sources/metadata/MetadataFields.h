#pragma once

#include "core/FlatMap.h"

namespace orvel {

// A metadata record's values: field id -> interned value key, in field order. A record holds
// a few dozen at most: one sorted vector rather than a tree node for each.
using MetadataFields = FlatMap<int, long long>;

} // namespace orvel
