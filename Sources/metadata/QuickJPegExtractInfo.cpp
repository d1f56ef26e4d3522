/*
 * Reads a JPEG file segment by segment up to the start of scan, follows the EXIF directories to
 * the embedded thumbnail, and decodes that into a small canvas. The constructor drives it all:
 * `ReadJpegFile` fills the section records, `process_EXIF` notes the thumbnail's place in
 * `imageInfo` as each APP1 segment arrives, and `ExtractThumbnail` copies and decodes the bytes.
 * `imageInfo` points into memory owned by a section, so extraction has to come before
 * `DiscardData`. The remaining methods look up, remove or insert section records while keeping
 * `sectionCount` and the vector in step.
 */
#include "metadata/QuickJPegExtractInfo.h"

#include "core/Data.h"
#include "metadata/XMPManager.h"
#include "render/Canvas.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvel {

namespace {

constexpr int markerStartOfScan = 0xDA;
constexpr int markerEndOfImage = 0xD9;
constexpr int markerAPP0 = 0xE0;
constexpr int markerAPP1 = 0xE1;
constexpr int markerAPP13 = 0xED;
constexpr int markerComment = 0xFE;

constexpr int maxFillBytes = 6;
// IFD0 is level 0; four levels of directories below it are read.
constexpr int maxNestingLevel = 5;
// Keeps one entry's byte count small: with the widest format of 8 bytes it is at most 524288.
constexpr uint32_t maxComponents = 65536;

constexpr uint16_t tagThumbnailOffset = 0x0201;
constexpr uint16_t tagThumbnailLength = 0x0202;
constexpr uint16_t tagExifIFD = 0x8769;
constexpr uint16_t tagInteropIFD = 0xA005;
constexpr uint16_t tagMakerNote = 0x927C;

constexpr int lastFormat = 12;
// Bytes per component by EXIF format; format 0 counts none.
constexpr uint32_t bytesPerFormat[lastFormat + 1] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };

// Converting a double that is out of range to an integer is undefined in C++, so the ends are
// handled first: -1 gives 0, 5e9 gives 4294967295 and 12.7 gives 12.
uint32_t clampToUnsigned32(double value)
{
    if (!(value > 0)) // NaN too
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return uint32_t(value);
}

// Decides what `RemoveUnknownSections` keeps. Within 0xC0 to 0xCF, 0xC8 and 0xCC count as unknown,
// and so does any code not listed below.
bool isKnownSectionType(int type)
{
    if (type >= 0xC0 && type <= 0xCF)
        return type != 0xC8 && type != 0xCC;
    switch (type) {
    case 0xD8:
    case 0xD9:
    case 0xDA:
    case 0xDB:
    case 0xDD:
    case 0xE0:
    case 0xE1:
    case 0xED:
    case 0xFE:
        return true;
    default:
        return false;
    }
}

} // namespace

int Get16m(void const* bytes)
{
    auto b = static_cast<const unsigned char*>(bytes);
    return b[0] << 8 | b[1];
}

QuickJPegExtractInfo::QuickJPegExtractInfo(String path)
{
    if (!ReadJpegFile(path))
        return;
    // Must run while the sections are alive, because the thumbnail's bytes are still inside the
    // EXIF segment that `DiscardData` frees.
    ExtractThumbnail();
    DiscardData();
}

QuickJPegExtractInfo::~QuickJPegExtractInfo()
{
    // Gives back the reader's own reference; a user who retained the canvas keeps it.
    if (thumbnail)
        thumbnail->release();
    DiscardData();
}

// Depends on `exifBigEndian`, which `process_EXIF` sets from the block's byte order mark, so the
// result means nothing for a block whose mark has not been read.
int QuickJPegExtractInfo::Get16u(void* bytes)
{
    auto b = static_cast<const unsigned char*>(bytes);
    return exifBigEndian ? b[0] << 8 | b[1] : b[1] << 8 | b[0];
}

