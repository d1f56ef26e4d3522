/*
 * Reads the metadata tags of a TIFF file's first directory and plans their replacement as splices
 * and appended bytes. Parsing must succeed first, since it fixes the byte order, the directory's
 * position and the old values' places that a rebuild relies on. A rebuild places the new values
 * first, then picks one of three ways to update the directory: patch entries in place, close the
 * gaps of removed entries, or write a longer directory at the end. The running file end and the
 * appended bytes pass through these steps together, because new offsets are computed from both.
 */
#include "metadata/TiffMetadataTag.h"

#include "metadata/ByteSource.h"
#include "metadata/FileSplice.h"
#include "metadata/WriteReasonText.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

constexpr uint16_t xmpTag = 700;
constexpr uint16_t iptcTag = 33723;
constexpr uint16_t photoshopTag = 34377;
constexpr uint16_t typeByte = 1;
constexpr uint16_t typeLong = 4;
constexpr uint16_t typeUndefined = 7;
// Tag number (2 bytes), type (2), count (4), then the value or its offset (4).
constexpr size_t entrySize = 12;
// Offsets of a classic TIFF file are 32 bits.
constexpr long long largestOffset = 0xFFFFFFF0LL;
// A packet larger than this is no packet of metadata.
constexpr uint32_t largestPacket = 64u << 20;

// Callers pass only byte, undefined or long here: parse turns away other types before a tag is
// read.
size_t unitSize(uint16_t type) { return type == typeLong ? 4 : 1; }

} // namespace

// Going through unsigned char keeps a byte such as 0xBC from being sign-extended into the high
// bits.
uint16_t TiffMetadataTag::read16(const std::string& bytes, size_t at) const
{
    auto byte = [&](size_t i) { return uint16_t(static_cast<unsigned char>(bytes[at + i])); };
    return m_littleEndian ? uint16_t(byte(0) | byte(1) << 8) : uint16_t(byte(0) << 8 | byte(1));
}

// The bytes are widened to 32 unsigned bits before the shifts, so a top byte of 0x80 or more does
// not overflow an int.
uint32_t TiffMetadataTag::read32(const std::string& bytes, size_t at) const
{
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return m_littleEndian ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                          : byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The inverse of read16: 700 (0x02BC) becomes BC 02 in a little-endian file and 02 BC in a
// big-endian one.
std::string TiffMetadataTag::bytes16(uint16_t value) const
{
    std::string out(2, '\0');
    out[0] = char(m_littleEndian ? value & 0xFF : value >> 8);
    out[1] = char(m_littleEndian ? value >> 8 : value & 0xFF);
    return out;
}

std::string TiffMetadataTag::bytes32(uint32_t value) const
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(m_littleEndian ? value >> (8 * i) & 0xFF : value >> (8 * (3 - i)) & 0xFF);
    return out;
}

// The value's bytes, checked against the file before anything is taken for them.
bool TiffMetadataTag::readTag(const ByteSource& file, size_t index, Tag& tag, std::string& reason)
{
    size_t entry = index * entrySize;
    tag.type = read16(m_entries, entry + 2);
    // The product needs 64 bits: 0x40000001 longs would wrap to 4 bytes in 32 bits and pass for a
    // value held in the entry.
    unsigned long long byteCount = (unsigned long long)read32(m_entries, entry + 4) * unitSize(tag.type);
    // TIFF keeps a value of up to four bytes in the entry itself, where the offset would stand.
    // Offset 0 records that, and no real value can start there because the header does.
    bool inEntry = byteCount <= 4;
    tag.offset = inEntry ? 0 : read32(m_entries, entry + 8);
    if (!inEntry && (tag.offset < 8 || (unsigned long long)tag.offset + byteCount > (unsigned long long)m_fileSize
            || byteCount > 0xFFFFFFFFull)) {
        reason = WriteReasonText::of("its value lies outside the file");
        return false;
    }
    if (byteCount > largestPacket) {
        reason = WriteReasonText::of("its value is too large to be metadata");
        return false;
    }
    tag.byteCount = uint32_t(byteCount);
    if (inEntry)
        tag.value = m_entries.substr(entry + 8, size_t(byteCount));
    else if (!file.read(tag.offset, tag.byteCount, tag.value)) {
        reason = WriteReasonText::of("its value does not read");
        return false;
    }
    // Set last, since a nonzero entry is what marks the tag as present; a failed read leaves it 0.
    // With the directory at 8, the entry of index 1 stands at 8 + 2 + 12 = 22.
    tag.entry = m_directory + 2 + entry;
    return true;
}

