/*
 * Keeps one static table that ties each XMP property to a metadata field id and, where there is
 * one, to an IPTC-IIM twin id. Readers walk it through a span, in the order their entries are
 * appended, while the two lookups scan the same rows in opposite directions. xmpWriteRowOfField
 * searches the table too, so a new row makes its field writable as well as readable. A new row's
 * namespace must also be in the list of isRead in XMPReadSubset.cpp, or its property is cut from
 * large packets before they are parsed.
 */
#include "metadata/XMPReadTable.h"

#include "metadata/XMPNamespaces.h"

namespace orvel {

namespace {

// The struct around the first eight rows. The prefix belongs to the text because the write side
// joins it unchanged with the field's name, giving
// "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity". Top-level rows pass "" and not null,
// since that code looks at the first character without a null check.
constexpr const char* contactInfo = "Iptc4xmpCore:CreatorContactInfo";

// The arguments follow the member order of XMPReadRow, as the braces fill it by position. fieldId
// and twinId are both int, so swapping them would still compile and would turn both lookups round.
// The namespace and the kind are given separately because they can differ: xmp:Rating lies in the
// Basic namespace but is listed under PreviewMetadata_XMPRights. A changed field id must also be
// changed in the date and urgency ids of the write side, which repeat the numbers.
#define ROW(ns, structName, name, entryType, kind, fieldId, twinId) \
    XMPReadRow { XMPNamespace::ns, structName, name, entryType, kind, fieldId, twinId }

// The IPTC Core field numbers jump from 0x1009 to 0x1010: there are no fields 0x100A-0x100F.
// The Photoshop rows keep their order (TransmissionReference before Instructions), which is
// the order of their entries.
const XMPReadRow rows[] = {
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiAdrExtadr", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001000, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiAdrCity", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001001, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiAdrRegion", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001002, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiAdrPcode", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001003, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiAdrCtry", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001004, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiTelWork", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001005, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiEmailWork", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001006, 0),
    ROW(IPTCCore, contactInfo, "Iptc4xmpCore:CiUrlWork", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001007, 0),
    ROW(IPTCCore, "", "Iptc4xmpCore:IntellectualGenre", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001008, 0),
    ROW(IPTCCore, "", "Iptc4xmpCore:Scene", XMPEntry_Array, PreviewMetadata_IPTCCore, 0x02001009, 0),
    ROW(IPTCCore, "", "Iptc4xmpCore:Location", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001010, 0x0200025C),
    ROW(IPTCCore, "", "Iptc4xmpCore:CountryCode", XMPEntry_Simple, PreviewMetadata_IPTCCore, 0x02001011, 0x02000264),
    ROW(IPTCCore, "", "Iptc4xmpCore:SubjectCode", XMPEntry_Array, PreviewMetadata_IPTCCore, 0x02001012, 0),
    ROW(Rights, "", "xmpRights:Marked", XMPEntry_Simple, PreviewMetadata_XMPRights, 0x02001013, 0),
    ROW(Rights, "", "xmpRights:WebStatement", XMPEntry_Simple, PreviewMetadata_XMPRights, 0x02001014, 0),
    ROW(Rights, "", "xmpRights:UsageTerms", XMPEntry_LangAlt, PreviewMetadata_XMPRights, 0x02001015, 0),
    ROW(Basic, "", "xmp:Rating", XMPEntry_Simple, PreviewMetadata_XMPRights, 0x02001016, 0),
    ROW(DICOM, "", "DICOM:PatientName", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000001, 0),
    ROW(DICOM, "", "DICOM:PatientID", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000002, 0),
    ROW(DICOM, "", "DICOM:PatientSex", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000003, 0),
    ROW(DICOM, "", "DICOM:PatientDOB", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000004, 0),
    ROW(DICOM, "", "DICOM:StudyID", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000005, 0),
    ROW(DICOM, "", "DICOM:StudyPhysician", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000006, 0),
    ROW(DICOM, "", "DICOM:StudyDescription", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000007, 0),
    ROW(DICOM, "", "DICOM:SeriesNumber", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000008, 0),
    ROW(DICOM, "", "DICOM:SeriesModality", XMPEntry_Simple, PreviewMetadata_DICOM, 0x03000009, 0),
    ROW(DICOM, "", "DICOM:SeriesDateTime", XMPEntry_Simple, PreviewMetadata_DICOM, 0x0300000A, 0),
    ROW(DICOM, "", "DICOM:SeriesDescription", XMPEntry_Simple, PreviewMetadata_DICOM, 0x0300000B, 0),
    ROW(DICOM, "", "DICOM:EquipmentInstitution", XMPEntry_Simple, PreviewMetadata_DICOM, 0x0300000C, 0),
    ROW(DICOM, "", "DICOM:EquipmentManufacturer", XMPEntry_Simple, PreviewMetadata_DICOM, 0x0300000D, 0),
    ROW(DICOM, "", "DICOM:StudyDateTime", XMPEntry_Simple, PreviewMetadata_DICOM, 0x0300000E, 0),
    ROW(DublinCore, "", "dc:contributor", XMPEntry_Array, PreviewMetadata_DublinCore, 0x04000001, 0),
    ROW(DublinCore, "", "dc:coverage", XMPEntry_Simple, PreviewMetadata_DublinCore, 0x04000002, 0),
    ROW(DublinCore, "", "dc:creator", XMPEntry_Array, PreviewMetadata_DublinCore, 0x04000003, 0x02000250),
    // Read as simple text, as stored, not as an ordered array.
    ROW(DublinCore, "", "dc:date", XMPEntry_Simple, PreviewMetadata_DublinCore, 0x04000004, 0),
    ROW(DublinCore, "", "dc:description", XMPEntry_LangAlt, PreviewMetadata_DublinCore, 0x04000005, 0x02000278),
    ROW(DublinCore, "", "dc:format", XMPEntry_Simple, PreviewMetadata_DublinCore, 0x04000006, 0),
    ROW(DublinCore, "", "dc:identifier", XMPEntry_Simple, PreviewMetadata_DublinCore, 0x04000007, 0),
    ROW(DublinCore, "", "dc:language", XMPEntry_Array, PreviewMetadata_DublinCore, 0x04000008, 0),
    ROW(DublinCore, "", "dc:publisher", XMPEntry_Array, PreviewMetadata_DublinCore, 0x04000009, 0),
    ROW(DublinCore, "", "dc:relation", XMPEntry_Array, PreviewMetadata_DublinCore, 0x0400000A, 0),
    ROW(DublinCore, "", "dc:rights", XMPEntry_LangAlt, PreviewMetadata_DublinCore, 0x0400000B, 0x02000274),
    ROW(DublinCore, "", "dc:source", XMPEntry_Simple, PreviewMetadata_DublinCore, 0x0400000C, 0),
    ROW(DublinCore, "", "dc:subject", XMPEntry_Array, PreviewMetadata_DublinCore, 0x0400000D, 0x02000219),
    ROW(DublinCore, "", "dc:title", XMPEntry_LangAlt, PreviewMetadata_DublinCore, 0x0400000E, 0x02000205),
    ROW(DublinCore, "", "dc:type", XMPEntry_Array, PreviewMetadata_DublinCore, 0x0400000F, 0),
    ROW(Photoshop, "", "photoshop:AuthorsPosition", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000001, 0x02000255),
    ROW(Photoshop, "", "photoshop:CaptionWriter", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000002, 0x0200027A),
    ROW(Photoshop, "", "photoshop:Category", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000003, 0x0200020F),
    ROW(Photoshop, "", "photoshop:City", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000004, 0x0200025A),
    ROW(Photoshop, "", "photoshop:Country", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000005, 0x02000265),
    ROW(Photoshop, "", "photoshop:Credit", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000006, 0x0200026E),
    ROW(Photoshop, "", "photoshop:DateCreated", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000007, 0x02000237),
    ROW(Photoshop, "", "photoshop:Headline", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000008, 0x02000269),
    ROW(Photoshop, "", "photoshop:TransmissionReference", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x0500000D,
        0x02000267),
    ROW(Photoshop, "", "photoshop:Instructions", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x05000009, 0x02000228),
    ROW(Photoshop, "", "photoshop:Source", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x0500000A, 0x02000273),
    ROW(Photoshop, "", "photoshop:State", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x0500000B, 0x0200025F),
    ROW(Photoshop, "", "photoshop:ICCProfile", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x0500000F, 0),
    ROW(Photoshop, "", "photoshop:Urgency", XMPEntry_Simple, PreviewMetadata_Photoshop, 0x0500000E, 0x0200020A),
    ROW(Photoshop, "", "photoshop:SupplementalCategories", XMPEntry_Array, PreviewMetadata_Photoshop, 0x0500000C,
        0x02000214),
};

#undef ROW

} // namespace

// The span views the static array and copies nothing, so it and the row pointers taken from it
// stay valid while the program runs.
std::span<const XMPReadRow> xmpReadTable() { return rows; }

// Searches the twin column and answers from the field column: 0x02000278 stops at dc:description
// and gives 0x04000005. The argument must be a real IPTC field id. 0 stands for "no twin" in many
// rows, so passing it would match the first row and give 0x02001000.
int xmpTwinOfIPTCField(int iptcFieldId)
{
    // A linear scan needs no order of the ids, which leaves the rows free to follow the order of
    // the entries: 0x0500000D stands before 0x05000009.
    for (const XMPReadRow& row : rows) {
        // The first match wins. Each nonzero twin id occurs in one row only, and a new row has to
        // keep it so, or the later of two rows could not be found from its twin.
        if (row.iptcTwinId == iptcFieldId)
            return row.fieldId;
    }
    // No row has the field id 0, so this result cannot be mistaken for a field.
    return 0;
}

// The opposite direction: 0x05000004 (photoshop:City) gives 0x0200025A. Applying
// xmpTwinOfIPTCField to a nonzero result leads back to the same field, because both columns belong
// to one row and neither id is repeated.
int iptcTwinOfField(int fieldId)
{
    for (const XMPReadRow& row : rows) {
        // Field ids are unique in the table, so the scan can end here even when the row's twin is
        // 0, as for xmpRights:Marked.
        if (row.fieldId == fieldId)
            return row.iptcTwinId;
    }
    // An id outside the table gives the same 0 as a row without a twin; a caller that must tell
    // them apart has to look at the rows.
    return 0;
}

} // namespace orvel
