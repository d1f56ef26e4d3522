#include "platform/linux/File.h"

#include "core/FileSystemPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// A new file is made with O_EXCL, so that a dangling link in its place is never followed to
// make a file elsewhere.
FILE* createFile(const std::string& bytes)
{
    int descriptor = ::open(bytes.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, "w+");
    if (!file)
        ::close(descriptor);
    return file;
}

} // namespace

File::File() { setBufferSize(4096); }

File::~File()
{
    if (m_file) {
        File::flushBuffer();
        fclose(m_file);
        m_file = nullptr;
    }
}

bool File::open(String path, FilePermissions permissions, bool create, bool eraseFirst)
{
    close();
    if (permissions != FileReadOnly && permissions != FileWrite && permissions != FileReadWrite)
        return false;
    if (permissions == FileReadOnly && (create || eraseFirst))
        return false;

    std::string bytes = stringToPOSIX(path);
    struct stat status;
    bool resolves = stat(bytes.c_str(), &status) == 0;
    if (resolves && S_ISDIR(status.st_mode))
        return false;
    if (eraseFirst && resolves) {
        if (unlink(bytes.c_str()) != 0)
            return false;
        resolves = false;
    }

    if (resolves)
        m_file = fopen(bytes.c_str(), permissions == FileReadOnly ? "re" : "r+e");
    else if (create)
        m_file = createFile(bytes);
    if (!m_file)
        return false;
    resetBuffer();
    return true;
}

void File::close()
{
    if (!m_file)
        return;
    flushBuffer();
    fclose(m_file);
    m_file = nullptr;
}

void File::flushBuffer()
{
    BufferedStream::flushBuffer();
    if (m_file)
        fflush(m_file);
}

long long File::readDirect(void* destination, long long count)
{
    if (!m_file || count <= 0)
        return 0;
    return (long long)fread(destination, 1, size_t(count), m_file);
}

long long File::writeDirect(const void* source, long long count)
{
    if (!m_file || count <= 0)
        return 0;
    return (long long)fwrite(source, 1, size_t(count), m_file);
}

void File::setPositionDirect(long long offset, StreamRelative origin)
{
    if (!m_file)
        return;
    switch (origin) {
    case StreamFromStart:
        fseeko(m_file, off_t(offset), SEEK_SET);
        break;
    case StreamFromEnd:
        fseeko(m_file, -off_t(offset), SEEK_END);
        break;
    case StreamFromCurrent:
        fseeko(m_file, off_t(offset), SEEK_CUR);
        break;
    }
}

long long File::positionDirect() const
{
    return m_file ? (long long)ftello(m_file) : 0;
}

long long File::sizeDirect() const
{
    if (!m_file)
        return 0;
    off_t position = ftello(m_file);
    fseeko(m_file, 0, SEEK_END);
    off_t size = ftello(m_file);
    fseeko(m_file, position, SEEK_SET);
    return (long long)size;
}

void File::setSizeDirect(long long size)
{
    if (!m_file || size < 0)
        return;
    fflush(m_file);
    [[maybe_unused]] int truncated = ftruncate(fileno(m_file), off_t(size));
}

} // namespace orvel
