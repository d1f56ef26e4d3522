#pragma once

#include "core/Date.h"
#include "core/String.h"

#include <cstdint>
#include <vector>

namespace orvel {

// One condition of a search or a smart group. The parsed forms always belong to the current
// Value: whoever sets Value computes them at once, and the test never parses it again.
struct MediaFileFindConditionBlockField {
    int MetadataID { 0 };
    int Condition { 0 };
    String Value;
    Date parsedDate;
    int64_t parsedInteger { 0 };
    double parsedNumber { 0.0 };
};

// A block of conditions, joined to the next block of its list by Extend (true OR, false AND).
struct MediaFileFindConditionBlock {
    std::vector<MediaFileFindConditionBlockField> Conditions;
    bool AnyField { false };
    bool Extend { true };
    // Keyword match mode of the block's keyword conditions.
    int Flags { 0 };
};

} // namespace orvel
