#pragma once

#include "metadata/PreviewMetadata.h"
#include "metadata/XMPEntryType.h"

#include <span>

namespace orvel {

// One XMP property that reading a packet turns into an entry.
struct XMPReadRow {
    const char* namespaceURI;
    // Empty for a top-level property; else the struct that holds the field.
    const char* structName;
    const char* propertyName;
    XMPEntryType entryType;
    PreviewMetadataType kind;
    int fieldId;
    // The IPTC-IIM field id reported as a second entry with the same value; 0 for none.
    int iptcTwinId;
};

// The properties in the order in which their entries are appended.
std::span<const XMPReadRow> xmpReadTable();

// The IPTC-IIM twin of a metadata field id, or 0.
int iptcTwinOfField(int fieldId);
// The field of the XMP property that holds the same datum as an IPTC-IIM field, or 0.
int xmpTwinOfIPTCField(int iptcFieldId);

} // namespace orvel