unsigned QuickJPegExtractInfo::Get32u(void* bytes)
{
    auto b = static_cast<const unsigned char*>(bytes);
    if (exifBigEndian)
        return unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3];
    return unsigned(b[3]) << 24 | unsigned(b[2]) << 16 | unsigned(b[1]) << 8 | b[0];
}

int QuickJPegExtractInfo::Get32s(void* bytes) { return int(Get32u(bytes)); }

void QuickJPegExtractInfo::Put16u(void* bytes, unsigned short value)
{
    auto b = static_cast<unsigned char*>(bytes);
    if (exifBigEndian) {
        b[0] = (unsigned char)(value >> 8);
        b[1] = (unsigned char)value;
    } else {
        b[0] = (unsigned char)value;
        b[1] = (unsigned char)(value >> 8);
    }
}

void QuickJPegExtractInfo::Put32u(void* bytes, unsigned int value)
{
    auto b = static_cast<unsigned char*>(bytes);
    // Writes what `Get32u` reads back under the same byte order. For 0x01020304 the first byte is
    // 01 in big-endian order (shift 24) and 04 in little-endian order (shift 0).
    for (int i = 0; i < 4; ++i) {
        int shift = exifBigEndian ? 24 - 8 * i : 8 * i;
        b[i] = (unsigned char)(value >> shift);
    }
}

bool QuickJPegExtractInfo::ReadJpegFile(String path)
{
    if (!file.open(path, FileReadOnly, false, false))
        return false;
    sectionCount = 0;
    bool result;
    // Whatever is thrown while reading counts as a damaged file, so the file still gets closed and
    // the segments read so far are freed below.
    try {
        result = ReadJpegSections();
    } catch (...) {
        result = false;
    }
    file.close();
    // A damaged file keeps nothing, its EXIF block included.
    if (!result)
        DiscardData();
    return result;
}

bool QuickJPegExtractInfo::readByte(int& byte)
{
    unsigned char b;
    if (file.read(&b, 1) != 1)
        return false;
    byte = b;
    return true;
}

bool QuickJPegExtractInfo::ReadJpegSections()
{
    int first, second;
    if (!readByte(first) || !readByte(second) || first != 0xFF || second != 0xD8)
        return false;
    for (;;) {
        // Ensures that the record at index `sectionCount` exists before it is assigned further
        // down.
        CheckSectionsAllocated();
        int code = 0;
        int fillBytes = 0;
        // Skips the FF bytes before the marker code. The marker's own FF is counted too, so six in
        // a row are accepted and a seventh fails.
        for (;;) {
            if (!readByte(code))
                return false;
            if (code != 0xFF)
                break;
            if (++fillBytes > maxFillBytes)
                return false;
        }
        int high, low;
        if (!readByte(high) || !readByte(low))
            return false;
        int length = high << 8 | low;
        // The stored length includes its own two bytes; a smaller value would make the read below
        // negative. A length of 16 leaves 14 payload bytes to read.
        if (length < 2)
            return false;
        auto data = static_cast<unsigned char*>(malloc(size_t(length)));
        if (!data)
            return false;
        data[0] = (unsigned char)high;
        data[1] = (unsigned char)low;
        // Owned by the record from here, so a short read frees it with the others.
        sections[size_t(sectionCount)] = Section_t { data, code, length };
        ++sectionCount;
        if (file.read(data + 2, length - 2) != length - 2)
            return false;

        // Success means reaching the start of scan, whose header stays as the last record. An end
        // of image before that means there is no picture, and the read fails.
        switch (code) {
        case markerStartOfScan:
            return true;
        case markerEndOfImage:
            return false;
        case markerAPP0:
        case markerAPP13:
        case markerComment:
            // Nothing of them is needed: freed at once.
            --sectionCount;
            free(sections[size_t(sectionCount)].data);
            sections[size_t(sectionCount)] = Section_t { nullptr, 0, 0 };
            break;
        case markerAPP1:
            // `imageInfo` may keep a pointer into this block. It stays valid as `sections` grows,
            // since only the records move and not the allocated blocks.
            process_EXIF(data, unsigned(length));
            break;
        default:
            break;
        }
    }
}

