#include "core/PixelDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace orvel {

namespace {

constexpr int literalCodes = 286; // the 256 bytes, the end of a block and 29 copy lengths
constexpr int endOfBlock = 256;
constexpr int distanceCodes = 30;
constexpr int codeBits = 15;
constexpr int lengthCodes = 19;
constexpr int lengthCodeBits = 7;
// The order in which the code-length alphabet's own lengths are sent.
constexpr std::array<uint8_t, lengthCodes> lengthCodeOrder { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2,
    14, 1, 15 };
constexpr int repeatLength = 16, repeatShortZero = 17, repeatLongZero = 18;

constexpr size_t shortestCopy = 4, longestCopy = 258, farthestCopy = 32768;
constexpr std::array<uint16_t, 29> copyLengthBase { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43,
    51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
constexpr std::array<uint8_t, 29> copyLengthExtra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4,
    4, 4, 5, 5, 5, 5, 0 };
constexpr std::array<uint16_t, distanceCodes> distanceBase { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
constexpr std::array<uint8_t, distanceCodes> distanceExtra { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8,
    8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };

template <size_t Count>
int codeOf(const std::array<uint16_t, Count>& bases, size_t value)
{
    return int(std::upper_bound(bases.begin(), bases.end(), value) - bases.begin()) - 1;
}

// A run of bytes coded as themselves, then a copy of `copyLength` bytes from `copyDistance`
// back (none when 0).
struct Piece {
    uint32_t literalStart;
    uint32_t literalCount;
    uint16_t copyLength;
    uint16_t copyDistance;
};

// Where four bytes were seen last (plus one; 0: never), by a hash of them.
constexpr int seenBits = 13;
// Looks for a copy that found none, after which the next looks go a pixel further apart.
constexpr size_t sparserAfter = 16;
using Seen = std::vector<uint32_t>;

uint32_t load32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint64_t load64(const uint8_t* at)
{
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// How far the bytes at `at` repeat those `distance` back, up to `limit`.
size_t repeatLengthAt(const uint8_t* at, size_t distance, size_t limit)
{
    size_t length = 0;
    while (length + 8 <= limit) {
        uint64_t differs = load64(at + length) ^ load64(at + length - distance);
        if (differs)
            return length + size_t(__builtin_ctzll(differs) / 8);
        length += 8;
    }
    while (length < limit && at[length] == at[length - distance])
        ++length;
    return length;
}

// Bits out least significant first, as deflate packs them.
class BitWriter {
public:
    BitWriter(uint8_t* target, size_t room)
        : m_start(target)
        , m_at(target)
        , m_end(target + room)
    {
    }

    void put(uint32_t bits, int count)
    {
        m_bits |= uint64_t(bits) << m_count;
        m_count += count;
        if (m_count >= 32)
            spill();
    }

    // Out to the last whole byte, the bits of the last one padded with zeros.
    void padToByte()
    {
        while (m_count > 0) {
            if (m_at == m_end) {
                m_overflowed = true;
                return;
            }
            *m_at++ = uint8_t(m_bits);
            m_bits >>= 8;
            m_count = std::max(0, m_count - 8);
        }
    }

    void putByte(uint8_t byte)
    {
        if (m_at == m_end)
            m_overflowed = true;
        else
            *m_at++ = byte;
    }

    bool overflowed() const { return m_overflowed; }
    size_t written() const { return size_t(m_at - m_start); }

private:
    void spill()
    {
        if (m_end - m_at >= 4) {
            for (int i = 0; i < 4; ++i)
                m_at[i] = uint8_t(m_bits >> (8 * i));
            m_at += 4;
        } else {
            m_overflowed = true;
        }
        m_bits >>= 32;
        m_count -= 32;
    }

    uint8_t* m_start;
    uint8_t* m_at;
    uint8_t* m_end;
    uint64_t m_bits { 0 };
    int m_count { 0 };
    bool m_overflowed { false };
};

// The depths of an optimal prefix code for frequencies sorted ascending, in place (Moffat and
// Katajainen's method): afterwards depths[i] is the length of the i-th one's code.
void minimumRedundancyDepths(std::vector<uint32_t>& depths)
{
    int n = int(depths.size());
    uint32_t* a = depths.data();
    int root = 0, leaf = 2;
    a[0] += a[1];
    for (int next = 1; next < n - 1; ++next) {
        if (leaf >= n || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next)
        a[next] = a[a[next]] + 1;
    int available = 1, used = 0;
    uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (available > 0) {
        while (root >= 0 && a[root] == depth) {
            ++used;
            --root;
        }
        while (available > used) {
            a[next--] = depth;
            --available;
        }
        available = 2 * used;
        ++depth;
        used = 0;
    }
}

// Code lengths of at most `limit` bits making a complete code over the symbols that occur (at
// least two get one); those that do not occur get none.
template <size_t Count>
std::array<uint8_t, Count> codeLengths(const std::array<uint32_t, Count>& frequencies, int limit)
{
    std::vector<std::pair<uint32_t, int>> present;
    for (size_t symbol = 0; symbol < Count; ++symbol)
        if (frequencies[symbol] > 0)
            present.emplace_back(frequencies[symbol], int(symbol));
    for (int symbol = 0; present.size() < 2; ++symbol)
        if (frequencies[size_t(symbol)] == 0)
            present.emplace_back(1, symbol);
    std::sort(present.begin(), present.end());

    std::vector<uint32_t> depths(present.size());
    for (size_t i = 0; i < present.size(); ++i)
        depths[i] = present[i].first;
    minimumRedundancyDepths(depths);

    // Codes longer than the limit: two siblings go, one takes their parent's place and the
    // other joins a shorter leaf split in two, which keeps the code complete.
    std::vector<int> perLength(present.size() + 1, 0);
    for (uint32_t depth : depths)
        ++perLength[depth];
    for (int length = int(perLength.size()) - 1; length > limit; --length) {
        while (perLength[size_t(length)] > 0) {
            int shorter = length - 2;
            while (shorter > 1 && perLength[size_t(shorter)] == 0)
                --shorter;
            perLength[size_t(length)] -= 2;
            perLength[size_t(length - 1)] += 1;
            perLength[size_t(shorter + 1)] += 2;
            perLength[size_t(shorter)] -= 1;
        }
    }
    // The rarest symbols take the longest codes.
    std::array<uint8_t, Count> lengths {};
    size_t rank = 0;
    for (int length = std::min(limit, int(perLength.size()) - 1); length > 0; --length)
        for (int i = 0; i < perLength[size_t(length)]; ++i)
            lengths[size_t(present[rank++].second)] = uint8_t(length);
    return lengths;
}

// The canonical codes of those lengths, bit-reversed for the least-significant-first packing.
template <size_t Count>
std::array<uint16_t, Count> canonicalCodes(const std::array<uint8_t, Count>& lengths)
{
    std::array<int, 16> perLength {};
    for (uint8_t length : lengths)
        ++perLength[length];
    perLength[0] = 0;
    std::array<int, 16> next {};
    for (int length = 1, code = 0; length < 16; ++length) {
        code = (code + perLength[size_t(length - 1)]) << 1;
        next[size_t(length)] = code;
    }
    std::array<uint16_t, Count> codes {};
    for (size_t symbol = 0; symbol < Count; ++symbol) {
        int length = lengths[symbol];
        if (length == 0)
            continue;
        int code = next[size_t(length)]++;
        int reversed = 0;
        for (int bit = 0; bit < length; ++bit)
            reversed |= ((code >> bit) & 1) << (length - 1 - bit);
        codes[symbol] = uint16_t(reversed);
    }
    return codes;
}

struct LengthSymbol {
    uint8_t symbol;
    uint8_t extra; // the repeat count's extra bits' value
};

// The code lengths of both alphabets in one sequence, runs written as repeats.
std::vector<LengthSymbol> runLengthCoded(const std::vector<uint8_t>& lengths)
{
    std::vector<LengthSymbol> coded;
    for (size_t at = 0; at < lengths.size();) {
        uint8_t length = lengths[at];
        size_t run = 1;
        while (at + run < lengths.size() && lengths[at + run] == length)
            ++run;
        at += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138))
                coded.push_back({ repeatLongZero, uint8_t(std::min<size_t>(run, 138) - 11) });
            if (run >= 3) {
                coded.push_back({ repeatShortZero, uint8_t(run - 3) });
                run = 0;
            }
        } else {
            coded.push_back({ length, 0 });
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6))
                coded.push_back({ repeatLength, uint8_t(std::min<size_t>(run, 6) - 3) });
        }
        for (; run > 0; --run)
            coded.push_back({ length, 0 });
    }
    return coded;
}

