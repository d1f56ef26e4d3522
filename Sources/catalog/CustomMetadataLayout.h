#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// A named list of metadata field ids that the metadata and search panes show together. The
// ids may be of any group; user field ids mean something only in the layout's catalogue.
struct CustomMetadataLayout {
    CustomMetadataLayout() = default;
    CustomMetadataLayout(String layoutName, std::vector<int> fieldIDs)
        : name(layoutName)
        , metadata(std::move(fieldIDs))
    {
    }
    CustomMetadataLayout(const CustomMetadataLayout&) = default;
    CustomMetadataLayout& operator=(const CustomMetadataLayout&) = default;

    // NAME
    String name;
    // METADATA, in display order.
    std::vector<int> metadata;

    bool operator==(const CustomMetadataLayout&) const = default;
};

} // namespace orvel
