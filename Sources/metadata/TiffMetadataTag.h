#pragma once

#include "metadata/ExifRatingTags.h"

#include <cstdint>
#include <string>

namespace orvel {

class ByteSource;
class FileSplice;

// The metadata tags of a TIFF file's first image directory, the XMP packet (tag 700), the
// IPTC-IIM record (tag 33723) and the Photoshop image resources (tag 34377), read in place, and the file rebuilt with new ones. Nothing else of
// the file moves, so that every offset other programs stored in it stays true: a new value that
// fits the room of the old one is written there; a larger one goes after the file's end (or over
// the old one when that ended the file), and only the tag's entry (or, for a new tag, the
// directory, written anew after the values) points to it. A tag keeps the type it had. Only the
// header, the first directory and the three values are read.
class TiffMetadataTag {
public:
    // False, with the reason, when the bytes are no classic TIFF file whose first directory reads.
    bool parse(const ByteSource& file, std::string& reason);

    bool hasXMP() const { return m_xmp.entry != 0; }
    const std::string& xmpPacket() const { return m_xmp.value; }
    bool hasIPTC() const { return m_iptc.entry != 0; }
    // The IIM datasets as stored, with the zero bytes that pad them to whole units of their type.
    const std::string& iptcRecord() const { return m_iptc.value; }
    // The record as the IPTC tag stores it, padded to whole values of its type.
    std::string iptcAsStored(const std::string& record) const { return padded(m_iptc, record); }
    // Empty when the file has no Photoshop resources, or they do not read.
    const std::string& photoshopResources() const { return m_photoshop.value; }
    // The ratings other programs keep in the first directory.
    const ExifRatingTags& ratingTags() const { return m_rating; }

    // The tags a rebuild takes out of the directory, with their values.
    struct Gone {
        bool xmp;
        bool iptc;
    };

    // The file with the given packet, record and resources in place of the old ones (null keeps
    // them; resources are only replaced, never added), without the tags `gone` names, and with
    // the directory's ratings set to `rating` where it holds them.
    bool rebuild(const std::string* packet, const std::string* iptc, FileSplice& out, std::string& reason,
        const std::string* photoshop = nullptr, Gone gone = { false, false },
        const ExifRatingTags::Values* rating = nullptr) const;

private:
    struct Tag {
        uint16_t number { 0 };
        // The type a new tag is given, as other programs write it.
        uint16_t newType { 0 };
        // Where its entry stands in the file; 0 when the directory has none.
        size_t entry { 0 };
        uint16_t type { 0 };
        // Where the value's bytes stand (0 when in the entry), and their count.
        long long offset { 0 };
        uint32_t byteCount { 0 };
        std::string value;

        uint16_t writtenType() const { return entry ? type : newType; }
    };
    // Where a new value goes and the entry that points to it.
    struct Placement {
        const Tag* tag;
        std::string entryValue;
    };

    bool readTag(const ByteSource& file, size_t index, Tag& tag, std::string& reason);
    // The value as the tag's type holds it: whole units, the last padded with zero bytes.
    static std::string padded(const Tag& tag, const std::string& value);
    // Places the value in `out`, growing `end` (the new file's end before `appended`) as needed.
    bool place(const Tag& tag, const std::string& value, FileSplice& out, long long& end, std::string& appended,
        std::string& entryValue, std::string& reason) const;
    bool writeNewDirectory(const std::string& entries, const Placement* placements, size_t count, Gone gone,
        FileSplice& out, long long end, std::string& appended, std::string& reason) const;
    bool isGone(uint16_t number, Gone gone) const;
    // The values of the tags that go cleared: no piece of them reads as metadata.
    bool clearGoneValues(Gone gone, FileSplice& out, std::string& reason) const;
    // The directory rewritten where it stands without the entries of the tags that go, their
    // values and the room the entries leave cleared.
    bool writeShorterDirectory(const std::string& entries, const Placement* placements, size_t count, Gone gone,
        FileSplice& out, std::string& reason) const;

    uint16_t read16(const std::string& bytes, size_t at) const;
    uint32_t read32(const std::string& bytes, size_t at) const;
    std::string bytes16(uint16_t value) const;
    std::string bytes32(uint32_t value) const;

    bool m_littleEndian { true };
    long long m_fileSize { 0 };
    uint32_t m_directory { 0 };
    uint16_t m_entryCount { 0 };
    // The directory's entries and the offset of the next directory, as read.
    std::string m_entries;
    Tag m_xmp;
    Tag m_iptc;
    Tag m_photoshop;
    ExifRatingTags m_rating;
    // Why the IPTC tag cannot be edited; empty when it can (or there is none).
    std::string m_iptcProblem;
};

} // namespace orvel