int extraBitsOf(uint8_t lengthSymbol)
{
    return lengthSymbol == repeatLength ? 2 : lengthSymbol == repeatShortZero ? 3 : lengthSymbol == repeatLongZero ? 7 : 0;
}

// The longest copy for the pixel at `at`: of the pixel before, of the one above, or of the last
// place its bytes were seen at. Its length is 0 when none repeats.
void bestCopyAt(const uint8_t* source, size_t size, size_t at, size_t rowBytes, Seen& seen, size_t& length,
    size_t& distance)
{
    uint32_t here = load32(source + at);
    uint32_t& slot = seen[(here * 2654435761u) >> (32 - seenBits)];
    size_t seenAt = slot;
    slot = uint32_t(at + 1);
    size_t candidates[] = { 4, rowBytes, seenAt > 0 && seenAt <= at ? at + 1 - seenAt : 0 };
    length = 0;
    for (size_t candidate : candidates) {
        if (candidate == 0 || candidate > at || candidate > farthestCopy || load32(source + at - candidate) != here)
            continue;
        size_t found = repeatLengthAt(source + at, candidate, std::min(longestCopy, size - at));
        if (found > length) {
            length = found;
            distance = candidate;
        }
    }
}

// The pieces of one block from `at` on, whose copies start at pixels; through pixels that have
// not repeated for a while (a photograph's) the look for a copy goes more sparsely, so that
// those cost little more than their bytes' codes. Where the block ends.
size_t findPieces(const uint8_t* source, size_t size, size_t at, size_t rowBytes, Seen& seen, size_t& misses,
    std::vector<Piece>& pieces)
{
    size_t literalStart = at, symbols = 0;
    size_t pixel = (at + 3) & ~size_t(3);
    while (pixel + shortestCopy <= size && symbols + (pixel - literalStart) < PixelDeflater::blockSymbols) {
        size_t length = 0, distance = 0;
        bestCopyAt(source, size, pixel, rowBytes, seen, length, distance);
        if (length < shortestCopy) {
            ++misses;
            pixel = (pixel & ~size_t(3)) + 4 * (1 + misses / sparserAfter);
            continue;
        }
        misses = 0;
        pieces.push_back({ uint32_t(literalStart), uint32_t(pixel - literalStart), uint16_t(length), uint16_t(distance) });
        symbols += pixel - literalStart + 1;
        // The next copy may go on where this one ended, at a pixel or not.
        literalStart = pixel + length;
        pixel = literalStart;
    }
    size_t end = pixel + shortestCopy > size ? size : pixel;
    pieces.push_back({ uint32_t(literalStart), uint32_t(end - literalStart), 0, 0 });
    return end;
}

