/*
 * Turns the metadata tags that FreeImage finds in a file into named property values. read() loads
 * the header once and runs readBlock() for each of the four blocks; that walks the tags, looks up
 * each one's key and picks the conversion that fits the block. The conversions work on a TagView,
 * whose bytes belong to the loaded bitmap, so the bitmap is unloaded only after the last block.
 * Damaged or odd tags give shorter lists, Null or data without text rather than ending the read.
 */
#include "platform/linux/SystemImagePropertyReader.h"

#include "core/Windows1252.h"
#include "platform/linux/SystemImageSource.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvel {

namespace {

constexpr int exifVersionTag = 36864;
constexpr int flashPixVersionTag = 40960;
constexpr int componentsConfigurationTag = 37121;
constexpr int userCommentTag = 37510;
constexpr int orientationTag = 274;
constexpr int iptcKeywordsID = 537;
constexpr int iptcSupplementalCategoryID = 532;

bool isGPSCoordinate(int id) { return id == 2 || id == 4 || id == 20 || id == 22; }
constexpr int gpsTimeStampID = 7;

// Borrows the tag's bytes and owns nothing. `count` is the number of elements the tag states,
// `length` the number of bytes it has; the two may disagree, so reads are bounded by `length`.
struct TagView {
    int id;
    FREE_IMAGE_MDTYPE type;
    unsigned count;
    unsigned length;
    const uint8_t* bytes;
};

// A rational is two 32-bit numbers, so element `index` starts at byte 8 * index; the caller makes
// sure that it lies within `length`. A zero denominator gives 0.0 instead of infinity or NaN.
double rationalAt(const TagView& tag, unsigned index)
{
    // The sign matters: -1/3 read as unsigned would become 4294967295/3.
    if (tag.type == FIDT_SRATIONAL) {
        const auto* pair = reinterpret_cast<const int32_t*>(tag.bytes) + 2 * index;
        return pair[1] == 0 ? 0.0 : double(pair[0]) / pair[1];
    }
    const auto* pair = reinterpret_cast<const uint32_t*>(tag.bytes) + 2 * index;
    return pair[1] == 0 ? 0.0 : double(pair[0]) / pair[1];
}

// One element of a numeric tag, or Null for a type without numbers.
ImagePropertyValue numberAt(const TagView& tag, unsigned index)
{
    // `index` is not checked here; callers keep it below the number of whole elements in `length`.
    switch (tag.type) {
    case FIDT_BYTE:
    case FIDT_UNDEFINED:
        return ImagePropertyValue::ofInteger(tag.bytes[index]);
    case FIDT_SBYTE:
        return ImagePropertyValue::ofInteger(reinterpret_cast<const int8_t*>(tag.bytes)[index]);
    case FIDT_SHORT:
        return ImagePropertyValue::ofInteger(reinterpret_cast<const uint16_t*>(tag.bytes)[index]);
    case FIDT_SSHORT:
        return ImagePropertyValue::ofInteger(reinterpret_cast<const int16_t*>(tag.bytes)[index]);
    case FIDT_LONG:
    case FIDT_IFD:
        return ImagePropertyValue::ofInteger(reinterpret_cast<const uint32_t*>(tag.bytes)[index]);
    case FIDT_SLONG:
        return ImagePropertyValue::ofInteger(reinterpret_cast<const int32_t*>(tag.bytes)[index]);
    case FIDT_RATIONAL:
    case FIDT_SRATIONAL:
        return ImagePropertyValue::ofReal(rationalAt(tag, index));
    case FIDT_FLOAT:
        return ImagePropertyValue::ofReal(reinterpret_cast<const float*>(tag.bytes)[index]);
    case FIDT_DOUBLE:
        return ImagePropertyValue::ofReal(reinterpret_cast<const double*>(tag.bytes)[index]);
    default:
        return {};
    }
}

unsigned elementSize(FREE_IMAGE_MDTYPE type)
{
    switch (type) {
    case FIDT_SHORT:
    case FIDT_SSHORT:
        return 2;
    case FIDT_LONG:
    case FIDT_SLONG:
    case FIDT_IFD:
    case FIDT_FLOAT:
        return 4;
    case FIDT_RATIONAL:
    case FIDT_SRATIONAL:
    case FIDT_DOUBLE:
        return 8;
    // One-byte types and unknown ones share this size, which also keeps the division in numbers()
    // away from zero.
    default:
        return 1;
    }
}

// No element gives Null, one a plain value, several an array. A SHORT tag that states 3 elements
// in 4 bytes gives min(3, 4 / 2) = 2 numbers.
ImagePropertyValue numbers(const TagView& tag)
{
    // A tag whose stated count runs past its bytes is damaged: read what is there.
    unsigned count = std::min(tag.count, tag.length / elementSize(tag.type));
    if (count == 0)
        return {};
    if (count == 1)
        return numberAt(tag, 0);
    std::vector<ImagePropertyValue> elements;
    for (unsigned i = 0; i < count; ++i)
        elements.push_back(numberAt(tag, i));
    return ImagePropertyValue::ofArray(std::move(elements));
}

std::string asciiText(const TagView& tag)
{
    const char* text = reinterpret_cast<const char*>(tag.bytes);
    // Ends at the first NUL, or at `length` when the tag has no terminator.
    return std::string(text, strnlen(text, tag.length));
}

// "0221" gives 2, 2, 1 and "0100" gives 1, 0: the major number, the minor digit and a
// non-zero revision digit.
ImagePropertyValue versionDigits(const TagView& tag)
{
    if (tag.length != 4)
        return ImagePropertyValue::ofData();
    for (unsigned i = 0; i < 4; ++i)
        if (tag.bytes[i] < '0' || tag.bytes[i] > '9')
            return ImagePropertyValue::ofData();
    std::vector<ImagePropertyValue> digits;
    // The first two digits form one number, so "1000" gives 10, 0.
    digits.push_back(ImagePropertyValue::ofInteger((tag.bytes[0] - '0') * 10 + (tag.bytes[1] - '0')));
    digits.push_back(ImagePropertyValue::ofInteger(tag.bytes[2] - '0'));
    if (tag.bytes[3] != '0')
        digits.push_back(ImagePropertyValue::ofInteger(tag.bytes[3] - '0'));
    return ImagePropertyValue::ofArray(std::move(digits));
}

// An 8-byte character code, then the text; only ASCII and undefined codes have a text here.
ImagePropertyValue userComment(const TagView& tag)
{
    if (tag.length < 8)
        return ImagePropertyValue::ofData();
    static const uint8_t ascii[8] = { 'A', 'S', 'C', 'I', 'I', 0, 0, 0 };
    static const uint8_t undefined[8] = {};
    if (std::memcmp(tag.bytes, ascii, 8) != 0 && std::memcmp(tag.bytes, undefined, 8) != 0)
        return ImagePropertyValue::ofData();
    std::string text(reinterpret_cast<const char*>(tag.bytes) + 8, tag.length - 8);
    // The field may be padded: the text is cut at its first NUL, then loses its trailing spaces. A
    // tag of exactly 8 bytes gives an empty text.
    text.resize(strnlen(text.c_str(), text.size()));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return ImagePropertyValue::ofText(text);
}

// This type says nothing about what the bytes mean, so the tag's id decides.
ImagePropertyValue undefinedValue(const TagView& tag)
{
    switch (tag.id) {
    case exifVersionTag:
    case flashPixVersionTag:
        return versionDigits(tag);
    case userCommentTag:
        return userComment(tag);
    case componentsConfigurationTag:
        return numbers(tag);
    default:
        // One-byte fields (file source, scene type) are numbers; longer blocks are raw data.
        return tag.length == 1 ? numberAt(tag, 0) : ImagePropertyValue::ofData();
    }
}

ImagePropertyValue tagValue(const TagView& tag)
{
    // Text has to be caught before numbers(), where numberAt() has only Null for its characters.
    if (tag.type == FIDT_ASCII)
        return ImagePropertyValue::ofText(asciiText(tag));
    if (tag.type == FIDT_UNDEFINED)
        return undefinedValue(tag);
    return numbers(tag);
}

// Degrees, minutes and seconds as one number of degrees.
ImagePropertyValue gpsValue(const TagView& tag)
{
    bool rationals = tag.type == FIDT_RATIONAL || tag.type == FIDT_SRATIONAL;
    // Three rationals take 3 x 8 = 24 bytes, so the length test covers the three reads below.
    if (rationals && tag.count == 3 && tag.length >= 24) {
        double parts[3] { rationalAt(tag, 0), rationalAt(tag, 1), rationalAt(tag, 2) };
        // 48, 51 and 30 give 48 + 0.85 + 0.00833 = 48.85833. The hemisphere is not in this tag, so
        // the number does not show it.
        if (isGPSCoordinate(tag.id))
            return ImagePropertyValue::ofReal(parts[0] + parts[1] / 60.0 + parts[2] / 3600.0);
        if (tag.id == gpsTimeStampID) {
            char text[40];
            // Fractions are cut off, not rounded: 9, 5 and 30.7 give "09:05:30".
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(parts[0]), int(parts[1]), int(parts[2]));
            return ImagePropertyValue::ofText(text);
        }
    }
    // Other ids, and positions or times not stored as three rationals, keep their plain value.
    return tagValue(tag);
}

