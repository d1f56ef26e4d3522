#include "metadata/MetadataFileWriter.h"

#include "core/FileSystemPath.h"
#include "core/SafeFileWriter.h"
#include "metadata/ExifRatingTags.h"
#include "metadata/FileByteSource.h"
#include "metadata/FileSplice.h"
#include "metadata/IPTCFieldValues.h"
#include "metadata/JpegMetadataSegments.h"
#include "metadata/KeywordHierarchy.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/PhotoshopIPTCEditor.h"
#include "metadata/PngMetadataChunks.h"
#include "metadata/RatingEdit.h"
#include "metadata/TiffMetadataTag.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "metadata/WriteReasonText.h"
#include "metadata/XMPFieldEdits.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPManager.h"
#include "metadata/XMPNamespaces.h"
#include "metadata/XMPPacketEditor.h"
#include "metadata/XMPReadTable.h"
#include "platform/linux/SystemInfo.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int firstIIMField = 0x02000000;
constexpr int lastIIMField = 0x02000FFF;
constexpr int recordVersionField = 0x02000200;
// A file or sidecar another program writes while it is written is written again from what it
// holds then, this many times at most.
constexpr int changedFileAttempts = 3;

enum class Format { JPEG, PNG, TIFF, Other, Damaged };

// Camera raw files built on TIFF are the raw converter's to write: their XMP goes to the sidecar.
bool isPlainTiffName(const String& path)
{
    std::string extension = path.pathExtension().asCString();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(c)); });
    return extension == "tif" || extension == "tiff";
}

bool hasImageName(const String& path)
{
    std::string extension = path.pathExtension().asCString();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(c)); });
    return extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "tif" || extension == "tiff";
}

