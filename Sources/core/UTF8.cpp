/*
 * Steps through, decodes, encodes and checks UTF-8 held as plain bytes. Counting and decoding take
 * a character's length from its lead byte, whereas stepping forward or back looks only for bytes
 * that are not continuations, so the two can disagree on malformed text. The well-formedness check
 * is separate: it refuses the 5- and 6-byte forms that the decoder and encoder handle.
 */
#include "core/UTF8.h"

namespace orvel {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length in bytes of the form a lead byte announces; 0 for a byte that cannot lead.
int formLength(unsigned char lead)
{
    // Each test wants one more leading 1 bit, closed by a 0; 0x80 to 0xBF, 0xFE and 0xFF match
    // none.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    if ((lead & 0xFC) == 0xF8)
        return 5;
    if ((lead & 0xFE) == 0xFC)
        return 6;
    return 0;
}

} // namespace

size_t UTF8Length(const char* s)
{
    if (!s)
        return 0;
    auto bytes = reinterpret_cast<const unsigned char*>(s);
    size_t characters = 0;
    while (*bytes) {
        int length = formLength(*bytes);
        if (length == 0)
            return 0;
        ++characters;
        // The bytes after the lead are skipped unchecked, but never past the terminator.
        ++bytes;
        for (int i = 1; i < length && *bytes; ++i)
            ++bytes;
    }
    return characters;
}

size_t UTF8Next(const char* s, size_t size, size_t pos)
{
    if (pos >= size)
        return size;
    auto bytes = reinterpret_cast<const unsigned char*>(s);
    ++pos;
    // A run of continuation bytes of any length goes with the character before it, and the bound
    // keeps a cut-off tail inside the buffer.
    while (pos < size && isContinuation(bytes[pos]))
        ++pos;
    return pos;
}

size_t UTF8Prev(const char* s, size_t pos)
{
    auto bytes = reinterpret_cast<const unsigned char*>(s);
    while (pos > 0) {
        --pos;
        if (!isContinuation(bytes[pos]))
            return pos;
    }
    return 0;
}

uint32_t UTF8ToUCS4(const char* s, size_t n)
{
    if (!s || n == 0)
        return 0;
    auto bytes = reinterpret_cast<const unsigned char*>(s);
    int length = formLength(bytes[0]);
    if (length == 0 || n < size_t(length))
        return 0;
    if (length == 1)
        return bytes[0];

    // The lead carries 7 - length payload bits, each continuation byte 6 more.
    uint32_t code = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
        // E2 82 AC starts as 2, then gives 0x82, then 0x20AC.
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    return code;
}

int UTF8FromUCS4(uint32_t c, char* out)
{
    if (!out || c >= 0x80000000u)
        return 0;
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }

    int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : c < 0x200000 ? 4 : c < 0x4000000 ? 5 : 6;
    static constexpr unsigned char leadMarks[7] = { 0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC };
    // Filled from the back, six bits at a time, so that what is left of c is the lead's payload:
    // 0x20AC writes AC, then 82, and leaves 2 for E2.
    for (int i = length - 1; i > 0; --i) {
        out[i] = char(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = char(leadMarks[length] | c);
    return length;
}

bool isWellFormedUTF8(const char* s, size_t size)
{
    size_t i = 0;
    while (i < size) {
        auto byte = static_cast<unsigned char>(s[i++]);
        if (byte < 0x80)
            continue;
        int following = byte >= 0xC2 && byte <= 0xDF ? 1 : (byte & 0xF0) == 0xE0 ? 2 : byte >= 0xF0 && byte <= 0xF4 ? 3 : 0;
        // Checked before the loop reads on: E2 82 at the end leaves one byte where two are due,
        // and fails.
        if (following == 0 || size - i < size_t(following))
            return false;
        for (; following > 0; --following) {
            if ((static_cast<unsigned char>(s[i++]) & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

} // namespace orvel