// Of tags that repeat a number, the first one read counts. A bad XMP tag fails the whole parse,
// while a bad IPTC or Photoshop tag is only remembered in m_iptcProblem, which rebuild reports
// when a new IPTC record is asked for.
bool TiffMetadataTag::parse(const ByteSource& file, std::string& reason)
{
    // Everything from an earlier parse is reset, as the loop below takes a tag only while its
    // entry is 0.
    m_xmp = Tag();
    m_xmp.number = xmpTag;
    m_xmp.newType = typeByte;
    m_iptc = Tag();
    m_iptc.number = iptcTag;
    m_iptc.newType = typeLong;
    m_photoshop = Tag();
    m_photoshop.number = photoshopTag;
    m_iptcProblem.clear();
    m_rating = ExifRatingTags();
    m_fileSize = file.size();
    std::string header;
    // The explicit length 4 matters: the signatures contain a zero byte, at which a plain C string
    // comparison would stop. BigTIFF has 43 in place of 42 ('*') and is refused here.
    if (!file.read(0, 8, header) || !(header.compare(0, 4, "II*\0", 4) == 0 || header.compare(0, 4, "MM\0*", 4) == 0)) {
        reason = WriteReasonText::of("the file is not a classic TIFF file");
        return false;
    }
    // The byte order must be known before the first read32 or read16.
    m_littleEndian = header[0] == 'I';
    m_directory = read32(header, 4);
    std::string count;
    // An offset below 8 would put the directory inside the header.
    if (m_directory < 8 || !file.read(m_directory, 2, count)) {
        reason = WriteReasonText::of("the TIFF file's first directory lies outside the file");
        return false;
    }
    m_entryCount = read16(count, 0);
    // The directory is a 2-byte count, 12 bytes an entry and the 4-byte offset of the next
    // directory. Ten entries at offset 8 end at 8 + 2 + 120 + 4 = 134. The sum is done in 64 bits
    // so a directory near 4 GB does not wrap.
    if (m_directory + 2LL + (long long)m_entryCount * (long long)entrySize + 4 > m_fileSize
        || !file.read(m_directory + 2LL, size_t(m_entryCount) * entrySize + 4, m_entries)) {
        reason = WriteReasonText::of("the TIFF file's first directory runs past the end of the file");
        return false;
    }
    m_rating = ExifRatingTags::inDirectory(m_entries, 0, m_entryCount, m_littleEndian);
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        uint16_t number = read16(m_entries, size_t(index) * entrySize);
        std::string why;
        if (number == xmpTag && !m_xmp.entry) {
            uint16_t type = read16(m_entries, size_t(index) * entrySize + 2);
            // Checked ahead of readTag to give its own reason, as the one below replaces whatever
            // readTag reports. For the two accepted types the count equals the bytes.
            if (read32(m_entries, size_t(index) * entrySize + 4) > largestPacket) {
                reason = WriteReasonText::of("the TIFF file's XMP tag is too large to be a packet");
                return false;
            }
            if ((type != typeByte && type != typeUndefined) || !readTag(file, index, m_xmp, why)) {
                reason = WriteReasonText::of("the TIFF file's XMP tag does not read");
                return false;
            }
        } else if (number == iptcTag && !m_iptc.entry) {
            uint16_t type = read16(m_entries, size_t(index) * entrySize + 2);
            // A tag that cannot be read keeps the file's IPTC out of the write, not its XMP.
            if (type != typeByte && type != typeUndefined && type != typeLong)
                m_iptcProblem = WriteReasonText::of("the TIFF file's IPTC tag has a type other programs do not write");
            else if (!readTag(file, index, m_iptc, why))
                m_iptcProblem = WriteReasonText::of("the TIFF file's IPTC tag does not read: %1", why);
        } else if (number == photoshopTag && !m_photoshop.entry) {
            uint16_t type = read16(m_entries, size_t(index) * entrySize + 2);
            // Resources that cannot be read could not take the new record's digest: the IPTC edit is refused.
            if ((type != typeByte && type != typeUndefined) || !readTag(file, index, m_photoshop, why)) {
                // With the entry at 0 and no value, photoshopResources() is empty and rebuild
                // refuses to replace the resources.
                m_photoshop.entry = 0;
                m_photoshop.value.clear();
                m_iptcProblem = WriteReasonText::of("the TIFF file's Photoshop resources do not read");
            }
        }
    }
    return true;
}

