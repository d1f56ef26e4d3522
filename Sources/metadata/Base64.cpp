#include "metadata/Base64.h"

#include "core/Data.h"

namespace orvel {

namespace {

// The 6-bit value of an alphabet character, or -1.
int sextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

void decodeblock(unsigned char in[4], unsigned char out[3])
{
    out[0] = (unsigned char)(in[0] << 2 | in[1] >> 4);
    out[1] = (unsigned char)(in[1] << 4 | in[2] >> 2);
    out[2] = (unsigned char)(in[2] << 6 | in[3]);
}

void base64Decode(const char* text, size_t length, Data& out)
{
    unsigned char group[4] = { 0, 0, 0, 0 };
    unsigned char bytes[3];
    int collected = 0;
    auto flush = [&] {
        for (int i = collected; i < 4; ++i)
            group[i] = 0;
        decodeblock(group, bytes);
        out.write(bytes, collected - 1);
        collected = 0;
    };
    for (size_t i = 0; i < length; ++i) {
        int sextet = sextetOf((unsigned char)text[i]);
        if (sextet < 0)
            continue;
        group[collected++] = (unsigned char)sextet;
        if (collected == 4)
            flush();
    }
    if (collected > 1)
        flush();
}

} // namespace orvel
