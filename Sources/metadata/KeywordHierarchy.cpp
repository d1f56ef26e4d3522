#include "metadata/KeywordHierarchy.h"

#include "metadata/IPTCFieldValues.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/WriteReasonText.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPNamespaces.h"
#include "metadata/XMPPacketEditor.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>

namespace orvel {

namespace {

const char* const lightroomNamespace = "http://ns.adobe.com/lightroom/1.0/";
const char* const hierarchyPath = "lr:hierarchicalSubject";
const char* const hierarchyLocalName = "hierarchicalSubject";
constexpr char levelSeparator = '|';
// The hierarchy's notes before a marked edit, under ids no field has: the file's packet and its
// sidecar may hold different ones.
constexpr int hierarchyInFile = 0x70000101;
constexpr int hierarchyInSidecar = 0x70000102;

XMPPropertyName hierarchyName()
{
    XMPPropertyName name;
    name.namespaceURI = lightroomNamespace;
    name.prefix = "lr";
    name.localName = hierarchyLocalName;
    return name;
}

// The text items of an array, in their order; none when it is missing or no array.
std::vector<std::string> itemsOf(XmpPtr meta, const char* namespaceURI, const char* path)
{
    std::vector<std::string> items;
    for (int index = 1; index < INT_MAX; ++index) {
        XMPStringHandle item;
        if (!item || !xmp_get_array_item(meta, namespaceURI, path, index, item.get(), nullptr))
            break;
        items.push_back(item.text());
    }
    return items;
}

void addWordsOfField(const MBMetadata& record, int field, std::set<std::string>& words)
{
    auto value = record.fields.find(field);
    if (value == record.fields.end())
        return;
    for (std::string& word : IPTCFieldValues::listPieces(MBMetadata::keyToString(value->second).asCString()))
        if (!word.empty())
            words.insert(std::move(word));
}

std::string lastLevel(const std::string& entry)
{
    size_t separator = entry.rfind(levelSeparator);
    return separator == std::string::npos ? entry : entry.substr(separator + 1);
}

// The entries whose last level is none of the removed words, in their order.
std::vector<std::string> keptEntries(const std::vector<std::string>& entries, const std::set<std::string>& removed)
{
    std::vector<std::string> kept;
    for (const std::string& entry : entries)
        if (!removed.contains(lastLevel(entry)))
            kept.push_back(entry);
    return kept;
}

// The entries the packet held before the marked edit, noted at its first take; and, under the
// undo of one, the entries `left` with those the undone edit took whose word `kept` holds again,
// in their old order, before the entries it did not hold then.
std::vector<std::string> withEntriesBack(const std::vector<std::string>& entries, const std::vector<std::string>& left,
    bool inFile, const KeywordHierarchy::ListsWritten& lists, const std::set<std::string>& kept)
{
    int noteID = inFile ? hierarchyInFile : hierarchyInSidecar;
    if (!lists.mark.empty()) {
        std::vector<String> noted;
        for (const std::string& entry : entries)
            noted.push_back(String(entry.c_str()));
        ValuesBeforeEdit::ofMark(String(lists.mark.c_str()))->note(ValuesBeforeEdit::Holder::File, noteID, noted);
    }
    if (lists.undoes.empty())
        return left;
    std::optional<std::vector<String>> before =
        ValuesBeforeEdit::ofMark(String(lists.undoes.c_str()))->held(ValuesBeforeEdit::Holder::File, noteID);
    if (!before)
        return left;
    auto holds = [](const std::vector<std::string>& list, const std::string& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    std::vector<std::string> result, earlier;
    for (const String& noted : *before) {
        std::string entry = noted.asCString();
        earlier.push_back(entry);
        bool taken = !holds(entries, entry) && kept.contains(lastLevel(entry));
        if ((taken || holds(left, entry)) && !holds(result, entry))
            result.push_back(entry);
    }
    for (const std::string& entry : left)
        if (!holds(earlier, entry))
            result.push_back(entry);
    return result;
}

} // namespace

std::vector<std::string> KeywordHierarchy::subjectOf(const std::string& packet)
{
    XMPMetaHandle meta;
    if (!meta || !registerXMPNamespaces() || !xmp_parse(meta.get(), packet.data(), packet.size()))
        return {};
    return itemsOf(meta.get(), XMPNamespace::DublinCore, "dc:subject");
}

bool KeywordHierarchy::mayBeIn(const std::string& packet) { return packet.find(hierarchyLocalName) != std::string::npos; }

bool KeywordHierarchy::followLists(XMPPacketEditor& editor, const std::string& oldPacket, bool inFile, const MBMetadata& record,
    const ListsWritten& lists, std::vector<std::string>& touched, std::string& reason)
{
    // A packet that does not read was refused before any edit.
    XMPMetaHandle old;
    XMPStringHandle prefix;
    if (!old || !prefix || !registerXMPNamespaces() || !xmp_parse(old.get(), oldPacket.data(), oldPacket.size()))
        return true;
    // The toolkit names the namespace by the prefix it knows it by.
    if (!xmp_register_namespace(lightroomNamespace, "lr", prefix.get()))
        return true;
    std::string path = prefix.text();
    if (path.empty() || path.back() != ':')
        path += ':';
    std::vector<std::string> entries = itemsOf(old.get(), lightroomNamespace, (path + hierarchyLocalName).c_str());
    if (entries.empty() && lists.mark.empty() && lists.undoes.empty())
        return true;
    std::vector<std::string> oldSubject = itemsOf(old.get(), XMPNamespace::DublinCore, "dc:subject");
    // A list the write leaves alone keeps its words.
    std::set<std::string> kept;
    addWordsOfField(record, StaticMetadata_DCSUBJECT, kept);
    addWordsOfField(record, StaticMetadata_IPTCKeywords, kept);
    if (!lists.subject)
        kept.insert(oldSubject.begin(), oldSubject.end());
    if (!lists.iptc)
        kept.insert(lists.iptcBefore.begin(), lists.iptcBefore.end());
    std::set<std::string> removed;
    auto noteRemoved = [&](const std::vector<std::string>& before) {
        for (const std::string& word : before)
            if (!kept.contains(word))
                removed.insert(word);
    };
    if (lists.subject)
        noteRemoved(oldSubject);
    if (lists.iptc)
        noteRemoved(lists.iptcBefore);
    std::vector<std::string> left = withEntriesBack(entries, keptEntries(entries, removed), inFile, lists, kept);
    if (left == entries)
        return true;
    XMPPropertyName name = hierarchyName();
    bool edited = left.empty() ? editor.remove(name) : editor.setArray(name, left, XMPPacketEditor::ArrayKind::Bag);
    if (!edited) {
        reason = WriteReasonText::of("the property %1 could not be written (%2)", hierarchyPath, editor.error());
        return false;
    }
    touched.push_back(XMPPacketEditor::keyOf(name));
    return true;
}

} // namespace orvel
