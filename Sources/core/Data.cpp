/*
 * Holds a block of bytes that can be read and written as a stream, zipped, and turned into
 * hexadecimal text and back. The buffer is either owned, from malloc, or borrowed from the caller,
 * in which case it is not resized or freed here; the position stays within the size and the size
 * within the capacity. Saving runs from serialize through zipTo and deflateInto, with binhexTo for
 * XML; loading runs from deserialize through readBinary or readXML to assignZipped or
 * assignBinhexed, and marks the stream failed when contents are incomplete.
 */
#include "core/Data.h"

#include "core/HexDigit.h"
#include "core/PixelDeflater.h"
#include "core/StringBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

class DataFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Data; }
};

DataFactory dataFactory { "data", Data::classTypeAsID() };

constexpr unsigned char zipMagic[4] = { 'P', 'M', 'O', 'C' };
constexpr int zipHeaderSize = 8;
// Deflate packs at most about 1032 bytes into one; a header that declares more than that
// for its block is damaged, and its size is not allocated.
constexpr long long maximumInflateRatio = 1032;
constexpr long long inflateSlack = 1024;

bool isHex(uint16_t unit)
{
    return hexDigitValue(unit) >= 0;
}

bool isASCIIAlphanumeric(uint16_t unit)
{
    return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

// zlib counts its input in a 32-bit uInt, so a larger size would be cut short by the cast.
bool fitsZlib(long long size)
{
    return size >= 0 && size <= static_cast<long long>(UINT_MAX);
}

long long clamp(long long value, long long low, long long high)
{
    return std::min(std::max(value, low), high);
}

// Saturates where `a + b` would overflow: positions come from callers' arithmetic.
long long saturatingAdd(long long a, long long b)
{
    long long sum;
    // An addition overflows only when both terms have the same sign, so the sign of b tells which
    // end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? LLONG_MAX : LLONG_MIN;
    return sum;
}

// The one-shot conversions answer success only when zlib finished the stream: deflate's
// Z_OK after Z_FINISH means the output room ran out.
int finishStatus(int status)
{
    if (status == Z_STREAM_END)
        return Z_OK;
    // For inflate, these two mean that the input or the output room ended before the stream did.
    if (status == Z_OK || status == Z_BUF_ERROR)
        return Z_BUF_ERROR;
    // No preset dictionary is ever supplied here, so a stream that asks for one counts as damaged.
    if (status == Z_NEED_DICT)
        return Z_DATA_ERROR;
    return status;
}

} // namespace

Data::Data(const void* bytes, long long size, bool wrap)
{
    // A wrapped block is used in place and must outlive this object; writes within its size change
    // the caller's memory. Null bytes or a negative size give an empty block.
    if (wrap) {
        m_foreignBuffer = true;
        m_bytes = static_cast<uint8_t*>(const_cast<void*>(bytes));
        m_size = m_capacity = bytes ? std::max(size, 0LL) : 0;
    } else {
        assign(bytes, size);
    }
}

Data::~Data()
{
    freeBuffer();
}

// Leaves m_position alone: setSize and assignZipped bring it back into range afterwards.
void Data::freeBuffer()
{
    if (!m_foreignBuffer)
        std::free(m_bytes);
    m_bytes = nullptr;
    m_size = m_capacity = 0;
}

void Data::assign(const void* bytes, long long size)
{
    if (m_foreignBuffer)
        return;
    setSize(bytes ? size : 0);
    // The size is tested again because a failed allocation in setSize leaves no buffer to copy
    // into.
    if (m_size > 0)
        std::memcpy(m_bytes, bytes, size_t(m_size));
}

void Data::setSize(long long size)
{
    if (m_foreignBuffer)
        return;
    size = std::max(size, 0LL);
    if (size == 0) {
        freeBuffer();
    } else if (size != m_capacity) {
        // Resizes to exactly the requested size, also when shrinking, so spare room from reserve
        // is given up. Bytes gained by growing are not initialised.
        auto* resized = static_cast<uint8_t*>(std::realloc(m_bytes, size_t(size)));
        if (!resized) {
            // Callers see the failure as a size other than the one they asked for.
            freeBuffer();
        } else {
            m_bytes = resized;
            m_size = m_capacity = size;
        }
    } else {
        // The size equals the capacity, so the block already fits: after writes left 120 bytes
        // used of 150, setSize(150) only moves the size.
        m_size = size;
    }
    m_position = std::min(m_position, m_size);
}

