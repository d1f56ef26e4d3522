#pragma once

#include "metadata/ExifRatingTags.h"

#include <string>

namespace orvel {

class ByteSource;
class FileSplice;

// The XMP packet of a PNG file (its "XML:com.adobe.xmp" text chunk) read in place, and the file
// rebuilt with a new one; every other chunk is copied as it was. Only the chunk headers and the
// XMP chunk are read, never the image data.
class PngMetadataChunks {
public:
    // False, with the reason, when the bytes are no PNG file whose chunks can be walked.
    bool parse(const ByteSource& file, std::string& reason);

    bool hasXMP() const { return m_xmpBegin != 0; }
    const std::string& xmpPacket() const { return m_xmpPacket; }

    // The file with the packet in an uncompressed iTXt chunk, where the old one stood or else
    // before the image data; an empty packet leaves the chunk out.
    void rebuild(const std::string& packet, FileSplice& out) const;

    // The ratings of the first directory of the file's EXIF chunk (eXIf); none without one.
    ExifRatingTags ratingTags() const;
    // The EXIF chunk with its ratings given `values`, in place, its checksum made anew.
    void rebuildExif(const ExifRatingTags::Values& values, FileSplice& out) const;

private:
    size_t m_xmpBegin { 0 };
    size_t m_xmpEnd { 0 };
    size_t m_firstImageData { 0 };
    std::string m_xmpPacket;
    size_t m_exifBegin { 0 };
    std::string m_exifData;
};

} // namespace orvel
