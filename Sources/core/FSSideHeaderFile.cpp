/*
 * Frames header data between two four-byte marks and hands it to SafeFileWriter, and checks the
 * same marks when reading back. read() looks only at the header path while exists() also accepts
 * the move file, so restoreInterruptedSave() has to run before read() for a header left there to
 * be found.
 */
#include "core/FSSideHeaderFile.h"

#include "core/Data.h"
#include "core/FileSystemPath.h"
#include "core/SafeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

const char headerMagic[4] = { 'D', 'H', 'D', 'R' };
const char endMagic[4] = { 'D', 'E', 'O', 'F' };

bool pathExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool readWholeFile(const std::string& path, Data& content)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    bool read = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (read) {
        content.setSize((long long)status.st_size);
        // The size is checked again in case the buffer did not grow to the length asked for.
        read = content.size() == (long long)status.st_size;
    }
    for (long long done = 0; read && done < content.size();) {
        ssize_t got = ::read(descriptor, content.bytes() + done, size_t(content.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes before the expected length means that the file became shorter after fstat(),
        // and a partial header is not accepted.
        if (got <= 0)
            read = false;
        else
            done += got;
    }
    ::close(descriptor);
    return read;
}

} // namespace

FSSideHeaderFile::FSSideHeaderFile(String headerPath)
    : m_headerPath(std::move(headerPath))
{
}

String FSSideHeaderFile::movePath() const
{
    // "a/b.ext" gives "a/bMove.ext", and "a/b" without an extension gives "a/bMove".
    String extension = m_headerPath.pathExtension();
    String path = m_headerPath.withoutPathExtension();
    path += "Move";
    if (!extension.isEmpty()) {
        path += ".";
        path = String(path, extension);
    }
    return path;
}

void FSSideHeaderFile::restoreInterruptedSave() const
{
    std::string header = stringToPOSIX(m_headerPath);
    std::string move = stringToPOSIX(movePath());
    // A header at its own path wins; the move file is then left alone.
    if (!pathExists(header) && pathExists(move))
        rename(move.c_str(), header.c_str());
}

bool FSSideHeaderFile::exists() const
{
    return pathExists(stringToPOSIX(m_headerPath)) || pathExists(stringToPOSIX(movePath()));
}

bool FSSideHeaderFile::read(Data& content, long long& dataEnd) const
{
    // At least 8 bytes are needed so that the two marks cannot overlap and the end mark's address
    // stays inside the buffer.
    if (!readWholeFile(stringToPOSIX(m_headerPath), content) || content.size() < 8)
        return false;
    const uint8_t* bytes = content.bytes();
    if (std::memcmp(bytes, headerMagic, 4) != 0 || std::memcmp(bytes + content.size() - 4, endMagic, 4) != 0)
        return false;
    content.mode = StreamModeBinary;
    // In a 100-byte file the data runs from byte 4 up to, but not including, byte 96.
    content.setPosition(4, StreamFromStart);
    dataEnd = content.size() - 4;
    return true;
}

bool FSSideHeaderFile::save(const std::function<bool(Stream&)>& writeData, std::string* error,
    std::function<bool()> describedOnDisk, bool syncsToDisk) const
{
    // The whole frame is built in memory first, so a failing writeData() returns before any file
    // is touched.
    Data framed;
    framed.mode = StreamModeBinary;
    framed.write(headerMagic, 4);
    if (!writeData(framed)) {
        if (error)
            *error = "the header could not be put together";
        return false;
    }
    framed.write(endMagic, 4);
    SafeFileWriter writer(stringToPOSIX(m_headerPath));
    if (describedOnDisk)
        writer.replaceOnceOnDisk(std::move(describedOnDisk));
    if (!syncsToDisk)
        writer.skipDiskSyncs();
    // The chain stops at the first step that fails, and the writer's error is then passed on.
    bool written = writer.open() && writer.write(framed.bytes(), size_t(framed.size())) && writer.commit();
    if (!written && error)
        *error = writer.error();
    return written;
}

} // namespace orvel
