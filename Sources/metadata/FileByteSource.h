#pragma once

#include "metadata/ByteSource.h"

#include <string>
#include <sys/stat.h>

namespace orvel {

// A file open for reading by ranges (file-system byte-string path). It stays the file that was
// opened, whatever is renamed over its name meanwhile.
class FileByteSource : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // False, with the reason in words, when the file does not open or is no plain file.
    bool open(const std::string& path, std::string& reason);
    void close();

    long long size() const override { return m_status.st_size; }
    bool read(long long offset, size_t count, std::string& out) const override;

    // Whether the name still stands for the file as opened, unchanged since: the same file,
    // with the same size and modification time.
    bool isUnchangedAt(const std::string& path) const;

private:
    int m_descriptor { -1 };
    struct stat m_status {};
};

} // namespace orvel
