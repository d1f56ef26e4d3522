#pragma once

#include "core/String.h"
#include "platform/linux/File.h"

#include <cstdint>
#include <vector>

namespace orvel {

class Canvas;

// One JPEG segment as read: its two length bytes followed by its payload.
struct Section_t {
    // From malloc, freed with free.
    unsigned char* data;
    // The marker's code byte.
    int type;
    // The stored length: payload plus the two length bytes.
    int size;
};

// Reads the thumbnail that a camera embeds in a JPEG file's EXIF block, without decoding the
// image: the segments up to the start of scan, then the EXIF directories to the thumbnail's
// offset and length. The file is untrusted: every length and offset is checked against what
// was read, and a damaged file only leaves `thumbnail` null.
//
// All the work happens in the constructor; the user takes `thumbnail` (retaining it) and
// deletes the reader.
class QuickJPegExtractInfo {
public:
    explicit QuickJPegExtractInfo(String path);
    virtual ~QuickJPegExtractInfo();

    QuickJPegExtractInfo(const QuickJPegExtractInfo&) = delete;
    QuickJPegExtractInfo& operator=(const QuickJPegExtractInfo&) = delete;

    // At most 128 x 128, holding one reference of the reader; null when there is none.
    Canvas* thumbnail { nullptr };

    // The side of the largest thumbnail kept; larger ones are scaled down.
    static constexpr int maxThumbnailSide = 128;

    struct ImageInfo {
        // Counted from the TIFF header of the EXIF block; 0: no thumbnail.
        uint32_t thumbnailOffset { 0 };
        uint32_t thumbnailLength { 0 };
        // The EXIF block whose directories gave them, owned by its section.
        const unsigned char* thumbnailBlock { nullptr };
    };
    ImageInfo imageInfo;

    bool ReadJpegFile(String path);
    bool ReadJpegSections();
    void process_EXIF(unsigned char* block, unsigned int length);
    void ProcessExifDir(unsigned char* dirStart, unsigned char* offsetBase, unsigned int exifLength, int nestingLevel);
    double ConvertAnyFormat(void* value, int format);
    void ExtractThumbnail();

    // In the byte order of the EXIF block last read.
    int Get16u(void* bytes);
    int Get32s(void* bytes);
    unsigned Get32u(void* bytes);
    void Put16u(void* bytes, unsigned short value);
    void Put32u(void* bytes, unsigned int value);

    // Records in use are those below `sectionCount`.
    void CheckSectionsAllocated();
    void DiscardData();
    void ResetJpgfile();
    Section_t* FindSection(int type);
    bool RemoveSectionType(int type);
    bool RemoveUnknownSections();
    // Throws the C string "Too few sections!" when fewer records are in use than the
    // position it inserts at (0 for APP1, else 2).
    Section_t* CreateSection(int type, unsigned char* data, int size);

    const std::vector<Section_t>& allSections() const { return sections; }
    int sectionsInUse() const { return sectionCount; }

private:
    void removeSectionAt(int index);
    bool readByte(int& byte);
    void processExifDirAt(const unsigned char* base, uint32_t length, uint32_t dirOffset, int nestingLevel);

    File file;
    std::vector<Section_t> sections;
    int sectionCount { 0 };
    int exifBigEndian { 0 };
    // Directories already read in the current EXIF block: a directory offset that leads back
    // to one of them is not followed again, so a looping file cannot multiply the walk.
    std::vector<uint32_t> visitedDirectories;
};

// A 16-bit big-endian number, JPEG's own order.
int Get16m(void const* bytes);

} // namespace orvel