std::string TiffMetadataTag::padded(const Tag& tag, const std::string& value)
{
    // The outer remainder leaves whole values alone. For longs, 5 bytes get 3 zeros and make 8,
    // while 8 bytes get (4 - 0) % 4 = 0.
    size_t unit = unitSize(tag.writtenType());
    return value + std::string((unit - value.size() % unit) % unit, '\0');
}

// Tries the entry itself, then the old value's place, then the end of the file. On success
// entryValue holds the 10 bytes that follow the tag number in an entry: type, count, and the value
// or its offset.
bool TiffMetadataTag::place(const Tag& tag, const std::string& value, FileSplice& out, long long& end,
    std::string& appended, std::string& entryValue, std::string& reason) const
{
    std::string bytes = padded(tag, value);
    uint16_t type = tag.writtenType();
    // The count is in units of the type, not bytes: 8 bytes stored as longs count as 2.
    entryValue = bytes16(type) + bytes32(uint32_t(bytes.size() / unitSize(type)));
    if (bytes.size() <= 4) {
        entryValue += bytes + std::string(4 - bytes.size(), '\0');
        return true;
    }
    bool fitsOld = tag.offset && bytes.size() <= tag.byteCount;
    // The old value ended the file and nothing was added after it: it may grow where it stands.
    bool endsFile = tag.offset && tag.offset + (long long)tag.byteCount == end && end == m_fileSize && appended.empty();
    if (fitsOld || endsFile) {
        long long grownEnd = tag.offset + (long long)bytes.size();
        if (grownEnd > largestOffset) {
            reason = WriteReasonText::of("the TIFF file would grow past 4 GB");
            return false;
        }
        // What stays of the old value's room is cleared: no piece of it reads as metadata.
        if (bytes.size() < tag.byteCount)
            bytes.append(tag.byteCount - bytes.size(), '\0');
        if (!out.replace(tag.offset, tag.byteCount, std::move(bytes))) {
            reason = WriteReasonText::of("the TIFF file's metadata tags share their bytes");
            return false;
        }
        // A value that grew over the file's end moves `end`, so later values are placed after it.
        // In a 1000-byte file, 150 bytes over an old 100 at 900 give 1050; the next tag then no
        // longer sees `end` equal to the file size. A value that fits leaves `end` alone.
        end = std::max(end, grownEnd);
        entryValue += bytes32(uint32_t(tag.offset));
        return true;
    }
    // TIFF wants values on even offsets: with `end` at 1001 and nothing appended, one zero byte
    // goes first and the value starts at 1002.
    if ((end + (long long)appended.size()) % 2)
        appended += '\0';
    // This holds only if `appended` is written directly after `end`, in this order, which rebuild
    // does once all values are placed.
    long long offset = end + (long long)appended.size();
    if (offset + (long long)bytes.size() > largestOffset) {
        reason = WriteReasonText::of("the TIFF file would grow past 4 GB");
        return false;
    }
    appended += bytes;
    entryValue += bytes32(uint32_t(offset));
    return true;
}

// Goes by number, so repeated entries of a removed tag leave the directory too.
bool TiffMetadataTag::isGone(uint16_t number, Gone gone) const
{
    return (gone.xmp && number == m_xmp.number) || (gone.iptc && number == m_iptc.number);
}