// The kind comes from the file's first bytes; the name tells only a camera raw file built on TIFF
// from a TIFF file.
Format formatOf(const std::string& magic, const String& path)
{
    if (magic.size() >= 3 && magic.compare(0, 3, "\xFF\xD8\xFF") == 0)
        return Format::JPEG;
    if (magic.size() >= 8 && magic.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::PNG;
    if (magic.size() >= 4 && (magic.compare(0, 4, "II*\0", 4) == 0 || magic.compare(0, 4, "MM\0*", 4) == 0)
        && isPlainTiffName(path))
        return Format::TIFF;
    // A file named as a picture the writer knows that is none is damaged: it is not written, and
    // no sidecar is made for it.
    return hasImageName(path) ? Format::Damaged : Format::Other;
}

constexpr size_t magicBytes = 8;

// Writes bytes made from `old` (the file as read, or none when there was no file) in place of
// it, unless another program wrote that name meanwhile: `changedMeanwhile` tells that failure.
// A write that another program's rename hid right after it counts as such a failure too.
// `aboutToReplace` is given the new file, whole on disk, right before it goes into place.
bool replaceWhatWasRead(const std::string& path, const FileByteSource* old,
    const std::function<bool(SafeFileWriter&, std::string&)>& writeBytes, bool& changedMeanwhile, std::string& reason,
    const MetadataFileWriter::BeforeReplace& aboutToReplace = { })
{
    changedMeanwhile = false;
    SafeFileWriter writer(path);
    writer.replaceOnlyIf([&] {
        bool unchanged = old ? old->isUnchangedAt(path) : ::access(path.c_str(), F_OK) != 0;
        if (unchanged && aboutToReplace)
            aboutToReplace(writer.temporaryPath());
        return unchanged;
    });
    if (!writer.open() || !writeBytes(writer, reason) || !writer.commit()) {
        changedMeanwhile = writer.targetChanged();
        reason = reason.empty() || changedMeanwhile ? writer.error() : reason;
        return false;
    }
    if (!writer.holdsCommittedFile()) {
        changedMeanwhile = true;
        reason = WriteReasonText::of("another program replaced \"%1\" as soon as it was written", path);
        return false;
    }
    return true;
}

// Whether every property the edit does not name kept its bytes, and no such property was added.
bool keptTheRest(const XMPPacketEditor::Sources& before, const XMPPacketEditor::Sources& after,
    const std::vector<std::string>& touched)
{
    auto isTouched = [&](const std::string& key) {
        return std::any_of(touched.begin(), touched.end(), [&](const std::string& each) {
            return each == key || (each.size() > key.size() && each.compare(0, key.size(), key) == 0 && each[key.size()] == '/');
        });
    };
    for (const auto& [key, source] : after)
        if (!before.count(key) && !isTouched(key))
            return false;
    for (auto it = before.begin(); it != before.end(); it = before.upper_bound(it->first)) {
        if (isTouched(it->first))
            continue;
        auto [oldBegin, oldEnd] = before.equal_range(it->first);
        auto [newBegin, newEnd] = after.equal_range(it->first);
        std::vector<std::string_view> old, now;
        for (auto each = oldBegin; each != oldEnd; ++each)
            old.push_back(each->second);
        for (auto each = newBegin; each != newEnd; ++each)
            now.push_back(each->second);
        std::sort(old.begin(), old.end());
        std::sort(now.begin(), now.end());
        if (old != now)
            return false;
    }
    return true;
}

// The packet with the fields written, or none where the file has none and the write leaves
// it holding nothing (a keyword removed from a file without XMP); false, with the reason, when
// it cannot be made safely. The fields a write could not carry, with the reasons.
using Skipped = std::map<int, std::string>;

bool editedPacket(std::optional<std::string> oldPacket, bool inFile, const MBMetadata& record, const std::set<int>& ids,
    const KeywordHierarchy::ListsWritten& lists, std::string& packet, std::vector<std::string>& touched, Skipped& skipped,
    std::string& reason)
{
    XMPPacketEditor editor;
    bool hadPacket = oldPacket.has_value();
    if (hadPacket) {
        // Moved in: a large sidecar is not copied.
        if (!editor.load(std::move(*oldPacket), reason))
            return false;
    } else {
        editor.loadNew(inFile);
    }
    if (!XMPFieldEdits::apply(editor, record.fields, ids, touched, skipped, reason))
        return false;
    if (hadPacket && (lists.subject || lists.iptc)
        && !KeywordHierarchy::followLists(editor, editor.original(), inFile, record, lists, touched, reason))
        return false;
    // Both read to the depth the edits reached.
    XMPPacketEditor::Sources before = editor.propertySourcesOf(editor.original());
    XMPPacketEditor::Sources after = editor.propertySources();
    if (!keptTheRest(before, after, touched)) {
        reason = WriteReasonText::of("an edit of the XMP packet would have changed properties it does not own");
        return false;
    }
    bool holdsNothing = after.empty();
    // Only a block this write empties goes: one that held nothing already is another program's.
    bool cameWithUndone = !before.empty() && (inFile ? lists.packetCameWithUndone : lists.sidecarCameWithUndone);
    packet = holdsNothing && (!hadPacket || cameWithUndone) ? std::string() : editor.takeText();
    return true;
}

bool touchesExtendedXMP(const std::string& extended, const std::vector<std::string>& touched, std::string& reason)
{
    if (extended.empty())
        return false;
    XMPPacketEditor editor;
    if (!editor.load(extended, reason)) {
        reason = WriteReasonText::of("the file's extended XMP does not read: %1", reason);
        return true;
    }
    auto sources = editor.propertySources();
    for (const std::string& key : touched) {
        if (sources.count(key)) {
            reason = WriteReasonText::of("a property to write stands in the file's extended XMP");
            return true;
        }
    }
    return false;
}

bool rebuildJpeg(const JpegMetadataSegments& segments, const MBMetadata& record, const std::set<int>& xmpIDs,
    const std::set<int>& iimIDs, const KeywordHierarchy::ListsWritten& lists, const ExifRatingTags::Values* exifRating,
    FileSplice& out, Skipped& skipped, std::string& reason)
{
    std::string packet;
    bool writesXMP = !xmpIDs.empty();
    // Keywords written to the IPTC block alone may still leave the packet's hierarchy.
    if (writesXMP || (lists.iptc && KeywordHierarchy::mayBeIn(segments.xmpPacket()))) {
        std::vector<std::string> touched;
        if (!editedPacket(segments.hasXMP() ? std::optional(segments.xmpPacket()) : std::nullopt, true, record, xmpIDs, lists, packet, touched,
                skipped, reason)
            || touchesExtendedXMP(segments.extendedXMP(), touched, reason))
            return false;
        writesXMP = writesXMP || !touched.empty();
    }
    std::vector<uint8_t> resources;
    if (!iimIDs.empty()) {
        PhotoshopIPTCEdit edit;
        const auto& old = segments.photoshopResources();
        if (!editPhotoshopIPTC(old.data(), old.size(), iptcChangesOfFields(record, iimIDs), resources, edit)) {
            reason = WriteReasonText::of("the file's IPTC block cannot be edited: %1", edit.reason);
            return false;
        }
        std::vector<uint8_t> without;
        if (lists.iptcCameWithUndone && withoutBareIPTC(resources.data(), resources.size(), without))
            resources = std::move(without);
    }
    std::string head;
    if (!segments.rebuild(writesXMP ? &packet : nullptr, iimIDs.empty() ? nullptr : &resources, head, reason))
        return false;
    // The EXIF segment comes through the rebuild as it was, perhaps at another place.
    if (exifRating)
        ExifRatingTags::inJpegHead(head).write(head, *exifRating);
    return out.replace(0, (long long)segments.head().size(), std::move(head));
}

bool rebuildPng(const PngMetadataChunks& chunks, const MBMetadata& record, const std::set<int>& xmpIDs,
    const KeywordHierarchy::ListsWritten& lists, const ExifRatingTags::Values* exifRating, FileSplice& out, Skipped& skipped,
    std::string& reason)
{
    std::string packet;
    std::vector<std::string> touched;
    if (!editedPacket(chunks.hasXMP() ? std::optional(chunks.xmpPacket()) : std::nullopt, true, record, xmpIDs, lists, packet, touched, skipped,
            reason))
        return false;
    if (!packet.empty() || chunks.hasXMP())
        chunks.rebuild(packet, out);
    if (exifRating)
        chunks.rebuildExif(*exifRating, out);
    return true;
}

// A TIFF file's Photoshop resources keep the digest of its IPTC record, by which other programs
// tell whether its XMP is in step, and may hold a copy of the record, edited the same way.
bool iptcDigestFollows(const TiffMetadataTag& tags, const MBMetadata& record, const std::set<int>& iimIDs,
    const std::string& iptc, std::string& resources, std::string& reason)
{
    const std::string& old = tags.photoshopResources();
    const auto* bytes = reinterpret_cast<const uint8_t*>(old.data());
    std::vector<uint8_t> edited;
    if (holdsPhotoshopIPTC(bytes, old.size())) {
        PhotoshopIPTCEdit edit;
        if (!editPhotoshopIPTC(bytes, old.size(), iptcChangesOfFields(record, iimIDs), edited, edit)) {
            reason = WriteReasonText::of("the file's Photoshop IPTC block cannot be edited: %1", edit.reason);
            return false;
        }
    } else if (!setPhotoshopIPTCDigest(bytes, old.size(), iptc, edited, reason)) {
        reason = WriteReasonText::of("the file's Photoshop resources cannot take the IPTC digest: %1", reason);
        return false;
    }
    resources.assign(edited.begin(), edited.end());
    return true;
}

bool rebuildTiff(const TiffMetadataTag& tags, const MBMetadata& record, const std::set<int>& xmpIDs,
    const std::set<int>& iimIDs, const KeywordHierarchy::ListsWritten& lists, const ExifRatingTags::Values* exifRating,
    FileSplice& out, Skipped& skipped, std::string& reason)
{
    std::string packet;
    bool writesXMP = !xmpIDs.empty();
    bool packetEdited = false;
    // Keywords written to the IPTC block alone may still leave the packet's hierarchy.
    if (writesXMP || (lists.iptc && KeywordHierarchy::mayBeIn(tags.xmpPacket()))) {
        packetEdited = true;
        std::vector<std::string> touched;
        if (!editedPacket(tags.hasXMP() ? std::optional(tags.xmpPacket()) : std::nullopt, true, record, xmpIDs, lists, packet, touched, skipped,
                reason))
            return false;
        writesXMP = (writesXMP || !touched.empty()) && !packet.empty();
    }
    TiffMetadataTag::Gone gone { false, false };
    // Only a packet that came with the undone edit is left empty by it.
    gone.xmp = packetEdited && tags.hasXMP() && packet.empty();
    std::string iptc;
    if (!iimIDs.empty() && !editIPTCRecord(tags.iptcRecord(), iptcChangesOfFields(record, iimIDs), iptc, reason)) {
        reason = WriteReasonText::of("the file's IPTC block cannot be edited: %1", reason);
        return false;
    }
    // The digest is of the bytes as stored.
    if (!iptc.empty())
        iptc = tags.iptcAsStored(iptc);
    // No record made of nothing: a file without IPTC whose edit only removes keeps having none.
    bool writesIPTC = !iimIDs.empty() && (tags.hasIPTC() || !iptc.empty());
    gone.iptc = writesIPTC && tags.hasIPTC() && lists.iptcCameWithUndone && isBareIPTCRecord(iptc);
    writesIPTC = writesIPTC && !gone.iptc;
    std::string resources;
    if (writesIPTC && !tags.photoshopResources().empty() && !iptcDigestFollows(tags, record, iimIDs, iptc, resources, reason))
        return false;
    return tags.rebuild(writesXMP ? &packet : nullptr, writesIPTC ? &iptc : nullptr, out, reason,
        resources.empty() ? nullptr : &resources, gone, exifRating);
}

// The sidecar's bytes on disk: the one there is, in either form of its name; else a new one
// spelled as the file's own name is on disk (decomposed, say), so that other programs pair them.
std::string sidecarOnDisk(const String& path)
{
    std::string sidecar = stringToASCIIPath(XMPManager::sidecarPath(path));
    if (::access(sidecar.c_str(), F_OK) == 0)
        return sidecar;
    return encodeFileSystemPath(XMPManager::sidecarPath(decodeFileSystemName(stringToASCIIPath(path))));
}

// The sidecar the undone edit made, holding nothing now, goes unless another program wrote it meanwhile.
bool removeWhatWasRead(const std::string& path, const FileByteSource& old, bool& changedMeanwhile, std::string& reason)
{
    changedMeanwhile = !old.isUnchangedAt(path);
    if (changedMeanwhile) {
        reason = WriteReasonText::of("another program changed \"%1\" while it was read", path);
        return false;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        reason = WriteReasonText::of("the sidecar %1 cannot be removed: %2", path, std::strerror(errno));
        return false;
    }
    return true;
}

bool sidecarOnce(const String& path, const MBMetadata& record, const std::set<int>& xmpIDs,
    const KeywordHierarchy::ListsWritten& lists, Skipped& skipped, bool& changedMeanwhile, std::string& reason)
{
    changedMeanwhile = false;
    std::string sidecar = sidecarOnDisk(path);
    std::string old;
    FileByteSource source;
    bool exists = ::access(sidecar.c_str(), F_OK) == 0;
    if (exists && (!source.open(sidecar, reason) || !source.read(0, size_t(source.size()), old))) {
        reason = reason.empty() ? WriteReasonText::of("the sidecar %1 cannot be read", sidecar) : WriteReasonText::of("the sidecar %1 cannot be read: %2", sidecar, reason);
        return false;
    }
    // Keywords written elsewhere leave a sidecar without a hierarchy alone.
    if (xmpIDs.empty() && !KeywordHierarchy::mayBeIn(old))
        return true;
    std::string packet;
    std::vector<std::string> touched;
    if (!editedPacket(exists ? std::optional(std::move(old)) : std::nullopt, false, record, xmpIDs, lists, packet, touched, skipped, reason)) {
        reason = WriteReasonText::of("the sidecar %1 cannot be written: %2", sidecar, reason);
        return false;
    }
    if (packet.empty() && exists && lists.sidecarCameWithUndone)
        return removeWhatWasRead(sidecar, source, changedMeanwhile, reason);
    if ((xmpIDs.empty() && touched.empty()) || packet.empty())
        return true;
    auto writePacket = [&](SafeFileWriter& writer, std::string&) { return writer.write(packet.data(), packet.size()); };
    return replaceWhatWasRead(sidecar, exists ? &source : nullptr, writePacket, changedMeanwhile, reason);
}

// A sidecar another program wrote while it was edited is edited again from what it holds now.
bool sidecarOf(const String& path, const MBMetadata& record, const std::set<int>& xmpIDs,
    const KeywordHierarchy::ListsWritten& lists, Skipped& skipped, std::string& reason, bool* changedByOthers = nullptr)
{
    bool changedMeanwhile = false;
    for (int attempt = 1; attempt <= changedFileAttempts; ++attempt) {
        if (sidecarOnce(path, record, xmpIDs, lists, skipped, changedMeanwhile, reason))
            return true;
        if (changedByOthers)
            *changedByOthers = *changedByOthers || changedMeanwhile;
        if (!changedMeanwhile)
            return false;
    }
    reason = WriteReasonText::of("the sidecar kept being changed by another program while it was written: %1", reason);
    return false;
}

bool hasSidecar(const String& path) { return ::access(stringToASCIIPath(XMPManager::sidecarPath(path)).c_str(), F_OK) == 0; }

void noteSkipped(MetadataWriteResult& result, const Skipped& skipped)
{
    for (const auto& [id, why] : skipped) {
        result.written.erase(id);
        result.message += (result.message.empty() ? "" : "; ") + why;
    }
}

// An IPTC-IIM dataset the writer sets; the record version is the block's own.
bool isWrittenIIMField(int id) { return id >= firstIIMField && id <= lastIIMField && id != recordVersionField; }

// A field of the EXIF or the file's own structure is no metadata the writer puts anywhere.
bool hasWrittenForm(int id) { return isWrittenIIMField(id) || !XMPFieldEdits::xmpFieldsOf({ id }).empty(); }

// A field asked for that this file holds only in its twin's form is written when its twin is.
void creditTwins(MetadataWriteResult& result, const std::set<int>& asked, const std::set<int>& xmpIDs,
    const std::set<int>& iimIDs)
{
    for (int id : asked) {
        if (xmpIDs.count(id) || iimIDs.count(id))
            continue;
        bool isIIM = id >= firstIIMField && id <= lastIIMField;
        int twin = isIIM ? xmpTwinOfIPTCField(id) : iptcTwinOfField(id);
        if (twin && result.written.count(twin))
            result.written.insert(id);
    }
    // What the file has no place for, in either form, is said rather than passed over.
    size_t unheld = std::count_if(asked.begin(), asked.end(), [&](int id) { return hasWrittenForm(id) && !result.written.count(id); });
    if (unheld && result.message.empty())
        result.message = unheld == 1 ? WriteReasonText::of("this kind of file has no place for 1 field")
                                     : WriteReasonText::of("this kind of file has no place for %1 fields", std::to_string(unheld));
}

// What a file holds of metadata, read once: the writer's choices and its rebuild start from it.
// Only the places that hold metadata are read; the image data stays on disk.
struct Containers {
    Format format { Format::Other };
    bool damaged { false };
    bool hasXMP { false };
    bool hasIIM { false };
    JpegMetadataSegments jpeg;
    PngMetadataChunks png;
    TiffMetadataTag tiff;
};

// A file whose XMP goes beside it (a movie, a camera raw file) is not read beyond its first bytes.
void readContainers(const ByteSource& file, const String& path, Containers& found, std::string& reason)
{
    std::string magic;
    if (!file.readUpTo(0, magicBytes, magic)) {
        found.damaged = true;
        reason = WriteReasonText::of("the file cannot be read");
        return;
    }
    found.format = formatOf(magic, path);
    switch (found.format) {
    case Format::JPEG: {
        JpegMetadataSegments& segments = found.jpeg;
        found.damaged = !segments.read(file, reason);
        found.hasXMP = segments.hasXMP();
        const auto& resources = segments.photoshopResources();
        const std::string iimResource("8BIM\x04\x04", 6);
        found.hasIIM = std::search(resources.begin(), resources.end(), iimResource.begin(), iimResource.end()) != resources.end();
        break;
    }
    case Format::PNG:
        found.damaged = !found.png.parse(file, reason);
        found.hasXMP = found.png.hasXMP();
        break;
    case Format::TIFF:
        found.damaged = !found.tiff.parse(file, reason);
        found.hasXMP = found.tiff.hasXMP();
        found.hasIIM = found.tiff.hasIPTC();
        break;
    case Format::Damaged:
        found.damaged = true;
        reason = WriteReasonText::of("the file is not the picture its name says");
        break;
    case Format::Other:
        break;
    }
}

// The new file in place of the old one, unless the old one changed since it was read: then
// another program wrote it meanwhile, and its write must not be lost.
bool replaceFile(const std::string& path, const FileByteSource& old, const FileSplice& splice, bool& changedMeanwhile,
    std::string& reason, const MetadataFileWriter::BeforeReplace& aboutToReplace)
{
    auto writeSplice = [&](SafeFileWriter& writer, std::string& why) { return splice.writeTo(old, writer, why); };
    return replaceWhatWasRead(path, &old, writeSplice, changedMeanwhile, reason, aboutToReplace);
}

// The fields asked for and their twins: a datum that XMP and IPTC-IIM both hold changes in both
// containers the file has, so that they never disagree. The twins take the values in `record`.
// The keyword lists are each a block's own: a file's blocks gain and lose the words edited in
// each, which their callers give, and a copy of one list would replace the other's words. The
// program's new file takes them as twins, and so does the packet of a file that is no JPEG,
// where the IPTC keywords have no block of their own.
std::set<int> twinned(const std::set<int>& asked, const MBMetadata& given, MBMetadata& record, bool intoXMP, bool intoIIM,
    bool takesIIM, bool newFile)
{
    std::set<int> ids = asked;
    for (int id : asked) {
        bool isIIM = id >= firstIIMField && id <= lastIIMField;
        int twin = isIIM ? (intoXMP ? xmpTwinOfIPTCField(id) : 0) : (intoIIM ? iptcTwinOfField(id) : 0);
        bool ownBlock = KeywordListEdit::isListField(id) && !newFile && (!isIIM || takesIIM);
        if (!twin || asked.count(twin) || ownBlock)
            continue;
        auto value = given.fields.find(id);
        long long key = value == given.fields.end() ? 0 : value->second;
        record.fields[twin] = key;
        ids.insert(twin);
    }
    return ids;
}

// The keywords of the file's IPTC block; none for a file without one. A block that does not
// read is refused by its edit, before anything is written.
std::vector<std::string> iptcKeywordsOf(const Containers& containers)
{
    std::vector<std::string> words;
    std::string reason;
    if (containers.format == Format::JPEG) {
        const auto& resources = containers.jpeg.photoshopResources();
        readPhotoshopIPTCValues(resources.data(), resources.size(), IPTCFieldValues::keywordsDataset, words, reason);
    } else if (containers.format == Format::TIFF) {
        readIPTCRecordValues(containers.tiff.iptcRecord(), IPTCFieldValues::keywordsDataset, words, reason);
    }
    return words;
}

// The keyword lists the write gives the record's words, with the IPTC block's words before it.
KeywordHierarchy::ListsWritten listsWritten(const Containers& containers, const std::set<int>& xmpIDs, const std::set<int>& iimIDs)
{
    KeywordHierarchy::ListsWritten lists;
    lists.subject = xmpIDs.count(StaticMetadata_DCSUBJECT) > 0;
    lists.iptc = iimIDs.count(StaticMetadata_IPTCKeywords) > 0 && !containers.damaged;
    if (lists.iptc)
        lists.iptcBefore = iptcKeywordsOf(containers);
    return lists;
}

// The file's XMP: its own packet, or the sidecar of a file that has none; empty without either.
std::string packetOf(const Containers& containers, const String& path)
{
    if (containers.format == Format::JPEG && containers.jpeg.hasXMP())
        return containers.jpeg.xmpPacket();
    if (containers.format == Format::PNG && containers.png.hasXMP())
        return containers.png.xmpPacket();
    if (containers.format == Format::TIFF && containers.tiff.hasXMP())
        return containers.tiff.xmpPacket();
    std::string sidecar = sidecarOnDisk(path), old, reason;
    FileByteSource source;
    if (::access(sidecar.c_str(), F_OK) != 0 || !source.open(sidecar, reason) || !source.read(0, size_t(source.size()), old))
        return {};
    return old;
}

std::vector<std::string> subjectOf(const Containers& containers, const String& path)
{
    std::string packet = packetOf(containers, path);
    return packet.empty() ? std::vector<std::string>() : KeywordHierarchy::subjectOf(packet);
}

// The file's xmp:Rating text; none when its XMP holds none.
std::optional<String> ratingOf(const Containers& containers, const String& path)
{
    std::string packet = packetOf(containers, path);
    XMPMetaHandle meta;
    XMPStringHandle value;
    if (packet.empty() || !meta || !value || !registerXMPNamespaces() || !xmp_parse(meta.get(), packet.data(), packet.size())
        || !xmp_get_property(meta.get(), XMPNamespace::Basic, "xmp:Rating", value.get(), nullptr))
        return std::nullopt;
    return String(value.text().c_str());
}

// What the file's EXIF directory held of ratings before a marked rating edit.
constexpr int exifRatingNote = 0x70000112;

ExifRatingTags exifRatingTagsOf(const Containers& containers)
{
    if (containers.format == Format::JPEG)
        return ExifRatingTags::inJpegHead(containers.jpeg.head());
    if (containers.format == Format::TIFF)
        return containers.tiff.ratingTags();
    if (containers.format == Format::PNG)
        return containers.png.ratingTags();
    return {};
}

// The ratings other programs keep in the file's EXIF directory follow a rating given: they take
// its stars, and its undo gives them back what they held before it. None to write when the
// directory holds none, or when the undone edit never reached the file.
std::optional<ExifRatingTags::Values> exifRatingOf(const ExifRatingTags& tags, const RatingEdit& change,
    const std::optional<String>& given)
{
    if (!tags.any())
        return std::nullopt;
    if (!change.mark.isEmpty())
        ValuesBeforeEdit::ofMark(change.mark)->note(ValuesBeforeEdit::Holder::File, exifRatingNote, ExifRatingTags::asNoted(tags.held()));
    if (change.undoes.isEmpty())
        return ExifRatingTags::ofRating(given);
    std::optional<std::vector<String>> before = ValuesBeforeEdit::ofMark(change.undoes)->held(ValuesBeforeEdit::Holder::File, exifRatingNote);
    if (!before)
        return std::nullopt;
    return ExifRatingTags::ofNoted(*before);
}

std::optional<String> ratingField(const MBMetadata& record)
{
    auto given = record.fields.find(StaticMetadata_IPTCXapRating);
    if (given == record.fields.end() || !given->second)
        return std::nullopt;
    return MBMetadata::keyToString(given->second);
}

// A rating given as a marked edit takes its value by what the file holds now; one the record's
// field took (by a marked edit, or plainly) is written as it stands. The file's EXIF ratings
// follow either.
void resolveRatingEdit(const Containers& containers, const String& path, const std::set<int>& asked, MBMetadata& record,
    MetadataFields& resolved, std::optional<ExifRatingTags::Values>& exifRating)
{
    ExifRatingTags tags = exifRatingTagsOf(containers);
    auto edit = record.fields.find(RatingEdit::editField);
    if (edit == record.fields.end()) {
        // Without EXIF ratings there is nothing to follow, and the file's packet need not be read.
        if (!asked.count(StaticMetadata_IPTCXapRating) || !tags.any())
            return;
        std::optional<String> given = ratingField(record);
        // A rating written again as the file holds it (a field marked, a save of all) is no rating
        // given: the EXIF directory keeps its own.
        if (!record.pendingRatingEdit && given == ratingOf(containers, path))
            return;
        RatingEdit taken = record.pendingRatingEdit ? RatingEdit::ofText(MBMetadata::keyToString(record.pendingRatingEdit))
                                                    : RatingEdit {};
        exifRating = exifRatingOf(tags, taken, given);
        return;
    }
    RatingEdit change = RatingEdit::ofText(MBMetadata::keyToString(edit->second));
    record.fields.erase(edit);
    exifRating = exifRatingOf(tags, change, change.value);
    std::optional<String> rating = change.appliedTo(ValuesBeforeEdit::Holder::File, ratingOf(containers, path));
    long long key = rating ? MBMetadata::stringToKey(*rating) : 0;
    if (key)
        record.fields[StaticMetadata_IPTCXapRating] = key;
    else
        record.fields.erase(StaticMetadata_IPTCXapRating);
    resolved[StaticMetadata_IPTCXapRating] = key;
}

// Each keyword list the record holds as an edit of its words takes the edit on the words the
// file's block holds now; `resolved` receives what each list became, `lists` the edit's marks.
void resolveKeywordListEdits(const Containers& containers, const String& path, MBMetadata& record, MetadataFields& resolved,
    KeywordHierarchy::ListsWritten& lists)
{
    for (int list : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }) {
        auto edit = record.fields.find(KeywordListEdit::editFieldOf(list));
        if (edit == record.fields.end())
            continue;
        KeywordListEdit change = KeywordListEdit::ofText(MBMetadata::keyToString(edit->second));
        record.fields.erase(edit);
        lists.mark = change.mark.asCString();
        lists.undoes = change.undoes.asCString();
        std::vector<std::string> held = list == StaticMetadata_IPTCKeywords ? iptcKeywordsOf(containers) : subjectOf(containers, path);
        std::vector<String> words;
        for (const std::string& word : held)
            words.push_back(String(word.c_str()));
        std::vector<String> edited = change.appliedToList(ValuesBeforeEdit::Holder::File, list, words);
        // A block without words stays without them.
        long long key = held.empty() && edited.empty() ? 0 : MBMetadata::stringToKey(KeywordListEdit::joined(edited));
        if (key)
            record.fields[list] = key;
        else
            record.fields.erase(list);
        resolved[list] = key;
    }
}