// Grows an owned buffer to hold `size` bytes, by half again at least, so that many small
// writes past the end do not each reallocate.
bool Data::reserve(long long size)
{
    if (size <= m_capacity)
        return true;
    if (m_foreignBuffer)
        return false;
    // With a capacity of 100, a request for 101 bytes gets 150 and a request for 400 gets 400.
    long long capacity = std::max(size, m_capacity + m_capacity / 2);
    auto* grown = static_cast<uint8_t*>(std::realloc(m_bytes, size_t(capacity)));
    // Unlike setSize, a failure here keeps the old block and its contents, since realloc leaves
    // the original untouched.
    if (!grown)
        return false;
    m_bytes = grown;
    m_capacity = capacity;
    return true;
}

// Lengthens the contents by count bytes and returns where they start, for the caller to fill. The
// position moves past them, and the pointer holds only until the buffer is next resized or freed.
// Null means that nothing changed.
uint8_t* Data::appendRoom(long long count)
{
    count = std::max(count, 0LL);
    long long end = saturatingAdd(m_size, count);
    if (end == LLONG_MAX || !reserve(end))
        return nullptr;
    uint8_t* room = m_bytes + m_size;
    m_size = end;
    m_position = end;
    return room;
}

long long Data::read(void* bytes, long long count)
{
    // Cuts the read at the end of the contents: at position 8 of 10, asking for 5 bytes gives 2.
    // At the end, or for a negative count, nothing is copied.
    count = std::min(count, m_size - m_position);
    if (count <= 0)
        return 0;
    const uint8_t* from = m_bytes + m_position;
    // The typed values move one number at a time: fixed sizes copy as single loads.
    switch (count) {
    case 1: *static_cast<uint8_t*>(bytes) = *from; break;
    case 2: std::memcpy(bytes, from, 2); break;
    case 4: std::memcpy(bytes, from, 4); break;
    case 8: std::memcpy(bytes, from, 8); break;
    default: std::memcpy(bytes, from, size_t(count)); break;
    }
    m_position += count;
    return count;
}

long long Data::write(const void* bytes, long long count)
{
    if (count <= 0)
        return 0;
    // As the position is never past the size, a write overwrites or continues the contents and
    // leaves no gap between them.
    long long end = saturatingAdd(m_position, count);
    if (end > m_size) {
        // A write that does not fit fails the stream, as a file's does: what was written after
        // it must not pass for whole.
        if (end == LLONG_MAX || !reserve(end)) {
            markFailed();
            return 0;
        }
        m_size = end;
    }
    uint8_t* to = m_bytes + m_position;
    switch (count) {
    case 1: *to = *static_cast<const uint8_t*>(bytes); break;
    case 2: std::memcpy(to, bytes, 2); break;
    case 4: std::memcpy(to, bytes, 4); break;
    case 8: std::memcpy(to, bytes, 8); break;
    default: std::memcpy(to, bytes, size_t(count)); break;
    }
    m_position = end;
    return count;
}

void Data::setPosition(long long offset, StreamRelative relative)
{
    long long target = m_position;
    // An offset from the end counts backwards: with 10 bytes, 3 leads to position 7. LLONG_MIN has
    // no positive counterpart, so it is replaced by the furthest position before the clamp.
    if (relative == StreamFromStart)
        target = offset;
    else if (relative == StreamFromEnd)
        target = offset == LLONG_MIN ? LLONG_MAX : saturatingAdd(m_size, -offset);
    else if (relative == StreamFromCurrent)
        target = saturatingAdd(m_position, offset);
    // Seeking past the end stops at the end; read and write rely on this when they subtract or add
    // to the position.
    m_position = clamp(target, 0, m_size);
}

// Zipped block

