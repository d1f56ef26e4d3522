#pragma once

#include "core/String.h"
#include "metadata/MetadataFieldID.h"

namespace orvel {

// A field as the display order sorts it: by group, then by name, letter case significant.
struct MetadataSorter {
    String name;
    int id { 0 };

    bool operator<(const MetadataSorter& other) const
    {
        int group = metadataGroupOf(id);
        int otherGroup = metadataGroupOf(other.id);
        if (group != otherGroup)
            return group < otherGroup;
        return name.isSmaller(other.name);
    }
};

} // namespace orvel
