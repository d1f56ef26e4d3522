/*
 * Edits IPTC-IIM datasets inside a Photoshop image resource stream, or inside a bare IIM record,
 * by cutting the bytes into offset lists, changing what was asked and writing the rest back as it
 * was read. Data passes through two nested parsers: the resource parser finds the IPTC and digest
 * resources, and the record parser splits an IPTC resource into datasets that remember their
 * stored bytes. Changes are first normalized into a map by dataset number, then applied to the
 * first record, whose text is brought to UTF-8 before it is serialized. The stream editor then
 * rebuilds the stream in resource order and renews the digest when that record changed. Functions
 * that only read or strip a record use the same parsers. No state outlives a call; what the parts
 * share is passed as arguments, with failures given as false and, in most cases, a reason.
 */
#include "metadata/PhotoshopIPTCEditor.h"

#include "core/UTF8.h"
#include "core/Windows1252.h"
#include "metadata/IPTCFieldValues.h"
#include "metadata/MBMetadata.h"
#include "metadata/WriteReasonText.h"
#include "platform/linux/MD5Digest.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace orvel {

namespace {

constexpr uint16_t iimResourceID = 0x0404;
constexpr uint16_t digestResourceID = 0x0425;
// Signature, id, an empty name and the data size.
constexpr size_t smallestResource = 12;
// Resources under any of these signatures are parsed and copied, but those other than 8BIM are
// never taken for an IPTC or digest resource, whatever their id.
const char* const resourceSignatures[] = { "8BIM", "MeSa", "PHUT", "AgHg", "DCSR" };

constexpr uint8_t tagMarker = 0x1C;
// The marker, the record number, the dataset number and a two-byte length.
constexpr size_t datasetHeader = 5;
// The top bit of the two-byte length marks the extended form, which leaves 15 bits for a length.
constexpr size_t largestStandardLength = 0x7FFF;
// An extended length names up to this many bytes of length: more could not address memory.
constexpr size_t largestLengthOfLength = 8;
constexpr uint8_t envelopeRecord = 1;
constexpr uint8_t applicationRecord = 2;
constexpr uint8_t codedCharacterSet = 90;
const std::string utf8Designation = "\x1B%G";

uint32_t bigEndian16(const uint8_t* bytes) { return uint32_t(bytes[0]) << 8 | bytes[1]; }

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void appendBigEndian32(std::vector<uint8_t>& out, size_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// True for an empty range as well.
bool allZero(const uint8_t* from, const uint8_t* to)
{
    return std::all_of(from, to, [](uint8_t byte) { return byte == 0; });
}

// One image resource, by offsets into the stream.
struct Resource {
    size_t start { 0 };
    // Everything from start up to sizeField (signature, id and padded name) can be copied
    // unchanged when the data is replaced.
    size_t sizeField { 0 };
    size_t dataStart { 0 };
    size_t dataSize { 0 };
    // After the pad byte, or after the data where the stream ends without it.
    size_t end { 0 };
    uint16_t id { 0 };
    bool photoshop { false };

    // An id has its meaning only under the 8BIM signature, so the same number under another
    // signature does not match.
    bool is(uint16_t wanted) const { return photoshop && id == wanted; }
};

bool knownSignature(const uint8_t* bytes)
{
    return std::any_of(std::begin(resourceSignatures), std::end(resourceSignatures),
        [&](const char* signature) { return std::memcmp(bytes, signature, 4) == 0; });
}

// The resources, and where the zero bytes that some writers leave after the last one start.
bool parseResources(const uint8_t* bytes, size_t size, std::vector<Resource>& resources, size_t& tail,
    std::string& reason)
{
    size_t at = 0;
    // The scan for zeros stops at the first byte that is not zero, so at a normal resource it ends
    // on the signature's first letter.
    while (at < size && !allZero(bytes + at, bytes + size)) {
        if (size - at < smallestResource) {
            reason = WriteReasonText::of("the Photoshop image resources end inside a resource header");
            return false;
        }
        if (!knownSignature(bytes + at)) {
            reason = WriteReasonText::of("a Photoshop image resource has no known signature");
            return false;
        }
        Resource resource;
        resource.start = at;
        resource.photoshop = std::memcmp(bytes + at, "8BIM", 4) == 0;
        resource.id = uint16_t(bigEndian16(bytes + at + 4));
        // The name is a length byte and its text, padded together to an even size. An empty name
        // takes (1 + 0 + 1) & ~1 = 2 bytes, "ab" takes 4 and "abc" takes 4 as well. With an empty
        // name the size field is at offset 8 and the data at offset 12.
        size_t nameRoom = (1 + size_t(bytes[at + 6]) + 1) & ~size_t(1);
        resource.sizeField = at + 6 + nameRoom;
        // A long name can pass the smallest-resource check and still reach beyond the stream, so
        // this must come before the size is read. It also keeps dataStart within size, which the
        // subtraction below relies on.
        if (resource.sizeField + 4 > size) {
            reason = WriteReasonText::of("a Photoshop image resource name runs past the resources");
            return false;
        }
        resource.dataSize = bigEndian32(bytes + resource.sizeField);
        resource.dataStart = resource.sizeField + 4;
        if (resource.dataSize > size - resource.dataStart) {
            reason = WriteReasonText::of("a Photoshop image resource runs past the resources");
            return false;
        }
        // Data of odd size is followed by a pad byte that dataSize does not count. With 3 bytes of
        // data at offset 12, end is 16, or 15 when the stream stops right after the data.
        resource.end = std::min(size, resource.dataStart + resource.dataSize + resource.dataSize % 2);
        resources.push_back(resource);
        at = resource.end;
    }
    // Equal to size when no zero bytes follow, so callers can copy from tail to size without a
    // special case.
    tail = at;
    return true;
}

// One IIM dataset, in two forms: its decoded value, and the exact bytes it was read from. While
// stored is filled the serializer writes it and ignores value, so a value must be changed through
// setValue.
struct Dataset {
    uint8_t record { 0 };
    uint8_t number { 0 };
    bool extended { false };
    std::string value;
    // The bytes as read; empty for a dataset made or changed here, which is written anew.
    std::string stored;
    // Set for datasets built here, whose values are already in UTF-8: markUTF8 must not convert
    // them a second time.
    bool made { false };

    // Tells whether the value may be converted between character sets. The numbers excluded here
    // hold binary values, and extended datasets and records other than 1 and 2 count as binary
    // too, so their bytes are left alone.
    bool isText() const
    {
        if (extended)
            return false;
        if (record == applicationRecord)
            return number != 0 && number != 200 && number != 201 && number != 202;
        if (record == envelopeRecord)
            return number != 0 && number != 20 && number != 22 && number != codedCharacterSet && number != 120
                && number != 122;
        return false;
    }
    void setValue(std::string text)
    {
        value = std::move(text);
        stored.clear();
    }
};

struct IIMRecord {
    std::vector<Dataset> datasets;
    // Zero bytes after the last dataset, kept where they were.
    std::string padding;
};

// Adds the datasets of the bytes to the record. No bytes at all are a valid, empty record, and the
// pointer may then be null because it is not read.
bool parseIIM(const uint8_t* bytes, size_t size, IIMRecord& record, std::string& reason)
{
    size_t at = 0;
    while (at < size) {
        if (bytes[at] != tagMarker) {
            // Zeros are padding only when nothing else follows them; a zero before further data is
            // an error.
            if (allZero(bytes + at, bytes + size)) {
                record.padding.assign(reinterpret_cast<const char*>(bytes + at), size - at);
                return true;
            }
            reason = WriteReasonText::of("an IPTC dataset does not start with its 0x1C marker");
            return false;
        }
        if (size - at < datasetHeader) {
            reason = WriteReasonText::of("an IPTC dataset header is cut short");
            return false;
        }
        Dataset dataset;
        dataset.record = bytes[at + 1];
        dataset.number = bytes[at + 2];
        size_t header = datasetHeader;
        size_t length = bigEndian16(bytes + at + 3);
        // In the extended form the low 15 bits count the bytes of length that follow the header. A
        // field of 0x8004 followed by 00 01 00 00 gives a header of 9 bytes and a value of 65536.
        if (length & 0x8000) {
            size_t lengthOfLength = length & 0x7FFF;
            if (lengthOfLength == 0 || lengthOfLength > largestLengthOfLength || size - at - header < lengthOfLength) {
                reason = WriteReasonText::of("an IPTC extended-length dataset has a bad length");
                return false;
            }
            length = 0;
            for (size_t i = 0; i < lengthOfLength; ++i)
                length = length << 8 | bytes[at + header + i];
            header += lengthOfLength;
            dataset.extended = true;
        }
        // Written as a subtraction because an eight-byte length could wrap around if it were added
        // to the offset. The checks above guarantee that the header itself fits.
        if (length > size - at - header) {
            reason = WriteReasonText::of("an IPTC dataset is longer than the record that holds it");
            return false;
        }
        const char* start = reinterpret_cast<const char*>(bytes + at);
        // The header is included, so stored is not empty even for a dataset without a value, and
        // an empty stored reliably means that the dataset must be written anew.
        dataset.stored.assign(start, header + length);
        dataset.value.assign(start + header, length);
        record.datasets.push_back(std::move(dataset));
        at += header + length;
    }
    return true;
}

// Datasets that were not touched go out byte for byte, extended lengths included; the others get a
// standard header. On failure out may hold the datasets written so far.
bool serializeIIM(const IIMRecord& record, std::string& out, std::string& reason)
{
    out.clear();
    for (const Dataset& dataset : record.datasets) {
        if (!dataset.stored.empty()) {
            out += dataset.stored;
            continue;
        }
        // Only a value carried into UTF-8 can grow past what a standard dataset holds.
        if (dataset.value.size() > largestStandardLength) {
            reason = WriteReasonText::of("an IPTC value would be too long once carried into UTF-8");
            return false;
        }
        // The length goes high byte first: a value of 300 bytes gives 0x01 0x2C.
        const char header[datasetHeader] = { char(tagMarker), char(dataset.record), char(dataset.number),
            char(dataset.value.size() >> 8), char(dataset.value.size() & 0xFF) };
        out.append(header, datasetHeader);
        out += dataset.value;
    }
    out += record.padding;
    return true;
}

// Undeclared covers both a missing 1:90 dataset and an empty one. Other means a declaration that
// is not recognized here, whose text is neither converted nor mixed with new values.
enum class CharacterSet { Undeclared, UTF8, Latin, Other };

// The ISO 2022 designations of 1:90. Latin-1 comes as ASCII in G0 and its upper half in G1
// or G2; anything else is a set whose text cannot be read here.
CharacterSet declaredSet(const std::string& escapes)
{
    if (escapes.empty())
        return CharacterSet::Undeclared;
    static const char* const utf8Forms[] = { "\x1B%G", "\x1B%/G", "\x1B%/H", "\x1B%/I" };
    // One UTF-8 form anywhere in the value is enough, whatever stands around it.
    for (const char* form : utf8Forms) {
        if (escapes.find(form) != std::string::npos)
            return CharacterSet::UTF8;
    }
    static const char* const latinForms[] = { "\x1B(B", "\x1B-A", "\x1B.A" };
    size_t at = 0;
    // Latin needs the whole value to be made of known three-byte sequences. ESC ( B ESC - A passes
    // in two steps, while a single extra byte after it leads to Other.
    while (at < escapes.size()) {
        auto known = std::find_if(std::begin(latinForms), std::end(latinForms),
            [&](const char* form) { return escapes.compare(at, 3, form) == 0; });
        if (known == std::end(latinForms))
            return CharacterSet::Other;
        at += 3;
    }
    return CharacterSet::Latin;
}

bool isASCII(const std::string& text)
{
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A template so that a const record gives a const iterator and a mutable one an iterator that
// markUTF8 can write through. It finds the first 1:90 dataset, or the end.
template <typename Record> auto characterSetDataset(Record& record)
{
    return std::find_if(record.datasets.begin(), record.datasets.end(),
        [](const Dataset& d) { return d.record == envelopeRecord && d.number == codedCharacterSet; });
}

Dataset madeDataset(uint8_t record, uint8_t number, std::string value)
{
    Dataset dataset;
    dataset.record = record;
    dataset.number = number;
    dataset.value = std::move(value);
    // The stored bytes stay empty, which makes the serializer build the dataset from its value.
    dataset.made = true;
    return dataset;
}

// Non-ASCII text of the record is UTF-8 and says so: values read in another 8-bit set are
// carried over with their meaning.
bool markUTF8(IIMRecord& record, std::string& reason)
{
    // New values count for both flags. One new value with an accent is enough to have the older
    // text of the record converted too, since the record has a single declaration for its text.
    bool anyMade = false, anyNonASCII = false;
    for (const Dataset& dataset : record.datasets) {
        anyMade = anyMade || dataset.made;
        anyNonASCII = anyNonASCII || (dataset.isText() && !isASCII(dataset.value));
    }
    auto marker = characterSetDataset(record);
    CharacterSet set = marker == record.datasets.end() ? CharacterSet::Undeclared : declaredSet(marker->value);
    if (set == CharacterSet::Other) {
        // Even ASCII bytes may mean other letters in such a set.
        if (!anyMade)
            return true;
        reason = WriteReasonText::of("the IPTC record is in a character set that cannot be carried into UTF-8");
        return false;
    }
    // ASCII bytes are the same in UTF-8, so a record with no other text keeps its declaration, or
    // its lack of one, and its bytes.
    if (!anyNonASCII || set == CharacterSet::UTF8)
        return true;
    for (Dataset& dataset : record.datasets) {
        if (dataset.made || !dataset.isText() || isASCII(dataset.value))
            continue;
        // In Latin text the single byte 0xE9 becomes the two bytes C3 A9. Without a declaration
        // the set has to be judged from the bytes themselves.
        std::string text = set == CharacterSet::Latin ? windows1252ToUTF8(dataset.value.data(), dataset.value.size())
                                                      : undeclaredTextAsUTF8(dataset.value.data(), dataset.value.size());
        // A value that comes out the same keeps its stored bytes.
        if (text != dataset.value)
            dataset.setValue(std::move(text));
    }
    if (marker != record.datasets.end()) {
        marker->setValue(utf8Designation);
        return true;
    }
    // The declaration goes before the first dataset that sorts after 1:90, or at the end. In a
    // record of 1:0, 2:0 and 2:5 it is put at index 1. Inserting may move the datasets, so marker
    // must not be used after this.
    auto place = std::find_if(record.datasets.begin(), record.datasets.end(), [](const Dataset& d) {
        return d.record > envelopeRecord || (d.record == envelopeRecord && d.number > codedCharacterSet);
    });
    record.datasets.insert(place, madeDataset(envelopeRecord, codedCharacterSet, utf8Designation));
    return true;
}

// The values of one application dataset as UTF-8, carried over from the record's own set as an
// edit carries them; a set that cannot be carried leaves them as they are.
void appendTextValues(const IIMRecord& record, uint8_t number, std::vector<std::string>& values)
{
    auto marker = characterSetDataset(record);
    CharacterSet set = marker == record.datasets.end() ? CharacterSet::Undeclared : declaredSet(marker->value);
    for (const Dataset& dataset : record.datasets) {
        // The text check also leaves out extended datasets, even those with the wanted number.
        if (dataset.record != applicationRecord || dataset.number != number || !dataset.isText())
            continue;
        const std::string& value = dataset.value;
        // Values in an unreadable set are handed over as raw bytes, so the caller cannot count on
        // UTF-8 in that case.
        if (isASCII(value) || set == CharacterSet::UTF8 || set == CharacterSet::Other)
            values.push_back(value);
        else if (set == CharacterSet::Latin)
            values.push_back(windows1252ToUTF8(value.data(), value.size()));
        else
            values.push_back(undeclaredTextAsUTF8(value.data(), value.size()));
    }
}

using ChangeMap = std::map<uint8_t, std::vector<std::string>>;

// The changes by dataset, the last of a number winning, with values made valid UTF-8 and cut to
// what their dataset holds. The record version is not the caller's to change.
ChangeMap normalizedChanges(const std::vector<IPTCDatasetChange>& changes)
{
    ChangeMap byDataset;
    for (const IPTCDatasetChange& change : changes) {
        if (change.dataset == IPTCFieldValues::recordVersionDataset)
            continue;
        // The entry is made even when the change has no values; an empty list in the map means
        // that the dataset is to be removed.
        std::vector<std::string>& values = byDataset[change.dataset];
        // A later change replaces an earlier one instead of adding to it: "a" for dataset 25
        // followed by "b" and "c" for 25 leaves "b" and "c".
        values.clear();
        for (const std::string& given : change.values) {
            // Conversion comes before the cut because it can change the length, and the limit
            // applies to the bytes that will be written.
            std::string value = undeclaredTextAsUTF8(given.data(), given.size());
            value.resize(IPTCFieldValues::fittingTextLength(change.dataset, value, 0, value.size()));
            values.push_back(std::move(value));
        }
    }
    return byDataset;
}

bool isApplicationDataset(const Dataset& dataset, uint8_t number)
{
    return dataset.record == applicationRecord && dataset.number == number;
}

void removeDatasets(IIMRecord& record, uint8_t number)
{
    std::erase_if(record.datasets, [&](const Dataset& d) { return isApplicationDataset(d, number); });
}

// Where a dataset that the record lacks goes: after the last one of a smaller number, record 1
// counting as smaller.
size_t placeOfNewDataset(const IIMRecord& record, uint8_t number)
{
    // Every dataset is looked at because records need not be sorted. For a new 25, the order 2:0,
    // 2:5, 2:120 gives place 2, while 2:5, 2:120, 2:15 gives place 3.
    size_t place = 0;
    for (size_t i = 0; i < record.datasets.size(); ++i) {
        const Dataset& d = record.datasets[i];
        if (d.record < applicationRecord || (d.record == applicationRecord && d.number < number))
            place = i + 1;
    }
    return place;
}

// Replaces all datasets of the number with the new values, side by side where the first old one
// stood. With two new values for 25, the record 2:0, 2:25, 2:5, 2:25 becomes 2:0, 2:25, 2:25, 2:5.
// No values means removal alone.
void applyChange(IIMRecord& record, uint8_t number, const std::vector<std::string>& values)
{
    auto first = std::find_if(
        record.datasets.begin(), record.datasets.end(), [&](const Dataset& d) { return isApplicationDataset(d, number); });
    // Datasets before the first old one are never removed, so its index stays the place.
    size_t place = first != record.datasets.end() ? size_t(first - record.datasets.begin()) : placeOfNewDataset(record, number);
    removeDatasets(record, number);
    std::vector<Dataset> made;
    for (const std::string& value : values)
        made.push_back(madeDataset(applicationRecord, number, value));
    record.datasets.insert(record.datasets.begin() + std::ptrdiff_t(place), made.begin(), made.end());
}

// Tells changes that set something from those that only remove, which must not bring a new record
// into being.
bool anyValues(const ChangeMap& changes)
{
    return std::any_of(changes.begin(), changes.end(), [](const auto& change) { return !change.second.empty(); });
}

IIMRecord newRecord()
{
    IIMRecord record;
    // The length is given because the value starts with a zero byte, at which a plain string
    // literal would end.
    record.datasets.push_back(madeDataset(applicationRecord, IPTCFieldValues::recordVersionDataset, std::string("\0\2", 2)));
    return record;
}

// Writes a resource with new data under a header that is taken as it is and must already contain
// the padded name. The size field gives the data without its pad byte.
void appendResource(std::vector<uint8_t>& out, const uint8_t* header, size_t headerLength, const std::string& data)
{
    out.insert(out.end(), header, header + headerLength);
    appendBigEndian32(out, data.size());
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
}

// The new data of each IPTC resource (in resource order), and of a new one when none stood
// in the file; every record but the first only loses the datasets the changes replace.
struct EditedRecords {
    std::vector<std::string> data;
    std::string added;
    bool hasAdded { false };
};

// The record that takes the changes; an empty one becomes a new record when a value is set.
bool editRecord(const uint8_t* bytes, size_t size, const ChangeMap& changes, std::string& out, std::string& reason)
{
    IIMRecord record;
    if (!parseIIM(bytes, size, record, reason))
        return false;
    // The new record starts with its version dataset, and the changes are placed after it. Any
    // zero padding of the empty one is dropped.
    if (record.datasets.empty() && anyValues(changes))
        record = newRecord();
    for (const auto& [number, values] : changes)
        applyChange(record, number, values);
    // The character set is settled after the changes are in, so that it takes the new values into
    // account.
    return markUTF8(record, reason) && serializeIIM(record, out, reason);
}

bool editRecords(const uint8_t* resources, const std::vector<Resource>& list, const ChangeMap& changes,
    EditedRecords& edited, std::string& reason)
{
    bool first = true;
    for (const Resource& resource : list) {
        if (!resource.is(iimResourceID))
            continue;
        std::string data;
        if (first) {
            if (!editRecord(resources + resource.dataStart, resource.dataSize, changes, data, reason))
                return false;
            edited.data.push_back(std::move(data));
            first = false;
            continue;
        }
        // Nothing is added to a later record, so its character set needs no attention; it still
        // has to parse, or the whole edit fails.
        IIMRecord record;
        if (!parseIIM(resources + resource.dataStart, resource.dataSize, record, reason))
            return false;
        for (const auto& [number, values] : changes)
            removeDatasets(record, number);
        if (!serializeIIM(record, data, reason))
            return false;
        edited.data.push_back(std::move(data));
        first = false;
    }
    // A record was found and has taken the changes, or there is nothing to set that would justify
    // a new one.
    if (!first || !anyValues(changes))
        return true;
    edited.hasAdded = true;
    return editRecord(nullptr, 0, changes, edited.added, reason);
}

} // namespace

// Rebuilds the stream with the changes applied. On failure out is empty and result.reason says
// why. The resources must not lie in out, which is cleared before they are read.
bool editPhotoshopIPTC(const uint8_t* resources, size_t size, const std::vector<IPTCDatasetChange>& changes,
    std::vector<uint8_t>& out, PhotoshopIPTCEdit& result)
{
    result = {};
    out.clear();
    std::vector<Resource> list;
    size_t tail = 0;
    if (!parseResources(resources, size, list, tail, result.reason))
        return false;
    EditedRecords edited;
    if (!editRecords(resources, list, normalizedChanges(changes), edited, result.reason))
        return false;

    // The digest follows the first record, and only when that record changes: a stale digest
    // that nothing here touched stays as the file had it.
    const std::string* digestSource = nullptr;
    if (edited.hasAdded)
        digestSource = &edited.added;
    for (const Resource& resource : list) {
        // A pass that looks ahead: the digest resource may stand before the record, so its new
        // value must be known before anything is written.
        if (resource.is(iimResourceID)) {
            const std::string& data = edited.data.front();
            bool same = data.size() == resource.dataSize
                && std::memcmp(data.data(), resources + resource.dataStart, data.size()) == 0;
            digestSource = same ? nullptr : &data;
            break;
        }
    }
    std::string digest = digestSource ? md5Digest(digestSource->data(), digestSource->size()) : std::string();
    size_t recordIndex = 0;
    // The edited data was collected in this same order, one entry for each IPTC resource, which is
    // what lets recordIndex pair them up.
    for (const Resource& resource : list) {
        const uint8_t* start = resources + resource.start;
        size_t headerLength = resource.sizeField - resource.start;
        const uint8_t* data = resources + resource.dataStart;
        const std::string* replacement = nullptr;
        // An existing digest is renewed, but none is added where the file had none. When the
        // record became empty, its empty string stands in for the digest, so that the check below
        // drops both resources.
        if (resource.is(iimResourceID))
            replacement = &edited.data[recordIndex++];
        else if (resource.is(digestResourceID) && digestSource)
            replacement = digestSource->empty() ? digestSource : &digest;
        // Data that did not change falls through to the plain copy, which keeps the resource's own
        // pad byte or the lack of one.
        if (replacement && (replacement->size() != resource.dataSize
                || std::memcmp(replacement->data(), data, resource.dataSize) != 0)) {
            // A record left without datasets is no record, and has no digest.
            if (!replacement->empty())
                appendResource(out, start, headerLength, *replacement);
            continue;
        }
        out.insert(out.end(), start, resources + resource.end);
    }
    if (edited.hasAdded) {
        // Resources start at even offsets, also after a last one whose pad byte was missing.
        if (out.size() % 2)
            out.push_back(0);
        // The last two zeros are the empty name with its padding. The size field that follows
        // brings the header to 12 bytes.
        const uint8_t header[] = { '8', 'B', 'I', 'M', uint8_t(iimResourceID >> 8), uint8_t(iimResourceID & 0xFF), 0, 0 };
        appendResource(out, header, sizeof header, edited.added);
    }
    // The zeros stay last, after an added resource: anything behind them would not parse as a
    // resource.
    out.insert(out.end(), resources + tail, resources + size);
    // The sizes are compared first, so that the comparison of bytes cannot run past the input.
    result.changed = out.size() != size || !std::equal(out.begin(), out.end(), resources);
    return true;
}

// Puts the digest of the given record into the digest resources that the stream already has and
// copies the rest. Without such a resource the output equals the input.
bool setPhotoshopIPTCDigest(const uint8_t* resources, size_t size, const std::string& record, std::vector<uint8_t>& out,
    std::string& reason)
{
    out.clear();
    std::vector<Resource> list;
    size_t tail = 0;
    if (!parseResources(resources, size, list, tail, reason))
        return false;
    std::string digest = md5Digest(record.data(), record.size());
    for (const Resource& resource : list) {
        const uint8_t* start = resources + resource.start;
        if (resource.is(digestResourceID))
            appendResource(out, start, resource.sizeField - resource.start, digest);
        else
            out.insert(out.end(), start, resources + resource.end);
    }
    out.insert(out.end(), resources + tail, resources + size);
    return true;
}

namespace {

// A record without any dataset counts as bare too, while one that does not parse does not, so it
// is kept.
bool holdsOnlyVersion(const uint8_t* bytes, size_t size)
{
    IIMRecord record;
    std::string reason;
    auto isBare = [](const Dataset& dataset) {
        return isApplicationDataset(dataset, IPTCFieldValues::recordVersionDataset)
            || (dataset.record == envelopeRecord && dataset.number == codedCharacterSet);
    };
    return parseIIM(bytes, size, record, reason) && std::all_of(record.datasets.begin(), record.datasets.end(), isBare);
}

} // namespace

bool isBareIPTCRecord(const std::string& record)
{
    return holdsOnlyVersion(reinterpret_cast<const uint8_t*>(record.data()), record.size());
}

// Takes out the IPTC resources when all of them are bare. False, with out empty, means that the
// stream does not parse, has no IPTC resource or has one with real content.
bool withoutBareIPTC(const uint8_t* resources, size_t size, std::vector<uint8_t>& out)
{
    out.clear();
    std::vector<Resource> list;
    size_t tail = 0;
    std::string reason;
    if (!parseResources(resources, size, list, tail, reason))
        return false;
    bool held = false;
    for (const Resource& resource : list) {
        if (!resource.is(iimResourceID))
            continue;
        // A single record with content keeps the others as well.
        if (!holdsOnlyVersion(resources + resource.dataStart, resource.dataSize))
            return false;
        held = true;
    }
    if (!held)
        return false;
    // The digest goes with the record that it describes.
    for (const Resource& resource : list)
        if (!resource.is(iimResourceID) && !resource.is(digestResourceID))
            out.insert(out.end(), resources + resource.start, resources + resource.end);
    out.insert(out.end(), resources + tail, resources + size);
    return true;
}

bool holdsPhotoshopIPTC(const uint8_t* resources, size_t size)
{
    std::vector<Resource> list;
    size_t tail = 0;
    std::string reason;
    // The result is ignored on purpose: an IPTC resource found before the point where parsing
    // failed still counts.
    parseResources(resources, size, list, tail, reason);
    return std::any_of(list.begin(), list.end(), [](const Resource& resource) { return resource.is(iimResourceID); });
}

// The same edit for a record that is not wrapped in image resources. An empty record becomes a new
// one when a value is set. The two strings must be different objects, since out is cleared first.
bool editIPTCRecord(const std::string& record, const std::vector<IPTCDatasetChange>& changes, std::string& out,
    std::string& reason)
{
    out.clear();
    return editRecord(reinterpret_cast<const uint8_t*>(record.data()), record.size(), normalizedChanges(changes), out, reason);
}

std::vector<IPTCDatasetChange> iptcChangesOfFields(const MBMetadata& record, const std::set<int>& fieldIDs)
{
    using namespace IPTCFieldValues;
    std::vector<IPTCDatasetChange> changes;
    for (int id : fieldIDs) {
        // Record 2 is the only one the fields stand for.
        if (id < firstField || id > lastField || ((id >> 8) & 0xFF) != applicationRecord)
            continue;
        IPTCDatasetChange change { uint8_t(id & 0xFF), {} };
        if (change.dataset == recordVersionDataset)
            continue;
        auto found = record.fields.find(id);
        std::string text = found == record.fields.end() ? std::string() : MBMetadata::keyToString(found->second).asCString();
        // A field that the record lacks, or holds as empty text, becomes a change without values,
        // which removes the dataset from the file.
        if (text.empty()) {
            changes.push_back(change);
            continue;
        }
        std::string date;
        // Each kind of dataset has its own form: urgency takes just the first character, and a
        // list gives one dataset for each piece. A date that cannot be put into the IIM form
        // yields no change at all, so the file keeps the date it has.
        if (change.dataset == urgencyDataset)
            change.values.push_back(std::string(1, clampedUrgency(text[0])));
        else if (change.dataset == dateCreatedDataset && !iimDate(text, date))
            continue;
        else if (change.dataset == dateCreatedDataset)
            change.values.push_back(date);
        else if (isListDataset(change.dataset))
            change.values = listPieces(text);
        else
            change.values.push_back(text);
        changes.push_back(std::move(change));
    }
    return changes;
}

bool readPhotoshopIPTCValues(const uint8_t* resources, size_t size, uint8_t dataset, std::vector<std::string>& values,
    std::string& reason)
{
    values.clear();
    std::vector<Resource> list;
    size_t tail = 0;
    if (!parseResources(resources, size, list, tail, reason))
        return false;
    for (const Resource& resource : list) {
        // For a resource of another kind the record stays empty and adds no values. Each IPTC
        // record is read in its own character set, and values from records before a failing one
        // remain in the list.
        IIMRecord record;
        if (resource.is(iimResourceID) && !parseIIM(resources + resource.dataStart, resource.dataSize, record, reason))
            return false;
        appendTextValues(record, dataset, values);
    }
    return true;
}

bool readIPTCRecordValues(const std::string& record, uint8_t dataset, std::vector<std::string>& values, std::string& reason)
{
    values.clear();
    IIMRecord parsed;
    if (!parseIIM(reinterpret_cast<const uint8_t*>(record.data()), record.size(), parsed, reason))
        return false;
    appendTextValues(parsed, dataset, values);
    return true;
}

} // namespace orvel
