#pragma once

#include "metadata/XMPEntryType.h"

#include <string>

namespace orvel {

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