bool TiffMetadataTag::clearGoneValues(Gone gone, FileSplice& out, std::string& reason) const
{
    for (const Tag* tag : { &m_xmp, &m_iptc }) {
        // A value held in its entry has no bytes elsewhere to clear.
        if (!isGone(tag->number, gone) || !tag->offset)
            continue;
        if (!out.replace(tag->offset, tag->byteCount, std::string(tag->byteCount, '\0'))) {
            reason = WriteReasonText::of("the TIFF file's metadata tags share their bytes");
            return false;
        }
    }
    return true;
}

// The block keeps its exact size, so nothing after it moves. Ten entries with one gone give 2 +
// 108 + 4 bytes and 12 zeros, the same 126 as before.
bool TiffMetadataTag::writeShorterDirectory(const std::string& entries, const Placement* placements, size_t count,
    Gone gone, FileSplice& out, std::string& reason) const
{
    std::string directory;
    uint16_t kept = 0;
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        size_t entry = size_t(index) * entrySize;
        uint16_t number = read16(entries, entry);
        if (isGone(number, gone))
            continue;
        ++kept;
        const Placement* changed = nullptr;
        // Matched by position rather than number, so a second entry with the same tag number is
        // copied as it was.
        for (size_t i = 0; i < count; ++i)
            if (placements[i].tag->entry == m_directory + 2 + entry)
                changed = &placements[i];
        if (changed)
            directory += bytes16(number) + changed->entryValue;
        else
            directory.append(entries, entry, entrySize);
    }
    // The next directory's offset must follow the last kept entry directly, or readers would lose
    // the file's further images.
    directory.append(entries, size_t(m_entryCount) * entrySize, 4);
    directory.append(size_t(m_entryCount - kept) * entrySize, '\0');
    if (!out.replace((long long)m_directory, (long long)directory.size() + 2, bytes16(kept) + directory)) {
        reason = WriteReasonText::of("the TIFF file's metadata tags share their bytes with its directory");
        return false;
    }
    return true;
}

// A directory holding the new entries as well, in tag order, written after the values; the
// header points to it.
bool TiffMetadataTag::writeNewDirectory(const std::string& entries, const Placement* placements, size_t count,
    Gone gone, FileSplice& out, long long end, std::string& appended, std::string& reason) const
{
    // Placements whose tag has no entry yet need a new one; the others only change theirs.
    size_t added = 0;
    for (size_t i = 0; i < count; ++i)
        added += placements[i].tag->entry ? 0 : 1;
    size_t taken = size_t(gone.xmp) + size_t(gone.iptc);
    if (m_entryCount + added > 0xFFFF) {
        reason = WriteReasonText::of("the TIFF file's first directory cannot take another entry");
        return false;
    }
    // A directory must also begin on an even offset.
    if ((end + (long long)appended.size()) % 2)
        appended += '\0';
    long long directory = end + (long long)appended.size();
    if (directory > largestOffset) {
        reason = WriteReasonText::of("the TIFF file's first directory cannot take another entry");
        return false;
    }
    auto placementOf = [&](uint16_t number) -> const Placement* {
        for (size_t i = 0; i < count; ++i)
            if (placements[i].tag->number == number)
                return &placements[i];
        return nullptr;
    };
    // A removed tag has an entry and an added one has none, so the two counts do not overlap: 10
    // entries with one added and one removed stay 10.
    appended += bytes16(uint16_t(m_entryCount + added - taken));
    std::vector<bool> placed(count, false);
    // TIFF wants entries in ascending tag order. Among 256, 700 and 34377, a new 33723 is written
    // when the loop reaches 34377. The parameter is 32 bits wide so that the last call can pass a
    // number above every 16-bit tag.
    auto appendNewEntriesBefore = [&](uint32_t number) {
        for (size_t i = 0; i < count; ++i) {
            if (!placed[i] && !placements[i].tag->entry && placements[i].tag->number < number) {
                appended += bytes16(placements[i].tag->number) + placements[i].entryValue;
                placed[i] = true;
            }
        }
    };
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        size_t entry = size_t(index) * entrySize;
        uint16_t number = read16(entries, entry);
        // Runs before the check for removed tags, so that a new entry keeps its place even when
        // the entry it precedes goes.
        appendNewEntriesBefore(number);
        if (isGone(number, gone))
            continue;
        const Placement* changed = placementOf(number);
        if (changed && changed->tag->entry == m_directory + 2 + entry)
            appended += bytes16(number) + changed->entryValue;
        else
            appended.append(entries, entry, entrySize);
    }
    // Writes the new entries that sort after the last old one, or all of them when the directory
    // was empty.
    appendNewEntriesBefore(0x10000);
    appended.append(entries, size_t(m_entryCount) * entrySize, 4);
    out.append(std::move(appended));
    // Bytes 4 to 7 of the header hold the first directory's offset; the old directory is no longer
    // pointed to from there.
    return out.replace(4, 4, bytes32(uint32_t(directory)));
}