void QuickJPegExtractInfo::process_EXIF(unsigned char* block, unsigned int length)
{
    static const unsigned char exifHeader[6] = { 'E', 'x', 'i', 'f', 0, 0 };
    // The block starts with the two length bytes, then six of EXIF header, then the TIFF header at
    // 8: byte order at 8, the number 42 at 10 and IFD0's offset at 12. Reading through byte 15
    // needs 16 bytes. APP1 segments of another kind, such as XMP, end here.
    if (length < 16 || memcmp(block + 2, exifHeader, sizeof exifHeader) != 0)
        return;
    if (block[8] == 'I' && block[9] == 'I')
        exifBigEndian = 0;
    else if (block[8] == 'M' && block[9] == 'M')
        exifBigEndian = 1;
    else
        return;
    if (Get16u(block + 10) != 42)
        return;
    // Offsets count from this block's TIFF header, so those remembered from an earlier block would
    // wrongly bar directories in this one.
    visitedDirectories.clear();
    processExifDirAt(block + 8, length - 8, Get32u(block + 12), 0);
}

void QuickJPegExtractInfo::ProcessExifDir(
    unsigned char* dirStart, unsigned char* offsetBase, unsigned int exifLength, int nestingLevel)
{
    if (dirStart < offsetBase)
        return;
    // A distance too large for 32 bits becomes UINT32_MAX, which the bounds check in
    // `processExifDirAt` always rejects.
    processExifDirAt(offsetBase, exifLength, uint32_t(std::min<size_t>(size_t(dirStart - offsetBase), UINT32_MAX)),
        nestingLevel);
}

// Offsets count from the TIFF header `base`; `length` bytes follow it. Every read is checked
// in 64-bit arithmetic against `length` before it is made.
void QuickJPegExtractInfo::processExifDirAt(
    const unsigned char* base, uint32_t length, uint32_t dirOffset, int nestingLevel)
{
    if (nestingLevel >= maxNestingLevel)
        return;
    uint64_t end = length;
    if (uint64_t(dirOffset) + 2 > end)
        return;
    if (std::find(visitedDirectories.begin(), visitedDirectories.end(), dirOffset) != visitedDirectories.end())
        return;
    unsigned char* dir = const_cast<unsigned char*>(base) + dirOffset;
    uint64_t entryCount = uint64_t(Get16u(dir));
    uint64_t linkOffset = uint64_t(dirOffset) + 2 + 12 * entryCount;
    // The entries must fit completely, but the link after them may be missing or cut to two bytes.
    // A directory at 8 with 3 entries has its link at 8 + 2 + 36 = 46, so block lengths of 46, 48
    // and 50 or more are accepted, while 47 and 49 are not.
    if (!(linkOffset + 4 <= end || linkOffset + 2 == end || linkOffset == end))
        return;
    // Recorded before the entries are walked, so that a subdirectory pointing back here is stopped
    // at once.
    visitedDirectories.push_back(dirOffset);

    uint32_t ownOffset = 0;
    uint32_t ownLength = 0;
    for (uint64_t i = 0; i < entryCount; ++i) {
        unsigned char* entry = dir + 2 + 12 * i;
        int tag = Get16u(entry);
        int format = Get16u(entry + 2);
        uint32_t components = Get32u(entry + 4);
        // The format also indexes `bytesPerFormat`, so the test has to come before the lookup. A
        // bad entry is skipped alone and the rest of the directory is still read.
        if (format > lastFormat || components > maxComponents)
            continue;
        uint64_t byteCount = uint64_t(components) * bytesPerFormat[format];
        // Values of up to four bytes sit in the entry itself; longer ones are found through an
        // offset stored there. One component of format 3 takes 2 bytes and is inline, one of
        // format 5 takes 8 and is not.
        uint64_t valueOffset = byteCount > 4 ? uint64_t(Get32u(entry + 8)) : uint64_t(entry + 8 - base);
        if (byteCount > 4 && valueOffset + byteCount > end)
            continue;
        // Whatever the count says, the first component is what is read.
        uint64_t readSize = tag == tagExifIFD || tag == tagInteropIFD ? 4 : bytesPerFormat[format];
        // Not covered by the check above: an entry of format 12 with zero components has a byte
        // count of 0 and counts as inline, yet its conversion would read 8 bytes, possibly past
        // the block's end.
        if (valueOffset + readSize > end)
            continue;
        unsigned char* value = const_cast<unsigned char*>(base) + valueOffset;
        switch (tag) {
        case tagMakerNote:
            break;
        case tagThumbnailOffset:
            ownOffset = clampToUnsigned32(ConvertAnyFormat(value, format));
            break;
        case tagThumbnailLength:
            ownLength = clampToUnsigned32(ConvertAnyFormat(value, format));
            break;
        case tagExifIFD:
        case tagInteropIFD: {
            uint32_t sub = Get32u(value);
            if (sub <= end)
                processExifDirAt(base, length, sub, nestingLevel + 1);
            break;
        }
        default:
            break;
        }
    }

    // Follows the link to the next directory, which in EXIF is where IFD0 leads to the thumbnail's
    // tags. It uses up a nesting level like a subdirectory does, so a long chain ends too.
    if (linkOffset + 4 <= end) {
        uint32_t link = Get32u(const_cast<unsigned char*>(base) + linkOffset);
        if (link != 0 && link <= end)
            processExifDirAt(base, length, link, nestingLevel + 1);
    }

    // After the directories below: the one nearest to IFD0 has the last word.
    if (ownOffset != 0 && ownOffset <= length) {
        imageInfo.thumbnailOffset = ownOffset;
        // Cuts the length to what the block holds, which is what makes the copy in
        // `ExtractThumbnail` stay in bounds. With 5000 bytes, an offset of 4800 and a stated
        // length of 400, 200 are kept.
        imageInfo.thumbnailLength = std::min(ownLength, length - ownOffset);
        // `base` is the TIFF header, 8 bytes into the segment; `ExtractThumbnail` adds the 8
        // again.
        imageInfo.thumbnailBlock = base - 8;
    }
}

