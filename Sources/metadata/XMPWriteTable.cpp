/*
 * Derives where and how a field is written from its row in the read table, overriding the entry
 * type for dates and for the urgency.
 */
#include "metadata/XMPWriteTable.h"

#include "metadata/XMPReadTable.h"

namespace orvel {

namespace {

constexpr int urgencyField = 0x0500000E;
constexpr int lowestUrgency = 1;
constexpr int highestUrgency = 8;

// Read as plain text, written as ISO 8601.
bool isDateField(int fieldId)
{
    switch (fieldId) {
    case 0x03000004: // DICOM:PatientDOB
    case 0x0300000A: // DICOM:SeriesDateTime
    case 0x0300000E: // DICOM:StudyDateTime
    case 0x04000004: // dc:date
    case 0x05000007: // photoshop:DateCreated
        return true;
    default:
        return false;
    }
}

} // namespace

bool xmpWriteRowOfField(int fieldId, XMPWriteRow& row)
{
    for (const XMPReadRow& read : xmpReadTable()) {
        // The output row is untouched until a field matches, so after false it holds nothing
        // usable.
        if (read.fieldId != fieldId)
            continue;
        row.namespaceURI = read.namespaceURI;
        row.path = *read.structName ? std::string(read.structName) + "/" + read.propertyName : read.propertyName;
        row.entryType = isDateField(fieldId) ? XMPEntry_Date : read.entryType;
        // Equal bounds mean no limit; only the urgency gets a real range, 1 to 8.
        row.minimum = row.maximum = -1;
        if (fieldId == urgencyField) {
            row.entryType = XMPEntry_Integer;
            row.minimum = lowestUrgency;
            row.maximum = highestUrgency;
        }
        return true;
    }
    return false;
}

} // namespace orvel