// When this returns false, `out` may already hold some of the replacements.
bool TiffMetadataTag::rebuild(const std::string* packet, const std::string* iptc, FileSplice& out, std::string& reason,
    const std::string* photoshop, Gone gone, const ExifRatingTags::Values* rating) const
{
    // Removing a tag the file lacks is no removal: it must not lower the entry count or cause the
    // directory to be rewritten.
    gone.xmp = gone.xmp && m_xmp.entry;
    gone.iptc = gone.iptc && m_iptc.entry;
    // Removal wins over a new value given for the same tag.
    if (gone.xmp)
        packet = nullptr;
    if (gone.iptc)
        iptc = nullptr;
    if (iptc && !m_iptcProblem.empty()) {
        reason = m_iptcProblem;
        return false;
    }
    if (photoshop && !m_photoshop.entry) {
        reason = WriteReasonText::of("the TIFF file has no Photoshop resources to replace");
        return false;
    }
    Placement placements[3];
    size_t count = 0;
    long long end = m_fileSize;
    std::string appended;
    bool anyNewEntry = false;
    // The pairs stand in ascending tag order, which writeNewDirectory relies on when several new
    // entries go into the same gap. Each pair fills at most one of the three placements.
    for (auto [tag, value] : { std::pair { &m_xmp, packet }, std::pair { &m_iptc, iptc }, std::pair { &m_photoshop, photoshop } }) {
        if (!value)
            continue;
        Placement& placement = placements[count++];
        placement.tag = tag;
        if (!place(*tag, *value, out, end, appended, placement.entryValue, reason))
            return false;
        anyNewEntry = anyNewEntry || !tag->entry;
    }
    if ((gone.xmp || gone.iptc) && !clearGoneValues(gone, out, reason))
        return false;
    // A copy, as parsed state stays untouched. Both paths that rewrite the directory take the
    // ratings from it; the in-place path below uses patches instead.
    std::string entries = m_entries;
    if (rating)
        m_rating.write(entries, *rating);
    // Tested before removals, because the new directory also leaves out the tags that go, while
    // the shorter one has no room for an added entry.
    if (anyNewEntry)
        return writeNewDirectory(entries, placements, count, gone, out, end, appended, reason);
    if (gone.xmp || gone.iptc) {
        out.append(std::move(appended));
        return writeShorterDirectory(entries, placements, count, gone, out, reason);
    }
    // The ratings' entries are not the metadata tags' own: their values are rewritten apart.
    if (rating) {
        for (const ExifRatingTags::Patch& patch : m_rating.patches(*rating)) {
            if (!out.replace((long long)m_directory + 2 + (long long)patch.at, (long long)patch.bytes.size(), patch.bytes)) {
                reason = WriteReasonText::of("the TIFF file's rating shares its bytes with its metadata tags");
                return false;
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        // The tag number stays and the 10 bytes after it are replaced: 2 of type, 4 of count, 4 of
        // value or offset.
        if (!out.replace((long long)placements[i].tag->entry + 2, 10, placements[i].entryValue)) {
            reason = WriteReasonText::of("the TIFF file's metadata tags share their bytes");
            return false;
        }
    }
    out.append(std::move(appended));
    return true;
}

} // namespace orvel
