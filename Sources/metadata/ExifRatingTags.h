#pragma once

#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

// The ratings other programs keep in the first directory of a TIFF structure (an EXIF block's
// or a TIFF file's own): Rating (0x4746, stars) and RatingPercent (0x4749), each a single SHORT
// or LONG held in its entry. A rating given rewrites them where they stand, so nothing else of
// the file moves; a directory that holds neither gets none.
class ExifRatingTags {
public:
    struct Values {
        std::optional<uint32_t> stars;
        std::optional<uint32_t> percent;
        bool operator==(const Values&) const = default;
    };

    // The entries among the `count` directory entries that begin at `entriesAt` in `bytes`.
    static ExifRatingTags inDirectory(const std::string& bytes, size_t entriesAt, uint16_t count, bool littleEndian);
    // Those of the TIFF structure (byte order, 42, first directory's offset) that fills
    // [tiff, end) of `bytes`, as a PNG file's EXIF chunk holds one.
    static ExifRatingTags inTiffStructure(const std::string& bytes, size_t tiff, size_t end);
    // Those of a JPEG file's head: the first directory of its first EXIF segment.
    static ExifRatingTags inJpegHead(const std::string& head);

    bool any() const { return m_stars.found || m_percent.found; }
    // What the entries hold; none for an entry the directory lacks.
    Values held() const;
    // What the entries take for a rating text of the program's ("0" to "5"): a rejection, a
    // rating removed or a text that is no rating give no stars.
    static Values ofRating(const std::optional<String>& rating);

    // The new bytes of each entry's value for `values`, at their place in the bytes the entries
    // were found in; an entry lacking, or with no value given, takes none.
    struct Patch {
        size_t at;
        std::string bytes;
    };
    std::vector<Patch> patches(const Values& values) const;
    void write(std::string& bytes, const Values& values) const;

    // Values as the notes of an edit keep them: one text each, empty for none.
    static std::vector<String> asNoted(const Values& values);
    static Values ofNoted(const std::vector<String>& noted);

private:
    struct Entry {
        bool found { false };
        size_t valueAt { 0 };
        uint16_t type { 0 };
        uint32_t value { 0 };
    };

    std::string bytesOf(const Entry& entry, uint32_t value) const;

    bool m_littleEndian { true };
    Entry m_stars;
    Entry m_percent;
};

} // namespace orvel
