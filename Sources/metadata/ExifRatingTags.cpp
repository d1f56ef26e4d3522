#include "metadata/ExifRatingTags.h"

#include <algorithm>
#include <cstdlib>

namespace orvel {

namespace {

constexpr uint16_t ratingTag = 0x4746;
constexpr uint16_t ratingPercentTag = 0x4749;
constexpr uint16_t typeShort = 3;
constexpr uint16_t typeLong = 4;
constexpr size_t entrySize = 12;

uint32_t readUnsigned(const std::string& bytes, size_t at, size_t size, bool littleEndian)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        uint32_t byte = static_cast<unsigned char>(bytes[at + (littleEndian ? size - 1 - i : i)]);
        value = value << 8 | byte;
    }
    return value;
}

// The percent other programs show beside each count of stars.
uint32_t percentOfStars(uint32_t stars)
{
    constexpr uint32_t percents[] = { 0, 1, 25, 50, 75, 99 };
    return percents[stars];
}

} // namespace

ExifRatingTags ExifRatingTags::inDirectory(const std::string& bytes, size_t entriesAt, uint16_t count, bool littleEndian)
{
    ExifRatingTags tags;
    tags.m_littleEndian = littleEndian;
    if (entriesAt > bytes.size() || (bytes.size() - entriesAt) / entrySize < count)
        return tags;
    for (uint16_t index = 0; index < count; ++index) {
        size_t entry = entriesAt + size_t(index) * entrySize;
        uint16_t number = uint16_t(readUnsigned(bytes, entry, 2, littleEndian));
        Entry* found = number == ratingTag ? &tags.m_stars : number == ratingPercentTag ? &tags.m_percent : nullptr;
        if (!found || found->found)
            continue;
        uint16_t type = uint16_t(readUnsigned(bytes, entry + 2, 2, littleEndian));
        // Only a single value held in the entry itself can be rewritten where it stands.
        if ((type != typeShort && type != typeLong) || readUnsigned(bytes, entry + 4, 4, littleEndian) != 1)
            continue;
        found->found = true;
        found->type = type;
        found->valueAt = entry + 8;
        found->value = readUnsigned(bytes, found->valueAt, type == typeShort ? 2 : 4, littleEndian);
    }
    return tags;
}

ExifRatingTags ExifRatingTags::inTiffStructure(const std::string& bytes, size_t tiff, size_t end)
{
    if (end > bytes.size() || tiff > end || end - tiff < 8)
        return {};
    bool little = bytes.compare(tiff, 4, "II*\0", 4) == 0;
    if (!little && bytes.compare(tiff, 4, "MM\0*", 4) != 0)
        return {};
    size_t directory = tiff + readUnsigned(bytes, tiff + 4, 4, little);
    if (directory < tiff + 8 || directory > end || end - directory < 2)
        return {};
    uint16_t count = uint16_t(readUnsigned(bytes, directory, 2, little));
    // Only the structure's own bytes: a directory said to run past them is none.
    if ((end - directory - 2) / entrySize < count)
        return {};
    return inDirectory(bytes, directory + 2, count, little);
}

ExifRatingTags ExifRatingTags::inJpegHead(const std::string& head)
{
    auto byte = [&](size_t at) { return static_cast<unsigned char>(head[at]); };
    if (head.size() < 2 || byte(0) != 0xFF || byte(1) != 0xD8)
        return {};
    size_t at = 2;
    while (at + 4 <= head.size()) {
        if (byte(at) != 0xFF)
            return {};
        unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return {};
        size_t length = size_t(byte(at + 2)) << 8 | byte(at + 3);
        size_t payload = at + 4, end = at + 2 + length;
        if (length < 2 || end > head.size())
            return {};
        if (marker == 0xE1 && end - payload >= 14 && head.compare(payload, 6, std::string("Exif\0\0", 6)) == 0)
            return inTiffStructure(head, payload + 6, end);
        at = end;
    }
    return {};
}

ExifRatingTags::Values ExifRatingTags::held() const
{
    Values values;
    if (m_stars.found)
        values.stars = m_stars.value;
    if (m_percent.found)
        values.percent = m_percent.value;
    return values;
}

ExifRatingTags::Values ExifRatingTags::ofRating(const std::optional<String>& rating)
{
    long stars = 0;
    if (rating) {
        std::string text = rating->asCString();
        char* end = nullptr;
        stars = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str() || *end || stars < 0 || stars > 5)
            stars = 0;
    }
    return { uint32_t(stars), percentOfStars(uint32_t(stars)) };
}

std::string ExifRatingTags::bytesOf(const Entry& entry, uint32_t value) const
{
    size_t size = entry.type == typeShort ? 2 : 4;
    if (size == 2)
        value = std::min<uint32_t>(value, 0xFFFF);
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[m_littleEndian ? i : size - 1 - i] = char(value >> (8 * i) & 0xFF);
    return out;
}

std::vector<ExifRatingTags::Patch> ExifRatingTags::patches(const Values& values) const
{
    std::vector<Patch> result;
    for (auto [entry, value] : { std::pair { &m_stars, values.stars }, std::pair { &m_percent, values.percent } })
        if (entry->found && value)
            result.push_back({ entry->valueAt, bytesOf(*entry, *value) });
    return result;
}

void ExifRatingTags::write(std::string& bytes, const Values& values) const
{
    for (const Patch& patch : patches(values))
        if (patch.at + patch.bytes.size() <= bytes.size())
            bytes.replace(patch.at, patch.bytes.size(), patch.bytes);
}

std::vector<String> ExifRatingTags::asNoted(const Values& values)
{
    auto text = [](const std::optional<uint32_t>& value) { return value ? String(std::to_string(*value).c_str()) : String(); };
    return { text(values.stars), text(values.percent) };
}

ExifRatingTags::Values ExifRatingTags::ofNoted(const std::vector<String>& noted)
{
    auto value = [&](size_t index) -> std::optional<uint32_t> {
        if (index >= noted.size() || noted[index].isEmpty())
            return std::nullopt;
        return uint32_t(std::strtoul(noted[index].asCString().c_str(), nullptr, 10));
    };
    return { value(0), value(1) };
}

} // namespace orvel