template <size_t Count>
int usedCodes(const std::array<uint8_t, Count>& lengths, int atLeast)
{
    int used = int(Count);
    while (used > atLeast && lengths[size_t(used - 1)] == 0)
        --used;
    return used;
}

void writeBlock(BitWriter& out, const uint8_t* source, const std::vector<Piece>& pieces, bool last)
{
    std::array<uint32_t, literalCodes> frequencies {};
    std::array<uint32_t, distanceCodes> distanceFrequencies {};
    for (const Piece& piece : pieces) {
        const uint8_t* literals = source + piece.literalStart;
        const uint8_t* literalsEnd = literals + piece.literalCount;
        for (const uint8_t* at = literals; at < literalsEnd; ++at)
            ++frequencies[*at];
        if (piece.copyLength > 0) {
            ++frequencies[size_t(endOfBlock + 1 + codeOf(copyLengthBase, piece.copyLength))];
            ++distanceFrequencies[size_t(codeOf(distanceBase, piece.copyDistance))];
        }
    }
    frequencies[endOfBlock] = 1;
    std::array<uint8_t, literalCodes> lengths = codeLengths(frequencies, codeBits);
    std::array<uint16_t, literalCodes> codes = canonicalCodes(lengths);
    // Two distance codes at least, even without a copy: a complete code of one bit each.
    std::array<uint8_t, distanceCodes> distanceLengths = codeLengths(distanceFrequencies, codeBits);
    std::array<uint16_t, distanceCodes> distanceCodesOf = canonicalCodes(distanceLengths);
    int literalsSent = usedCodes(lengths, endOfBlock + 1);
    int distancesSent = usedCodes(distanceLengths, 1);

    std::vector<uint8_t> allLengths(lengths.begin(), lengths.begin() + literalsSent);
    allLengths.insert(allLengths.end(), distanceLengths.begin(), distanceLengths.begin() + distancesSent);
    std::vector<LengthSymbol> sequence = runLengthCoded(allLengths);
    std::array<uint32_t, lengthCodes> lengthFrequencies {};
    for (const LengthSymbol& entry : sequence)
        ++lengthFrequencies[entry.symbol];
    std::array<uint8_t, lengthCodes> lengthLengths = codeLengths(lengthFrequencies, lengthCodeBits);
    std::array<uint16_t, lengthCodes> lengthCodesOf = canonicalCodes(lengthLengths);
    int sent = lengthCodes;
    while (sent > 4 && lengthLengths[lengthCodeOrder[size_t(sent - 1)]] == 0)
        --sent;

    out.put(last ? 1 : 0, 1);
    out.put(2, 2); // dynamic codes
    out.put(uint32_t(literalsSent - 257), 5);
    out.put(uint32_t(distancesSent - 1), 5);
    out.put(uint32_t(sent - 4), 4);
    for (int i = 0; i < sent; ++i)
        out.put(lengthLengths[lengthCodeOrder[size_t(i)]], 3);
    for (const LengthSymbol& entry : sequence) {
        out.put(lengthCodesOf[entry.symbol], lengthLengths[entry.symbol]);
        if (int extra = extraBitsOf(entry.symbol))
            out.put(entry.extra, extra);
    }
    for (const Piece& piece : pieces) {
        const uint8_t* literals = source + piece.literalStart;
        const uint8_t* literalsEnd = literals + piece.literalCount;
        for (const uint8_t* at = literals; at < literalsEnd; ++at)
            out.put(codes[*at], lengths[*at]);
        if (piece.copyLength == 0)
            continue;
        int lengthCode = codeOf(copyLengthBase, piece.copyLength);
        size_t symbol = size_t(endOfBlock + 1 + lengthCode);
        out.put(codes[symbol], lengths[symbol]);
        out.put(uint32_t(piece.copyLength - copyLengthBase[size_t(lengthCode)]), copyLengthExtra[size_t(lengthCode)]);
        int distanceCode = codeOf(distanceBase, piece.copyDistance);
        out.put(distanceCodesOf[size_t(distanceCode)], distanceLengths[size_t(distanceCode)]);
        out.put(uint32_t(piece.copyDistance - distanceBase[size_t(distanceCode)]), distanceExtra[size_t(distanceCode)]);
    }
    out.put(codes[endOfBlock], lengths[endOfBlock]);
}

} // namespace

size_t PixelDeflater::deflate(const uint8_t* source, size_t size, uint8_t* target, size_t room, size_t rowBytes)
{
    // Positions are kept in 32 bits.
    if (size >= UINT32_MAX)
        return 0;
    BitWriter out(target, room);
    // Deflate with a 32 KiB window; the level bits say "fastest".
    out.putByte(0x78);
    out.putByte(0x01);
    if (size == 0) {
        out.put(1, 1);
        out.put(1, 2); // fixed codes, in which the end of the block is seven zero bits
        out.put(0, 7);
    }
    Seen seen(size_t(1) << seenBits, 0);
    std::vector<Piece> pieces;
    size_t misses = 0;
    for (size_t at = 0; at < size && !out.overflowed();) {
        pieces.clear();
        size_t end = findPieces(source, size, at, rowBytes, seen, misses, pieces);
        writeBlock(out, source, pieces, end == size);
        at = end;
    }
    out.padToByte();
    uLong checksum = adler32_z(adler32_z(0, nullptr, 0), source, size);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.putByte(uint8_t(checksum >> shift));
    return out.overflowed() ? 0 : out.written();
}

} // namespace orvel
