#pragma once

#include "metadata/MetadataFields.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvel {

class XMPPacketEditor;

// Writes metadata fields into a packet: each field with an XMP property sets it from the field's
// value (an empty value removes it); fields without one are passed over.
class XMPFieldEdits {
public:
    // The fields of `ids` that have an XMP property.
    static std::set<int> xmpFieldsOf(const std::set<int>& ids);

    // Writes the fields one after another. A value that names nothing its property can hold (a
    // date text that names no date) leaves the property as it was: its field goes to `skipped`
    // with the reason. False, with the reason, when the packet could not take an edit at all.
    // `touched` receives the property keys (XMPPacketEditor::keyOf) of the fields written.
    static bool apply(XMPPacketEditor&, const MetadataFields& values, const std::set<int>& ids,
        std::vector<std::string>& touched, std::map<int, std::string>& skipped, std::string& reason);

    // Whether the text is a date in the form XMP stores (ISO 8601: a year, a month, a day, a time
    // with optional seconds, fraction and zone), which is written as it stands.
    static bool isXMPDate(const std::string& text);
};

} // namespace orvel