// Reads only the first component, and the caller has checked that its bytes are there. Formats
// without a case give 0, which for a thumbnail offset means that there is none.
double QuickJPegExtractInfo::ConvertAnyFormat(void* value, int format)
{
    auto bytes = static_cast<unsigned char*>(value);
    switch (format) {
    case 1:
        return bytes[0];
    case 3:
        return Get16u(bytes);
    case 4:
        return Get32u(bytes);
    case 5:
    case 10: {
        int numerator = Get32s(bytes);
        int denominator = Get32s(bytes + 4);
        return denominator == 0 ? 0 : double(numerator) / double(denominator);
    }
    case 6:
        return (signed char)bytes[0];
    case 8:
        // The cast to short restores the sign: 0xFFFE is read as 65534 and becomes -2.
        return (short)Get16u(bytes);
    case 9:
        return Get32s(bytes);
    case 11: {
        float number;
        // Copied rather than read through a cast pointer, because a value can lie at any address
        // and need not be aligned for its type.
        memcpy(&number, bytes, sizeof number);
        return number;
    }
    case 12: {
        double number;
        memcpy(&number, bytes, sizeof number);
        return number;
    }
    default:
        return 0;
    }
}

void QuickJPegExtractInfo::ExtractThumbnail()
{
    if (imageInfo.thumbnailOffset == 0 || imageInfo.thumbnailLength == 0 || !imageInfo.thumbnailBlock
        || sectionCount == 0)
        return;
    Data jpeg;
    jpeg.setSize(imageInfo.thumbnailLength);
    // A buffer of another size than asked for would be overrun by the copy, so no thumbnail is
    // made then.
    if (jpeg.size() != (long long)imageInfo.thumbnailLength)
        return;
    memcpy(jpeg.bytes(), imageInfo.thumbnailBlock + 8 + imageInfo.thumbnailOffset, imageInfo.thumbnailLength);
    jpeg.setPosition(0, StreamFromStart);

    // Held by a plain pointer with no reference taken yet, so each path that gives it up has to
    // delete it.
    auto decoded = new Canvas;
    if (!XMPManager::bufferToCanvas(FIF_JPEG, jpeg, decoded, XMPManager::maxEmbeddedThumbnailPixels)
        || decoded->isEmpty()) {
        delete decoded;
        return;
    }
    if (decoded->width() > maxThumbnailSide || decoded->height() > maxThumbnailSide) {
        auto scaled = new Canvas;
        scaled->producePropScaled(decoded, maxThumbnailSide, maxThumbnailSide);
        delete decoded;
        decoded = scaled;
    }
    // The reader's single reference, released in the destructor.
    decoded->retain();
    thumbnail = decoded;
}

