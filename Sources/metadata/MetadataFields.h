#pragma once

#include "core/FlatMap.h"
#include "core/String.h"

#include <map>
#include <optional>

namespace orvel {

// A metadata record's values: field id -> interned value key, in field order. A record holds
// a few dozen at most: one sorted vector rather than a tree node for each.
using MetadataFields = FlatMap<int, long long>;
// Field id -> the text the user gave it; none removes the field.
using MetadataFieldEdits = std::map<int, std::optional<String>>;

} // namespace orvel
