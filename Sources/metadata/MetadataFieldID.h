/*
 * Packs a group and a number into one int, so that a metadata field can be a map key and a
 * four-byte stored value. metadataFieldID builds such an id and metadataGroupOf takes the group
 * back out; the display order, the stored field table and the file writer choose how to treat a
 * field by its group or its id range. The constants are the same packing written out by hand, so a
 * new one must carry its group in the top byte and a number not yet used in that group.
 */
#pragma once

#include "core/String.h"

namespace orvel {

// A metadata field id: the group in bits 24 to 31, the number within the group below.
enum MetadataGroup : int {
    // The values double as indexes into the slot array of metadataGroupName, and EXIF and GPS ids
    // are stored with them. A group added at the end needs a slot there, and renumbering would
    // make stored ids mean other fields.
    MetadataGroup_User = 0,       // fields a catalogue defines and numbers itself
    MetadataGroup_FileInfo = 1,   // file properties kept by the catalogue, not by the records
    MetadataGroup_IPTC = 2,       // IIM datasets as record x 256 + dataset; IPTC Core from 0x1000
    // Like groups 0 and 2, shown in the order of entry; other groups are sorted by name after
    // these.
    MetadataGroup_DICOM = 3,
    MetadataGroup_DublinCore = 4,
    MetadataGroup_Photoshop = 5,
    MetadataGroup_EXIF = 6,       // the EXIF or TIFF tag number
    MetadataGroup_GPS = 7,        // the number the image services give a GPS entry
};

// The top byte taken as a signed 8-bit value, as the display order compares it.
constexpr int metadataGroupOf(int fieldID) { return static_cast<signed char>(static_cast<unsigned>(fieldID) >> 24); }

// The number must be non-negative and fit in 24 bits, or the OR changes the group. Record 2,
// dataset 5 is 2 x 256 + 5 = 0x205, which in group 2 gives 0x02000205. The shift is done unsigned,
// so a group of 128 or more does not overflow a signed int.
constexpr int metadataFieldID(int group, int number) { return static_cast<int>(static_cast<unsigned>(group) << 24) | number; }

// The group's name in the current UI language; empty for a group that has none.
String metadataGroupName(int group);

// Group 1: file information.
constexpr int StaticMetadata_Name = 0x01000001;
// The defaults name this group without entering it in the display order, so
// grabMetadataIDToFieldString gives these ids while grabMetadataID leaves them out.
constexpr int StaticMetadata_Type = 0x01000002;
constexpr int StaticMetadata_Codec = 0x01000003;
constexpr int StaticMetadata_FilePath = 0x01000004;
constexpr int StaticMetadata_Width = 0x01000005;
constexpr int StaticMetadata_Height = 0x01000006;
constexpr int StaticMetadata_CreationDate = 0x01000007;
constexpr int StaticMetadata_ModificationDate = 0x01000008;
constexpr int StaticMetadata_Rate = 0x01000009;
// The numbers count in hexadecimal: 0x09 is followed by 0x0A, the tenth field.
constexpr int StaticMetadata_FileSize = 0x0100000A;
constexpr int StaticMetadata_SurfaceSize = 0x0100000B;
constexpr int StaticMetadata_Duration = 0x0100000C;
constexpr int StaticMetadata_Volume = 0x0100000D;
constexpr int StaticMetadata_FPS = 0x0100000E;

// Group 2: IPTC-IIM datasets of record 2.
constexpr int StaticMetadata_IPTCObjectName = 0x02000205;
// Dataset 10, as 0x20A is 2 x 256 + 10.
constexpr int StaticMetadata_IPTCUrgency = 0x0200020A;
constexpr int StaticMetadata_IPTCCategory = 0x0200020F;
constexpr int StaticMetadata_IPTCSupplemntalCategory = 0x02000214;
// Dataset 25. The file writer applies a keyword edit to the words the file's own IPTC block holds,
// apart from those under StaticMetadata_DCSUBJECT.
constexpr int StaticMetadata_IPTCKeywords = 0x02000219;
constexpr int StaticMetadata_IPTCSpecialInstructions = 0x02000228;
constexpr int StaticMetadata_IPTCDateCreated = 0x02000237;
constexpr int StaticMetadata_IPTCByLine = 0x02000250;
constexpr int StaticMetadata_IPTCByLineTitle = 0x02000255;
constexpr int StaticMetadata_IPTCCity = 0x0200025A;
constexpr int StaticMetadata_IPTCSublocation = 0x0200025C;
constexpr int StaticMetadata_IPTCProvinceState = 0x0200025F;
constexpr int StaticMetadata_IPTCCountryPrimaryLocationCode = 0x02000264;
constexpr int StaticMetadata_IPTCCountryPrimaryLocationName = 0x02000265;
constexpr int StaticMetadata_IPTCOriginalTransmissionReference = 0x02000267;
constexpr int StaticMetadata_IPTCHeadline = 0x02000269;
constexpr int StaticMetadata_IPTCCredit = 0x0200026E;
constexpr int StaticMetadata_IPTCSource = 0x02000273;
constexpr int StaticMetadata_IPTCCopyrightNotice = 0x02000274;
constexpr int StaticMetadata_IPTCCaptionAbstract = 0x02000278;
// Dataset 122, well below 0x02000FFF, where the range the file writer treats as IIM ends.
constexpr int StaticMetadata_IPTCWriteEditor = 0x0200027A;

// Group 2: IPTC Core and XMP rights properties. There are no fields 0x0200100A to 0x0200100F.
constexpr int StaticMetadata_IPTCCoreContactAddress = 0x02001000;
// Ids from 0x02001000 on lie past the IIM range, so isWrittenIIMField turns them away and they do
// not reach the IPTC-IIM block under their own id.
constexpr int StaticMetadata_IPTCCoreContactCity = 0x02001001;
constexpr int StaticMetadata_IPTCCoreContactRegion = 0x02001002;
constexpr int StaticMetadata_IPTCCoreContactPCode = 0x02001003;
constexpr int StaticMetadata_IPTCCoreContactCountry = 0x02001004;
constexpr int StaticMetadata_IPTCCoreContactTel = 0x02001005;
constexpr int StaticMetadata_IPTCCoreContactEMail = 0x02001006;
constexpr int StaticMetadata_IPTCCoreContactURL = 0x02001007;
constexpr int StaticMetadata_IPTCCoreIntellectualGenre = 0x02001008;
constexpr int StaticMetadata_IPTCCoreScene = 0x02001009;
constexpr int StaticMetadata_IPTCCoreLocation = 0x02001010;
constexpr int StaticMetadata_IPTCCoreCountryCode = 0x02001011;
constexpr int StaticMetadata_IPTCCoreSubjectCode = 0x02001012;
constexpr int StaticMetadata_IPTCXapRightsMarked = 0x02001013;
constexpr int StaticMetadata_IPTCXapRightsWebStatement = 0x02001014;
constexpr int StaticMetadata_IPTCXapRightsUsageTerms = 0x02001015;
// In a record, a missing entry or a zero key means no rating. Ratings already in a file's EXIF
// directory are made to follow this field when it is written.
constexpr int StaticMetadata_IPTCXapRating = 0x02001016;

// Group 3: DICOM.
constexpr int StaticMetadata_DICOMPatientName = 0x03000001;
constexpr int StaticMetadata_DICOMPatientID = 0x03000002;
constexpr int StaticMetadata_DICOMPatientSex = 0x03000003;
constexpr int StaticMetadata_DICOMPatientDOB = 0x03000004;
constexpr int StaticMetadata_DICOMStudyID = 0x03000005;
constexpr int StaticMetadata_DICOMStudyPhysician = 0x03000006;
constexpr int StaticMetadata_DICOMStudyDescription = 0x03000007;
constexpr int StaticMetadata_DICOMSeriesNumber = 0x03000008;
constexpr int StaticMetadata_DICOMSeriesModality = 0x03000009;
constexpr int StaticMetadata_DICOMSeriesDateTime = 0x0300000A;
constexpr int StaticMetadata_DICOMSeriesDescription = 0x0300000B;
constexpr int StaticMetadata_DICOMEquipmentInstitution = 0x0300000C;
constexpr int StaticMetadata_DICOMEquipmentManufacturer = 0x0300000D;
// The number gives no place in the display: this group keeps its entry order, so a default field
// stands where defaultOrderedFields lists it.
constexpr int StaticMetadata_DICOMStudyDateTime = 0x0300000E;

// Group 4: Dublin Core.
constexpr int StaticMetadata_DCCONTRIBUTOR = 0x04000001;
constexpr int StaticMetadata_DCCOVERAGE = 0x04000002;
constexpr int StaticMetadata_DCCREATOR = 0x04000003;
constexpr int StaticMetadata_DCDATE = 0x04000004;
constexpr int StaticMetadata_DCDESCRIPTION = 0x04000005;
constexpr int StaticMetadata_DCFORMAT = 0x04000006;
constexpr int StaticMetadata_DCIDENTIFIER = 0x04000007;
constexpr int StaticMetadata_DCLANGUAGE = 0x04000008;
constexpr int StaticMetadata_DCPUBLISHER = 0x04000009;
constexpr int StaticMetadata_DCRELATION = 0x0400000A;
constexpr int StaticMetadata_DCRIGHTS = 0x0400000B;
constexpr int StaticMetadata_DCSOURCE = 0x0400000C;
// Holds the words joined into one text. An edit of the list is applied to the words in the file's
// XMP packet, or in its sidecar when the file has no packet.
constexpr int StaticMetadata_DCSUBJECT = 0x0400000D;
constexpr int StaticMetadata_DCTITLE = 0x0400000E;
// This group is sorted by name, so its display order can differ between UI languages while the ids
// stay the same.
constexpr int StaticMetadata_DCTYPE = 0x0400000F;

// Group 5: Photoshop.
constexpr int StaticMetadata_PSAUTHORSPOSITION = 0x05000001;
constexpr int StaticMetadata_PSCAPTIONWRITER = 0x05000002;
constexpr int StaticMetadata_PSCATEGORY = 0x05000003;
// A separate field from StaticMetadata_IPTCCity: the table keys on the whole id, so each has its
// own name and place.
constexpr int StaticMetadata_PSCITY = 0x05000004;
constexpr int StaticMetadata_PSCOUNTRY = 0x05000005;
constexpr int StaticMetadata_PSCREDIT = 0x05000006;
constexpr int StaticMetadata_PSDATECREATED = 0x05000007;
constexpr int StaticMetadata_PSHEADLINE = 0x05000008;
constexpr int StaticMetadata_PSINSTRUCTIONS = 0x05000009;
constexpr int StaticMetadata_PSSOURCE = 0x0500000A;
constexpr int StaticMetadata_PSSTATE = 0x0500000B;
constexpr int StaticMetadata_PSSUPPLEMENTALCAT = 0x0500000C;
constexpr int StaticMetadata_PSTRANSMISSIONREF = 0x0500000D;
constexpr int StaticMetadata_PSURGENCY = 0x0500000E;
constexpr int StaticMetadata_PSICCPROFILE = 0x0500000F;

// Group 6: the EXIF Orientation tag.
constexpr int StaticMetadata_EXIFOrientation = 0x06000112;

} // namespace orvel
