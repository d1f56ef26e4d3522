#include "metadata/PhotoshopThumbnail.h"

#include "platform/linux/File.h"

#include <string>

namespace orvel {

namespace {

constexpr uint16_t thumbnailResourceID = 1036;
constexpr long long headerSize = 26;

class BigEndianReader {
public:
    explicit BigEndianReader(File& file) : m_file(file) { }

    bool bytes(void* destination, long long count) { return m_file.read(destination, count) == count; }
    bool u16(uint32_t& value)
    {
        uint8_t b[2];
        if (!bytes(b, 2))
            return false;
        value = uint32_t(b[0]) << 8 | b[1];
        return true;
    }
    bool u32(uint32_t& value)
    {
        uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    }
    long long position() const { return m_file.position(); }
    void seek(long long position) { m_file.setPosition(position, StreamFromStart); }

private:
    File& m_file;
};

bool findResource(BigEndianReader& reader, long long sectionEnd, std::vector<uint8_t>& resource)
{
    // Each block: "8BIM", id, a Pascal name padded to an even length, size, data padded to even.
    while (reader.position() + 12 <= sectionEnd) {
        char signature[4];
        uint32_t id, nameLength, size;
        uint8_t nameLengthByte;
        if (!reader.bytes(signature, 4) || std::string(signature, 4) != "8BIM" || !reader.u16(id)
            || !reader.bytes(&nameLengthByte, 1))
            return false;
        nameLength = nameLengthByte;
        long long afterName = reader.position() + nameLength + ((nameLength + 1) % 2);
        reader.seek(afterName);
        if (afterName + 4 > sectionEnd || !reader.u32(size))
            return false;
        long long dataStart = reader.position();
        if ((long long)size > sectionEnd - dataStart)
            return false;
        if (id == thumbnailResourceID) {
            resource.resize(size);
            return size == 0 || reader.bytes(resource.data(), size);
        }
        reader.seek(dataStart + size + (size % 2));
    }
    return false;
}

} // namespace

bool readPhotoshopThumbnailResource(const String& path, std::vector<uint8_t>& resource)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return false;
    long long fileSize = file.size();
    BigEndianReader reader(file);
    char signature[4];
    uint32_t version, colorModeLength, resourcesLength;
    if (fileSize < headerSize + 8 || !reader.bytes(signature, 4) || std::string(signature, 4) != "8BPS"
        || !reader.u16(version) || (version != 1 && version != 2))
        return false;
    reader.seek(headerSize);
    if (!reader.u32(colorModeLength) || (long long)colorModeLength > fileSize - reader.position() - 4)
        return false;
    reader.seek(reader.position() + colorModeLength);
    if (!reader.u32(resourcesLength) || (long long)resourcesLength > fileSize - reader.position())
        return false;
    return findResource(reader, reader.position() + resourcesLength, resource);
}

} // namespace orvel
