#pragma once

#include "core/String.h"

namespace orvel {

// Where a metadata entry read from a file comes from, and so what its id means.
enum PreviewMetadataType : int {
    PreviewMetadata_EXIF = 0,         // EXIF or TIFF tag; id = the tag number
    PreviewMetadata_IPTC = 1,         // IPTC-IIM dataset; id = record x 256 + dataset
    PreviewMetadata_IPTCCore = 2,     // the XMP properties below: id = the metadata field id
    PreviewMetadata_DICOM = 3,
    PreviewMetadata_DublinCore = 4,
    // 5 is not assigned: nobody produces it and the catalogue skips it.
    PreviewMetadata_Photoshop = 6,
    PreviewMetadata_XMPRights = 7,    // "xmpRights:" properties and "xmp:Rating"
    PreviewMetadata_GPS = 8,          // id = the GPS tag number
};

// One metadata entry read from a file while it is loaded, copied by value from the service
// that read it to the catalogue that stores it.
struct PreviewMetadata {
    int type;
    int id;
    // The tag, key or property name as the source spells it.
    String name;
    String value;
};

} // namespace orvel
