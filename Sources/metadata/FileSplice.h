#pragma once

#include <string>
#include <vector>

namespace orvel {

class ByteSource;
class SafeFileWriter;

// A new file described as the old one with some ranges replaced by new bytes and bytes added at
// its end. Only the new bytes are held; the old ranges are copied from the old file piece by
// piece as the new one is written, so that a large file costs no more memory than a small one.
class FileSplice {
public:
    explicit FileSplice(long long sourceSize) : m_sourceSize(sourceSize) { }

    // The old bytes [offset, offset + length) give way to `bytes` (of any length). Replaced
    // ranges must not overlap; false, changing nothing, when this one would or lies outside.
    bool replace(long long offset, long long length, std::string bytes);
    void append(std::string bytes) { m_appended += bytes; }

    long long resultSize() const;
    bool changesNothing() const { return m_replacements.empty() && m_appended.empty(); }

    // The new file into the writer, its old ranges read from `source` (the file the splice was
    // made for). False, with the reason, when a read or a write fails.
    bool writeTo(const ByteSource& source, SafeFileWriter& writer, std::string& reason) const;
    // The new file as bytes in memory.
    bool applyTo(const ByteSource& source, std::string& out) const;

private:
    struct Replacement {
        long long offset;
        long long length;
        std::string bytes;
    };

    // Hands the new file's pieces in order to `sink`; false when the source or the sink fails.
    template <typename Sink> bool emit(const ByteSource& source, Sink&& sink) const;

    long long m_sourceSize;
    // Sorted by offset.
    std::vector<Replacement> m_replacements;
    std::string m_appended;
};

} // namespace orvel
