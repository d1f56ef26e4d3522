#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// A named list of metadata field ids shown together, kept per catalogue.
struct CustomMetadataLayout {
    String name;
    std::vector<int> fieldIDs;

    bool operator==(const CustomMetadataLayout&) const = default;
};

} // namespace orvel