// IPTC text carries no encoding that FreeImage hands on (it leaves out the record that declares
// it): UTF-8 when the bytes are UTF-8, else what older programs write, each value on its own.
ImagePropertyValue iptcText(const std::string& bytes)
{
    return ImagePropertyValue::ofText(undeclaredTextAsUTF8(bytes.data(), bytes.size()));
}

// FreeImage joins repeated datasets with ";"; the system reader lists them.
ImagePropertyValue iptcValue(const TagView& tag)
{
    std::string text = asciiText(tag);
    // In the other datasets a ";" is ordinary text and must not split the value.
    if (tag.id != iptcKeywordsID && tag.id != iptcSupplementalCategoryID)
        return iptcText(text);
    std::vector<ImagePropertyValue> items;
    size_t start = 0;
    // "a;;b" gives "a" and "b": the empty piece is skipped, and the last piece ends at the text's
    // end, which moves `start` past it and stops the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            items.push_back(iptcText(text.substr(start, end - start)));
        start = end + 1;
    }
    return ImagePropertyValue::ofArray(std::move(items));
}

enum class Block { IPTC, EXIF, TIFF, GPS };

// No result means that the block has no tags; an empty dictionary means that it has some, but none
// with a key in `keys`. `orientation` may be null and is written only when its tag turns up.
std::optional<ImagePropertyDictionary> readBlock(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model,
    const ImagePropertyKey* keys, Block block, ImagePropertyValue* orientation)
{
    FITAG* tag = nullptr;
    FIMETADATA* search = FreeImage_FindFirstMetadata(model, bitmap, &tag);
    if (!search)
        return std::nullopt;
    ImagePropertyDictionary dictionary;
    do {
        TagView view { FreeImage_GetTagID(tag), FreeImage_GetTagType(tag), unsigned(FreeImage_GetTagCount(tag)),
            unsigned(FreeImage_GetTagLength(tag)), static_cast<const uint8_t*>(FreeImage_GetTagValue(tag)) };
        // In a do-while loop `continue` goes to the condition, so the search still moves on to the
        // next tag.
        if (!view.bytes || view.length == 0)
            continue;
        // Taken before the key lookup, so that it does not depend on `keys` listing the tag.
        if (orientation && view.id == orientationTag)
            *orientation = numbers(view);
        const char* key = imagePropertyKeyForID(keys, view.id);
        if (!key)
            continue;
        ImagePropertyValue value = block == Block::IPTC ? iptcValue(view)
            : block == Block::GPS                      ? gpsValue(view)
                                                       : tagValue(view);
        dictionary.emplace_back(key, std::move(value));
    } while (FreeImage_FindNextMetadata(search, &tag));
    FreeImage_FindCloseMetadata(search);
    return dictionary;
}

} // namespace

ImageProperties SystemImagePropertyReader::read(const std::string& path)
{
    ImageProperties properties;
    FIBITMAP* bitmap = SystemImageSource::loadMetadataWithoutPixels(path);
    // A file that cannot be loaded gives the same empty result as one without metadata.
    if (!bitmap)
        return properties;
    properties.iptc = readBlock(bitmap, FIMD_IPTC, iptcPropertyKeys, Block::IPTC, nullptr);
    properties.exif = readBlock(bitmap, FIMD_EXIF_EXIF, exifPropertyKeys, Block::EXIF, nullptr);
    // Orientation is asked of this block alone; the other three pass null.
    properties.tiff = readBlock(bitmap, FIMD_EXIF_MAIN, tiffPropertyKeys, Block::TIFF, &properties.orientation);
    properties.gps = readBlock(bitmap, FIMD_EXIF_GPS, gpsPropertyKeys, Block::GPS, nullptr);
    FreeImage_Unload(bitmap);
    return properties;
}

} // namespace orvel