// Leaves at least one spare record past those in use, so index `sectionCount` can be written
// directly.
void QuickJPegExtractInfo::CheckSectionsAllocated()
{
    while (sections.size() <= size_t(sectionCount))
        sections.push_back(Section_t { nullptr, 0, 0 });
}

void QuickJPegExtractInfo::DiscardData()
{
    // Clears the records but keeps the vector's size. Resetting `sectionCount` makes a second call
    // harmless, as when the destructor runs after the constructor has already discarded.
    for (int i = 0; i < sectionCount; ++i) {
        free(sections[size_t(i)].data);
        sections[size_t(i)] = Section_t { nullptr, 0, 0 };
    }
    // Drops the pointer into a block that has just been freed.
    imageInfo = ImageInfo {};
    sectionCount = 0;
}

void QuickJPegExtractInfo::ResetJpgfile() { sectionCount = 0; }

// Gives the first match in file order, or null. The pointer goes into the vector, so inserting or
// removing a section can invalidate it.
Section_t* QuickJPegExtractInfo::FindSection(int type)
{
    for (int i = 0; i < sectionCount; ++i) {
        if (sections[size_t(i)].type == type)
            return &sections[size_t(i)];
    }
    return nullptr;
}

// Frees the payload before its record is erased, then moves later records down by one and refills
// the spare one. The index must be below `sectionCount`.
void QuickJPegExtractInfo::removeSectionAt(int index)
{
    free(sections[size_t(index)].data);
    sections.erase(sections.begin() + index);
    --sectionCount;
    CheckSectionsAllocated();
}

// The last record in use, normally the start of scan, is never removed.
bool QuickJPegExtractInfo::RemoveSectionType(int type)
{
    // Removes the first match only; a caller who wants all of a type gone repeats the call until
    // it returns false.
    for (int i = 0; i < sectionCount - 1; ++i) {
        if (sections[size_t(i)].type == type) {
            removeSectionAt(i);
            return true;
        }
    }
    return false;
}

bool QuickJPegExtractInfo::RemoveUnknownSections()
{
    bool removed = false;
    for (int i = 0; i < sectionCount - 1;) {
        if (isKnownSectionType(sections[size_t(i)].type)) {
            ++i;
            continue;
        }
        // The index stays put, because the next record has moved into this place.
        removeSectionAt(i);
        removed = true;
    }
    return removed;
}

// Takes over `data`, which must come from malloc since the records are freed with free. With
// records E1, DB, DA a new comment lands at index 2, ahead of DA; with just two records it becomes
// the last.
Section_t* QuickJPegExtractInfo::CreateSection(int type, unsigned char* data, int size)
{
    // APP1 (EXIF) goes first; anything else after the first two records.
    int position = type == markerAPP1 ? 0 : 2;
    if (sectionCount < position)
        throw "Too few sections!";
    sections.insert(sections.begin() + position, Section_t { data, type, size });
    ++sectionCount;
    CheckSectionsAllocated();
    // Taken after `CheckSectionsAllocated`, which may grow the vector and move its records.
    return &sections[size_t(position)];
}

} // namespace orvel