// Under a marked keyword edit the file notes which of its blocks it held as it took it, and
// whether it had a sidecar, so that the write undoing the edit knows the blocks that came with it.
constexpr int blocksHeldNote = 0x70000111;
const char* const packetBlock = "XMP";
const char* const iptcBlock = "IPTC";
const char* const sidecarBlock = "sidecar";

void noteBlocksHeld(const Containers& containers, const String& path, KeywordHierarchy::ListsWritten& lists)
{
    if (containers.damaged)
        return;
    if (!lists.mark.empty()) {
        std::vector<String> held;
        if (containers.hasXMP)
            held.push_back(String(packetBlock));
        if (containers.hasIIM)
            held.push_back(String(iptcBlock));
        if (::access(sidecarOnDisk(path).c_str(), F_OK) == 0)
            held.push_back(String(sidecarBlock));
        ValuesBeforeEdit::ofMark(String(lists.mark.c_str()))->note(ValuesBeforeEdit::Holder::File, blocksHeldNote, held);
    }
    if (lists.undoes.empty())
        return;
    std::optional<std::vector<String>> held =
        ValuesBeforeEdit::ofMark(String(lists.undoes.c_str()))->held(ValuesBeforeEdit::Holder::File, blocksHeldNote);
    auto cameWith = [&](const char* block) { return held && std::find(held->begin(), held->end(), String(block)) == held->end(); };
    lists.packetCameWithUndone = cameWith(packetBlock);
    lists.iptcCameWithUndone = cameWith(iptcBlock);
    lists.sidecarCameWithUndone = cameWith(sidecarBlock);
}

} // namespace