int Data::compress(
    const void* source, long long sourceSize, void* target, long long& targetSize, int level)
{
    // targetSize carries the room in and the byte count out, so it is saved before being zeroed
    // for the early returns.
    long long room = targetSize;
    targetSize = 0;
    if (!fitsZlib(sourceSize) || room < 0)
        return Z_BUF_ERROR;
    z_stream zip {};
    if (deflateInit2(&zip, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Z_MEM_ERROR;
    zip.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    zip.avail_in = uInt(sourceSize);
    zip.next_out = static_cast<Bytef*>(target);
    // Room beyond 32 bits is offered only up to UINT_MAX, because there is a single deflate call
    // and no refill.
    zip.avail_out = uInt(std::min(room, static_cast<long long>(UINT_MAX)));
    int status = deflate(&zip, Z_FINISH);
    targetSize = (long long)zip.total_out;
    deflateEnd(&zip);
    return finishStatus(status);
}

// Mirrors compress: the room goes in through targetSize and the number of bytes produced comes
// out, even when the stream turns out damaged.
int Data::uncompress(const void* source, long long sourceSize, void* target, long long& targetSize)
{
    long long room = targetSize;
    targetSize = 0;
    if (!fitsZlib(sourceSize) || room < 0)
        return Z_BUF_ERROR;
    z_stream zip {};
    if (inflateInit(&zip) != Z_OK)
        return Z_MEM_ERROR;
    zip.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    zip.avail_in = uInt(sourceSize);
    zip.next_out = static_cast<Bytef*>(target);
    zip.avail_out = uInt(std::min(room, static_cast<long long>(UINT_MAX)));
    int status = inflate(&zip, Z_FINISH);
    targetSize = (long long)zip.total_out;
    inflateEnd(&zip);
    return finishStatus(status);
}

bool Data::deflateInto(uint8_t* target, long long& produced) const
{
    // A positive pixelRowBytes selects the pixel deflater, which does not take compressionLevel.
    // Either way produced goes in as the room and comes out as the length.
    if (pixelRowBytes <= 0)
        return compress(m_bytes, m_size, target, produced, compressionLevel) == Z_OK;
    if (!fitsZlib(m_size) || produced < 0)
        return false;
    produced = (long long)PixelDeflater::deflate(
        m_bytes, size_t(m_size), target, size_t(produced), size_t(pixelRowBytes));
    return produced > 0;
}

bool Data::zipTo(Data* target) const
{
    // The header holds the size in 32 bits.
    if (!target || target == this || m_size > static_cast<long long>(UINT32_MAX))
        return false;
    // Three times the size, as the stored form always allowed, but never more than zlib can
    // need: contents of 0 to 3 bytes still do not zip.
    long long room = std::min(3 * m_size, static_cast<long long>(compressBound(uLong(m_size))));
    // The target is first sized for the largest result allowed and cut to the real length at the
    // end; the size check catches a failed allocation.
    target->setSize(room + zipHeaderSize);
    if (target->size() != room + zipHeaderSize)
        return false;
    long long produced = room;
    if (!deflateInto(target->bytes() + zipHeaderSize, produced))
        return false;
    uint8_t* header = target->bytes();
    std::memcpy(header, zipMagic, sizeof zipMagic);
    // The size is stored highest byte first: 300 bytes are written as 00 00 01 2C.
    auto size = uint32_t(m_size);
    header[4] = uint8_t(size >> 24);
    header[5] = uint8_t(size >> 16);
    header[6] = uint8_t(size >> 8);
    header[7] = uint8_t(size);
    target->setSize(zipHeaderSize + produced);
    return true;
}

bool Data::assignZipped(const Data* source)
{
    if (!source || source->size() < zipHeaderSize || !source->bytes()
        || std::memcmp(source->bytes(), zipMagic, sizeof zipMagic) != 0)
        return false;
    const uint8_t* header = source->bytes();
    auto declared = int32_t(uint32_t(header[4]) << 24 | uint32_t(header[5]) << 16 | uint32_t(header[6]) << 8 | header[7]);
    long long blockSize = source->size() - zipHeaderSize;
    // A block of 10 bytes may declare at most 10 * 1032 + 1024 = 11344 bytes. The slack lets very
    // small blocks through.
    if (declared <= 0 || declared > blockSize * maximumInflateRatio + inflateSlack)
        return false;
    // Borrowed memory cannot be resized, so only contents of exactly its size can be taken in.
    if (m_foreignBuffer && m_size != declared)
        return false;

    // Inflated aside, so that a damaged block leaves this Data as it was.
    auto* inflated = static_cast<uint8_t*>(std::malloc(size_t(declared)));
    if (!inflated)
        return false;
    long long produced = declared;
    // A stream may end properly and still give fewer bytes than declared, so the count is checked
    // as well as the status.
    if (uncompress(header + zipHeaderSize, blockSize, inflated, produced) != Z_OK || produced != declared) {
        std::free(inflated);
        return false;
    }
    if (m_foreignBuffer) {
        std::memcpy(m_bytes, inflated, size_t(declared));
        std::free(inflated);
    } else {
        freeBuffer();
        // The inflated block is taken over without copying; it came from malloc, as freeBuffer and
        // reserve require.
        m_bytes = inflated;
        m_size = m_capacity = declared;
    }
    m_position = std::min(m_position, m_size);
    return true;
}

// Hexadecimal text form

void Data::binhexTo(String& out, int indent, int bytesPerLine, const String* prefix) const
{
    indent = std::max(indent, 0);
    // Used only to reserve room: 40 bytes at 16 to a line count as 3 lines, each with a line break
    // and its indent.
    size_t lines = bytesPerLine > 0 ? size_t(m_size / bytesPerLine + 1) : 0;
    StringBuilder text;
    text.reserve(size_t(out.length()) + 16 + (prefix ? prefix->length() : 0) + size_t(m_size) * 2 + lines * (size_t(indent) + 1));
    // The existing text of out is kept and the hexadecimal form follows it.
    text.append(out);
    auto appendIndent = [&] {
        for (int i = 0; i < indent; ++i)
            text.appendASCII('\t');
    };
    auto appendHex = [&](uint32_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text.appendASCII(hexDigitCharacter(value >> shift));
    };
    appendIndent();
    if (prefix)
        text.append(*prefix);
    appendHex(uint32_t(m_size), 8);
    for (long long i = 0; i < m_size; ++i) {
        // True for byte 0 too, so the size stands on a line of its own: bytes 1, 2 and 3 give
        // 00000003, then 010203 on the next line. With bytesPerLine at 0 or less everything stays
        // on one line.
        if (bytesPerLine > 0 && i % bytesPerLine == 0) {
            text.appendASCII('\n');
            appendIndent();
        }
        appendHex(m_bytes[i], 2);
    }
    out = text.toString();
}

bool Data::assignBinhexed(const String& text, int from)
{
    const uint16_t* units = text.units();
    int length = text.length();
    int i = std::max(from, 0);
    while (i < length && !isHex(units[i]))
        ++i;

    // The size field is eight digits; it is read as far as its digits go.
    uint32_t declared = 0;
    int fieldEnd = std::min(i + 8, length);
    for (int k = i; k < fieldEnd && isHex(units[k]); ++k)
        declared = declared * 16 + uint32_t(hexDigitValue(units[k]));
    // Moves on by the whole field even when its digits stopped early, so the bytes are read from
    // the ninth unit.
    i = fieldEnd;

    // Collected aside: a damaged size must not allocate more than the text can fill.
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min<size_t>(declared, size_t(length - i) / 2));
    while (bytes.size() < declared && i + 1 < length) {
        int high = hexDigitValue(units[i]);
        // Line breaks and indents between bytes are stepped over one unit at a time.
        if (high < 0) {
            ++i;
            continue;
        }
        int low = hexDigitValue(units[i + 1]);
        // A digit followed by something other than a digit makes a byte by itself: A and a space
        // give 0x0A, and both units are used up.
        bytes.push_back(uint8_t(low < 0 ? high : high * 16 + low));
        i += 2;
    }
    // What was decoded is handed over even when it falls short of the declared size; the result
    // tells the caller whether it was complete.
    assign(bytes.data(), (long long)bytes.size());
    return bytes.size() == declared;
}

// Payload

void Data::serialize(Stream& stream) const
{
    if (stream.mode != StreamModeBinary && stream.mode != StreamModeXML)
        return;
    Data zipped;
    // When zipping fails, the plain bytes are saved instead, and the flag or prefix written with
    // them tells the reader which form follows.
    bool compressed = compressOnSerialize && zipTo(&zipped);
    const Data& content = compressed ? zipped : *this;

    if (stream.mode == StreamModeBinary) {
        // The flag, the length and the bytes must keep this order and these types, since
        // readBinary reads them back the same way.
        stream << static_cast<unsigned int>(compressed ? 1 : 0) << content.size();
        if (&stream == static_cast<const Stream*>(&content)) {
            // Written into itself: the buffer may move while it grows.
            Data copy(content.bytes(), content.size(), false);
            stream.write(copy.bytes(), copy.size());
        } else {
            stream.write(content.bytes(), content.size());
        }
        return;
    }

    static const String zipPrefix("ZIP.");
    String text;
    content.binhexTo(text, stream.xmlDepth, 16, compressed ? &zipPrefix : nullptr);
    stream.writeXMLBlock("data", text);
}

void Data::deserialize(Stream& stream)
{
    // Loading from itself would replace the buffer while it is being read, so it is refused.
    if (&stream == static_cast<Stream*>(this)) {
        stream.markFailed();
        return;
    }
    if (stream.mode == StreamModeBinary)
        readBinary(stream);
    else if (stream.mode == StreamModeXML)
        readXML(stream);
}

void Data::readBinary(Stream& stream)
{
    unsigned int compressed = 0;
    long long count = 0;
    stream >> compressed >> count;
    // The count comes from the stream, so it is checked before any memory is set aside for it.
    if (stream.hasFailed() || !stream.expectBytes(count))
        return;

    if (compressed) {
        Data block;
        block.setSize(count);
        // The order matters: the block must have its full size before it is read into, and be
        // wholly read before it is inflated. A failure here leaves the present contents unchanged.
        if (block.size() != count || stream.read(block.bytes(), count) != count || !assignZipped(&block))
            stream.markFailed();
        return;
    }
    // Plain bytes are read straight into this buffer, so unlike the zipped path a short read has
    // already replaced the old contents.
    setSize(count);
    if (size() != count) {
        stream.markFailed();
        return;
    }
    if (count > 0 && stream.read(m_bytes, count) != count)
        stream.markFailed();
}

void Data::readXML(Stream& stream)
{
    String text = stream.readXMLBlock(nullptr);
    int start = 0;
    // Steps over the line breaks and indents before the text, so that the prefix can be compared
    // at a fixed place.
    while (start < text.length() && !isASCIIAlphanumeric(text.unitAt(start)))
        ++start;
    if (start + 4 >= text.length()) {
        stream.markFailed();
        return;
    }

    bool complete;
    // Z is not a hexadecimal digit, so plain contents, which begin with their size, cannot be
    // mistaken for the zipped form.
    if (text.subString(start, start + 4) == "ZIP.") {
        Data block;
        complete = block.assignBinhexed(text, start + 4) && assignZipped(&block);
    } else {
        complete = assignBinhexed(text, 0);
    }
    if (!complete)
        stream.markFailed();
}

// Object

Object* Data::clone() const
{
    // The copy owns its bytes even when this object only borrows them, so it may outlive the
    // borrowed memory.
    auto* copy = new Data(m_bytes, m_size, false);
    copy->compressOnSerialize = compressOnSerialize;
    copy->compressionLevel = compressionLevel;
    copy->pixelRowBytes = pixelRowBytes;
    return copy;
}

String Data::asString() const
{
    String text;
    // Gives the plain form, whatever compressOnSerialize says: the size, then 16 bytes to a line
    // without indent.
    binhexTo(text, 0, 16, nullptr);
    return text;
}

String Data::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Data::typeAsID() const
{
    return classTypeAsID();
}

String Data::classTypeAsString()
{
    return "data";
}

} // namespace orvel
