/*
 * Records replacements as a sorted list of ranges that do not overlap, then builds the new file in
 * one forward pass over the old one. emit alone knows the order of the pieces; writeTo and applyTo
 * differ only in the sink they hand it, a file writer or a string. resultSize works out the length
 * of that output without reading the source.
 */
#include "metadata/FileSplice.h"

#include "core/SafeFileWriter.h"
#include "metadata/ByteSource.h"
#include "metadata/WriteReasonText.h"

#include <algorithm>

namespace orvel {

namespace {

// Old bytes go across in pieces of this size: the most a copy holds at once.
constexpr long long copiedPieceBytes = 1 << 20;

} // namespace

bool FileSplice::replace(long long offset, long long length, std::string bytes)
{
    if (offset < 0 || length < 0 || offset + length > m_sourceSize)
        return false;
    // Finds the first replacement that starts after `offset`; one that starts exactly there is
    // therefore `previous` below.
    auto next = std::upper_bound(m_replacements.begin(), m_replacements.end(), offset,
        [](long long at, const Replacement& each) { return at < each.offset; });
    // Ranges may touch: [10, 15) is accepted before one that starts at 15.
    if (next != m_replacements.end() && offset + length > next->offset)
        return false;
    if (next != m_replacements.begin()) {
        const Replacement& previous = *(next - 1);
        // Two insertions at one offset are refused, as nothing would settle their order. An
        // insertion in front of a replaced range has to be added before that range.
        if (previous.offset + previous.length > offset || (previous.offset == offset && previous.length == 0 && length == 0))
            return false;
    }
    m_replacements.insert(next, { offset, length, std::move(bytes) });
    return true;
}

long long FileSplice::resultSize() const
{
    // With 100 old bytes, 10 of them replaced by 4, and 3 appended, this gives 97.
    long long size = m_sourceSize + (long long)m_appended.size();
    for (const Replacement& each : m_replacements)
        size += (long long)each.bytes.size() - each.length;
    return size;
}

template <typename Sink> bool FileSplice::emit(const ByteSource& source, Sink&& sink) const
{
    std::string piece;
    auto copy = [&](long long from, long long to) {
        for (long long at = from; at < to; at += copiedPieceBytes) {
            if (!source.read(at, size_t(std::min(copiedPieceBytes, to - at)), piece) || !sink(piece))
                return false;
        }
        return true;
    };
    long long copied = 0;
    for (const Replacement& each : m_replacements) {
        if (!copy(copied, each.offset) || !sink(each.bytes))
            return false;
        // Continues behind the replaced range, so its old bytes are never read.
        copied = each.offset + each.length;
    }
    return copy(copied, m_sourceSize) && sink(m_appended);
}

bool FileSplice::writeTo(const ByteSource& source, SafeFileWriter& writer, std::string& reason) const
{
    bool written = emit(source, [&](const std::string& bytes) { return writer.write(bytes.data(), bytes.size()); });
    // An empty writer error leaves the source read as the step that failed.
    if (!written)
        reason = writer.error().empty() ? WriteReasonText::of("the file could not be read again while it was copied") : writer.error();
    return written;
}

bool FileSplice::applyTo(const ByteSource& source, std::string& out) const
{
    out.clear();
    return emit(source, [&](const std::string& bytes) {
        out += bytes;
        return true;
    });
}

} // namespace orvel
