#pragma once

#include "core/String.h"
#include "metadata/XMPEntryType.h"

typedef struct _Xmp* XmpPtr;

namespace orvel {

// Replaces one property of a packet by `value`: the old property goes whatever its form, and
// an empty value leaves it gone. `minimum` and `maximum` bound an integer when they differ.
// A value that cannot be written (the toolkit refuses it, a date text that names no date) is
// reported on the standard output and leaves the old property as it was.
void SetProperty(XMPEntryType type, XmpPtr meta, const char* namespaceURI, const char* path, const String& value,
    int minimum, int maximum);

// The property a metadata field is written to, if it has one.
struct XMPWriteRow {
    const char* namespaceURI;
    std::string path;
    XMPEntryType entryType;
    int minimum;
    int maximum;
};
bool xmpWriteRowOfField(int fieldId, XMPWriteRow& row);

} // namespace orvel