MetadataWriteResult MetadataFileWriter::writeAll(const String& path, const MBMetadata& record)
{
    std::set<int> ids;
    for (const auto& [id, key] : record.fields)
        ids.insert(id);
    return writeAttempts(path, record, ids, true);
}

bool MetadataFileWriter::writeSidecar(const String& path, const MBMetadata& record, const std::set<int>& ids,
    std::string& reason)
{
    Skipped skipped;
    std::set<int> xmpIDs = XMPFieldEdits::xmpFieldsOf(ids);
    KeywordHierarchy::ListsWritten lists;
    lists.subject = xmpIDs.count(StaticMetadata_DCSUBJECT) > 0;
    return sidecarOf(path, record, xmpIDs, lists, skipped, reason);
}

MetadataWriteResult MetadataFileWriter::write(const String& path, const MBMetadata& record, const std::set<int>& ids,
    const BeforeReplace& aboutToReplace)
{
    return writeAttempts(path, record, ids, false, aboutToReplace);
}

MetadataWriteResult MetadataFileWriter::writeAttempts(const String& path, const MBMetadata& record, const std::set<int>& ids,
    bool newFile, const BeforeReplace& aboutToReplace)
{
    // A file another program wrote while it was rebuilt is written again from what it holds now.
    bool changedMeanwhile = false;
    bool changedByOthers = false;
    MetadataWriteResult result;
    for (int attempt = 0; attempt < changedFileAttempts && (attempt == 0 || changedMeanwhile); ++attempt) {
        result = writeWithTwins(path, record, ids, newFile, changedMeanwhile, aboutToReplace);
        changedByOthers = changedByOthers || changedMeanwhile || result.changedByOthers;
    }
    result.changedByOthers = changedByOthers;
    if (changedMeanwhile)
        result.message = WriteReasonText::of("another program kept changing the file while its metadata was written; nothing was written");
    // The twins written beside the fields asked for are no fields the caller changed.
    std::erase_if(result.written, [&](int id) { return !ids.count(id); });
    return result;
}

