/*
 * Carries a set of metadata fields into an XMP packet through XMPPacketEditor. For each field that
 * has a row in the write table, apply builds the property's name from the row's path, turns the
 * value into text and makes the edit that the row's entry type calls for. It reports the keys of
 * the properties it edited, the dates it had to skip, and the reason when the editor refuses an
 * edit.
 */
#include "metadata/XMPFieldEdits.h"

#include "core/Date.h"
#include "metadata/MBMetadata.h"
#include "metadata/WriteReasonText.h"
#include "metadata/XMPEditFaults.h"
#include "metadata/XMPNamespaces.h"
#include "metadata/XMPPacketEditor.h"
#include "metadata/XMPWriteTable.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

// "ns:Name" or "ns:Struct/ns:Field" into the editor's name.
XMPPropertyName propertyNameOf(const XMPWriteRow& row, const char* structNamespace)
{
    // For "a:S/b:F" the struct is prefix "a", name "S", and the property is prefix "b", name "F".
    // The row's namespace belongs to the field; the struct's own comes from the caller.
    XMPPropertyName name;
    std::string path = row.path;
    size_t slash = path.find('/');
    auto split = [](const std::string& qualified, std::string& prefix, std::string& local) {
        size_t colon = qualified.find(':');
        prefix = qualified.substr(0, colon);
        local = qualified.substr(colon + 1);
    };
    name.namespaceURI = row.namespaceURI;
    if (slash == std::string::npos) {
        split(path, name.prefix, name.localName);
    } else {
        split(path.substr(0, slash), name.structPrefix, name.structLocalName);
        split(path.substr(slash + 1), name.prefix, name.localName);
        name.structNamespaceURI = structNamespace;
    }
    return name;
}

std::vector<std::string> pieces(const std::string& text)
{
    // No trimming, empty pieces kept: "a;" is the items "a" and "".
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t separator = text.find(';', start);
        items.push_back(text.substr(start, separator == std::string::npos ? std::string::npos : separator - start));
        if (separator == std::string::npos)
            return items;
        start = separator + 1;
    }
}

bool digits(const std::string& text, size_t at, size_t count)
{
    // This length test is what lets isXMPDate index the character after a checked group once it
    // has ruled out that the text ends there.
    if (at + count > text.size())
        return false;
    return std::all_of(text.begin() + long(at), text.begin() + long(at + count), [](char c) { return c >= '0' && c <= '9'; });
}

// A date as text the value is written as: the text itself when it is a date XMP reads already,
// so that its fraction of a second and its zone stay; else the date it names in ISO 8601.
bool dateText(const std::string& value, std::string& text)
{
    if (XMPFieldEdits::isXMPDate(value)) {
        text = value;
        return true;
    }
    Date date;
    date.assign(String(value.c_str()));
    // A year of zero or less counts as no date, and `text` is then left untouched.
    if (date.year <= 0)
        return false;
    text = date.asStringISO8601().asCString();
    return true;
}

} // namespace

// Accepts a year, a year and month, a full date, or a date with hours and minutes, then optional
// seconds, fraction and zone. It checks digit counts and separators.
bool XMPFieldEdits::isXMPDate(const std::string& text)
{
    if (!digits(text, 0, 4))
        return false;
    if (text.size() == 4)
        return true;
    if (text[4] != '-' || !digits(text, 5, 2))
        return false;
    if (text.size() == 7)
        return true;
    if (text[7] != '-' || !digits(text, 8, 2))
        return false;
    if (text.size() == 10)
        return true;
    if (text[10] != 'T' || !digits(text, 11, 2) || text.size() < 16 || text[13] != ':' || !digits(text, 14, 2))
        return false;
    // For "2024-05-01T10:20:30.5+02:00" this moves from 16 to 19 past the seconds and to 21 past
    // the fraction, leaving the six characters of the zone.
    size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        if (!digits(text, at + 1, 2))
            return false;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            size_t end = at + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            if (end == at + 1)
                return false;
            at = end;
        }
    }
    if (at == text.size())
        return true;
    if (text[at] == 'Z')
        return at + 1 == text.size();
    return (text[at] == '+' || text[at] == '-') && text.size() == at + 6 && digits(text, at + 1, 2) && text[at + 3] == ':'
        && digits(text, at + 4, 2);
}

// Asks the same table as apply, so it returns exactly the ids that apply does not pass over.
std::set<int> XMPFieldEdits::xmpFieldsOf(const std::set<int>& ids)
{
    std::set<int> found;
    XMPWriteRow row;
    for (int id : ids)
        if (xmpWriteRowOfField(id, row))
            found.insert(id);
    return found;
}

bool XMPFieldEdits::apply(XMPPacketEditor& editor, const MetadataFields& values, const std::set<int>& ids,
    std::vector<std::string>& touched, std::map<int, std::string>& skipped, std::string& reason)
{
    for (int id : ids) {
        XMPWriteRow row;
        if (!xmpWriteRowOfField(id, row))
            continue;
        auto found = values.find(id);
        // A field asked for without a value is treated like one with an empty value: its property
        // is removed.
        std::string value = found == values.end() ? std::string() : MBMetadata::keyToString(found->second).asCString();
        XMPPropertyName name = propertyNameOf(row, XMPNamespace::IPTCCore);
        bool written = true;
        if (value.empty()) {
            written = editor.remove(name);
        } else {
            switch (row.entryType) {
            case XMPEntry_Simple:
                written = editor.setSimple(name, value);
                break;
            case XMPEntry_Array:
                written = editor.setArray(name, pieces(value), XMPPacketEditor::ArrayKind::Bag);
                break;
            case XMPEntry_LangAlt:
                written = editor.setDefaultLanguageText(name, value);
                break;
            case XMPEntry_Date: {
                std::string text;
                if (!dateText(value, text)) {
                    skipped[id] = WriteReasonText::of("\"%1\" names no date for %2", value, row.path);
                    // Continues with the next field: the old property stays, and the id is not
                    // reported as touched.
                    continue;
                }
                // Dublin Core keeps its dates in an ordered array.
                written = std::strcmp(row.namespaceURI, XMPNamespace::DublinCore) == 0
                    ? editor.setArray(name, { text }, XMPPacketEditor::ArrayKind::Seq)
                    : editor.setSimple(name, text);
                break;
            }
            case XMPEntry_Integer: {
                int number = String(value.c_str()).asInt();
                // Equal bounds mean no range. With bounds 0 and 5, a value of 9 is written as "5".
                if (row.minimum != row.maximum)
                    number = std::max(row.minimum, std::min(row.maximum, number));
                written = editor.setSimple(name, std::to_string(number));
                break;
            }
            }
        }
        // Ends at the first refusal; the edits of the fields before it have already been made in
        // the editor, so its packet is only partly edited.
        if (!written) {
            reason = WriteReasonText::of("the property %1 could not be written (%2)", row.path, editor.error());
            return false;
        }
        touched.push_back(XMPPacketEditor::keyOf(name));
    }
    // Not added to `touched`, so the extra property shows up as a change no field accounts for.
    XMPEditFaults::applyArmed(editor);
    return true;
}

} // namespace orvel
