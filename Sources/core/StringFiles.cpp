#include "core/SafeFileWriter.h"
#include "core/String.h"
#include "core/FileSystemPath.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace orvel {

namespace {

// The longest text whose capacity, the multiple of 128 above its length, is still a 32-bit count.
constexpr int32_t maximumLength = INT32_MAX - 128;

// The whole content of the file, or false when it cannot be opened or a read fails: a text
// cut short by a read error must not pass for the file.
bool readWholeFile(const String& path, std::string& bytes)
{
    int descriptor = ::open(stringToPOSIX(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bytes.clear();
    char buffer[64 * 1024];
    bool complete = false;
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            complete = count == 0;
            break;
        }
        bytes.append(buffer, size_t(count));
    }
    ::close(descriptor);
    return complete;
}

} // namespace

bool String::fillWithUTF8File(const String& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return false;
    try {
        // c_str(): the text ends at the first zero byte of the file.
        assign(bytes.c_str());
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool String::fillWithAsciiFile(const String& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes) || bytes.size() > size_t(maximumLength))
        return false;
    // Bytes above 0x7F are taken as Latin-1, the one reading that keeps every byte.
    setLength(0);
    setLength(int(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        m_units[i] = uint8_t(bytes[i]);
    return true;
}

bool String::writeToFile(const String& path, std::string* error) const
{
    return SafeFileWriter::writeFile(stringToPOSIX(path), asCString(), error);
}

} // namespace orvel
