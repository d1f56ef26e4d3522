#pragma once

#include <span>

namespace orvel {

// A field the program names itself, with the slot of the UI text table that names it.
struct DefaultMetadataField {
    int id;
    int textSlot;
};

// The file-information fields: named, but given no place in the display order.
std::span<const DefaultMetadataField> defaultFileInfoFields();

// The IPTC, DICOM, Dublin Core and Photoshop fields in the order they enter the display order.
std::span<const DefaultMetadataField> defaultOrderedFields();

} // namespace orvel
