#include "metadata/XMPSetProperty.h"

#include "core/Date.h"
#include "core/List.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPNamespaces.h"
#include "metadata/XMPReadTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

// "dc:date" is an ordered array of dates in every packet that follows the schema.
bool isDateSequence(const char* namespaceURI, const char* path)
{
    return std::strcmp(namespaceURI, XMPNamespace::DublinCore) == 0 && std::strcmp(path, "dc:date") == 0;
}

// The packet as it was, put back whole after a write that failed half-way.
void restorePacket(XmpPtr meta, XmpPtr before)
{
    XMPStringHandle saved;
    if (saved && xmp_serialize(before, saved.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0)) {
        std::string text = saved.text();
        xmp_parse(meta, text.data(), text.size());
    }
}

// The toolkit takes an empty text, not a null one, for "no value" of a new array or struct.
bool setArray(XmpPtr meta, const char* namespaceURI, const char* path, const String& value)
{
    if (!xmp_set_property(meta, namespaceURI, path, "", XMP_PROP_VALUE_IS_ARRAY))
        return false;
    // No trimming, empty pieces kept: "a;" is the items "a" and "".
    List* pieces = value.componentsSeparatedByString(String(";"));
    bool written = true;
    for (int index = 0; written && index < pieces->length(); ++index) {
        std::string piece = static_cast<String*>(pieces->objectAtPosNoRetain(index))->asCString();
        written = xmp_append_array_item(meta, namespaceURI, path, XMP_PROP_VALUE_IS_ARRAY, piece.c_str(), 0);
    }
    pieces->release();
    return written;
}

bool writeValue(XMPEntryType type, XmpPtr meta, const char* namespaceURI, const char* path, const String& value,
    int minimum, int maximum)
{
    switch (type) {
    case XMPEntry_Simple:
        return xmp_set_property(meta, namespaceURI, path, value.asCString().c_str(), 0);
    case XMPEntry_Array:
        return setArray(meta, namespaceURI, path, value);
    case XMPEntry_LangAlt:
        // Setting the item makes the alternative; the toolkit refuses to make an empty one.
        return xmp_set_localized_text(meta, namespaceURI, path, "", "x-default", value.asCString().c_str(), 0);
    case XMPEntry_Date: {
        Date date;
        date.assign(value);
        // A text that names no year is no date: writing it would replace a real one by zeros.
        if (date.year <= 0)
            return false;
        std::string text = date.asStringISO8601().asCString();
        if (!isDateSequence(namespaceURI, path))
            return xmp_set_property(meta, namespaceURI, path, text.c_str(), 0);
        return xmp_set_property(meta, namespaceURI, path, "", XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED)
            && xmp_append_array_item(meta, namespaceURI, path, XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED,
                text.c_str(), 0);
    }
    case XMPEntry_Integer: {
        // strtol's reading: leading blanks, one sign, digits; none give 0.
        int number = value.asInt();
        if (minimum != maximum)
            number = std::max(minimum, std::min(maximum, number));
        return xmp_set_property(meta, namespaceURI, path, std::to_string(number).c_str(), 0);
    }
    }
    return true;
}

} // namespace

void SetProperty(XMPEntryType type, XmpPtr meta, const char* namespaceURI, const char* path, const String& value,
    int minimum, int maximum)
{
    bool written = true;
    try {
        bool exists = xmp_has_property(meta, namespaceURI, path);
        if (value.isEmpty()) {
            written = !exists || xmp_delete_property(meta, namespaceURI, path);
        } else {
            // The old property goes only once the new value has been written into a packet of
            // its own; should the real write still fail, the packet is put back as it was.
            XMPMetaHandle trial;
            written = trial && writeValue(type, trial.get(), namespaceURI, path, value, minimum, maximum);
            XmpPtr before = written && exists ? xmp_copy(meta) : nullptr;
            if (written && exists && !before)
                written = false;
            if (written) {
                written = (!exists || xmp_delete_property(meta, namespaceURI, path))
                    && writeValue(type, meta, namespaceURI, path, value, minimum, maximum);
                if (!written && before)
                    restorePacket(meta, before);
            }
            if (before)
                xmp_free(before);
        }
    } catch (...) {
        written = false;
    }
    if (!written) {
        std::printf("XMPManager SetProperty error\n");
        std::fflush(stdout);
    }
}

bool xmpWriteRowOfField(int fieldId, XMPWriteRow& row)
{
    for (const XMPReadRow& read : xmpReadTable()) {
        if (read.fieldId != fieldId)
            continue;
        row.namespaceURI = read.namespaceURI;
        row.path = *read.structName ? std::string(read.structName) + "/" + read.propertyName : read.propertyName;
        row.entryType = isDateField(fieldId) ? XMPEntry_Date : read.entryType;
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