MetadataWriteResult MetadataFileWriter::writeWithTwins(const String& path, const MBMetadata& given, const std::set<int>& asked,
    bool newFile, bool& changedMeanwhile, const BeforeReplace& aboutToReplace)
{
    MetadataWriteResult result;
    changedMeanwhile = false;
    if (std::none_of(asked.begin(), asked.end(), hasWrittenForm))
        return result;

    std::string systemPath = stringToASCIIPath(path);
    std::string reason;
    FileByteSource file;
    if (!file.open(systemPath, reason)) {
        result.where = MetadataWriteResult::Where::Failed;
        result.message = ::access(systemPath.c_str(), F_OK) == 0 ? reason : WriteReasonText::of("the file is missing");
        return result;
    }
    Containers containers;
    readContainers(file, path, containers, reason);
    // Every JPEG and TIFF file takes IPTC-IIM, whatever its name: its two containers must not disagree.
    bool takesIIM = containers.format == Format::JPEG || containers.format == Format::TIFF;
    MBMetadata record;
    record.fields = given.fields;
    record.pendingRatingEdit = given.pendingRatingEdit;
    KeywordHierarchy::ListsWritten marks;
    std::optional<ExifRatingTags::Values> exifRating;
    if (!containers.damaged) {
        resolveKeywordListEdits(containers, path, record, result.resolvedEdits, marks);
        resolveRatingEdit(containers, path, asked, record, result.resolvedEdits, exifRating);
        noteBlocksHeld(containers, path, marks);
    }
    // What the file and its record held before a marked edit is on the disk before the file
    // takes the edit: an undo cut off by a kill is resolved by it at the next start.
    ValuesBeforeEditLog::sync();
    // The program's new file takes every datum in both forms; a user's file only in the forms it has.
    bool intoXMP = newFile || !(takesIIM && !containers.hasXMP);
    bool intoIIM = takesIIM && (newFile || containers.hasIIM);
    MBMetadata resolved;
    resolved.fields = record.fields;
    std::set<int> ids = twinned(asked, resolved, record, intoXMP, intoIIM, takesIIM, newFile);
    std::set<int> xmpIDs = XMPFieldEdits::xmpFieldsOf(ids);
    std::set<int> iimIDs;
    if (takesIIM) {
        std::copy_if(ids.begin(), ids.end(), std::inserter(iimIDs, iimIDs.end()), isWrittenIIMField);
    }
    if (xmpIDs.empty() && iimIDs.empty())
        return result;

    KeywordHierarchy::ListsWritten lists = listsWritten(containers, xmpIDs, iimIDs);
    lists.mark = marks.mark;
    lists.undoes = marks.undoes;
    lists.packetCameWithUndone = marks.packetCameWithUndone;
    lists.iptcCameWithUndone = marks.iptcCameWithUndone;
    lists.sidecarCameWithUndone = marks.sidecarCameWithUndone;
    Skipped skipped;
    FileSplice rebuilt(file.size());
    bool inFile = false;
    // A file whose own structure does not read is damaged; a packet that cannot be edited safely
    // leaves the file to its sidecar.
    bool damaged = containers.damaged;
    if (!damaged) {
        switch (containers.format) {
        case Format::JPEG:
            inFile = rebuildJpeg(containers.jpeg, record, xmpIDs, iimIDs, lists, exifRating ? &*exifRating : nullptr,
                rebuilt, skipped, reason);
            break;
        case Format::PNG:
            inFile = rebuildPng(containers.png, record, xmpIDs, lists, exifRating ? &*exifRating : nullptr, rebuilt, skipped,
                reason);
            break;
        case Format::TIFF:
            inFile = rebuildTiff(containers.tiff, record, xmpIDs, iimIDs, lists, exifRating ? &*exifRating : nullptr,
                rebuilt, skipped, reason);
            break;
        default:
            // Such files always keep their XMP beside them: nothing to tell.
            break;
        }
    }
    if (damaged) {
        result.where = MetadataWriteResult::Where::Failed;
        result.message = WriteReasonText::of("nothing was written: %1", reason);
        return result;
    }
    if (inFile) {
        bool changed = false;
        if (replaceFile(systemPath, file, rebuilt, changed, reason, aboutToReplace)) {
            result.where = MetadataWriteResult::Where::File;
            result.written = xmpIDs;
            result.written.insert(iimIDs.begin(), iimIDs.end());
            // The step wrote the file, not the sidecar: a sidecar beside it is another program's.
            KeywordHierarchy::ListsWritten besideFile = lists;
            besideFile.sidecarCameWithUndone = false;
            if ((!xmpIDs.empty() || lists.iptc) && hasSidecar(path)
                && !sidecarOf(path, record, xmpIDs, besideFile, skipped, reason, &result.changedByOthers)) {
                result.where = MetadataWriteResult::Where::Failed;
                result.message = WriteReasonText::of("the file was written, but %1", reason);
            }
            noteSkipped(result, skipped);
            creditTwins(result, asked, xmpIDs, iimIDs);
            return result;
        }
        if (changed || !file.isUnchangedAt(systemPath)) {
            result.where = MetadataWriteResult::Where::Failed;
            result.message = WriteReasonText::of("another program changed the file while its metadata was written; nothing was written");
            changedMeanwhile = true;
            return result;
        }
        reason = WriteReasonText::of("the file could not be written: %1", reason);
    }
    // The file stays as it was; its XMP goes to the sidecar.
    std::string why = reason;
    skipped.clear();
    if (xmpIDs.empty() || !sidecarOf(path, record, xmpIDs, lists, skipped, reason, &result.changedByOthers)) {
        result.where = MetadataWriteResult::Where::Failed;
        result.message = WriteReasonText::of("nothing was written: %1", xmpIDs.empty() ? why : why.empty() ? reason : why + "; " + reason);
        return result;
    }
    result.where = MetadataWriteResult::Where::Sidecar;
    result.written = xmpIDs;
    if (!why.empty())
        result.message = WriteReasonText::of("written to the sidecar, because %1", why);
    if (!iimIDs.empty())
        result.message += (result.message.empty() ? "" : " ") + WriteReasonText::of("(the IPTC-IIM fields were not written)");
    noteSkipped(result, skipped);
    creditTwins(result, asked, xmpIDs, iimIDs);
    return result;
}

} // namespace orvel
