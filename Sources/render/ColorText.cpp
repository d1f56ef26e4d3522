// The hexadecimal text form of colours: what style sheets and the picker's field hold.

#include "render/Color.h"

#include "core/String.h"

#include <cmath>

namespace orvel {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// trunc(channel x 255) in single precision, kept to one byte so that it prints as two digits.
int channelByte(float channel)
{
    float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : int(scaled);
}

void appendByte(std::string& text, int byte)
{
    text += hexDigits[byte >> 4];
    text += hexDigits[byte & 0xF];
}

bool isBlank(uint16_t unit)
{
    return unit == ' ' || (unit >= '\t' && unit <= '\r');
}

int hexValue(uint16_t unit)
{
    if (unit >= '0' && unit <= '9')
        return unit - '0';
    if (unit >= 'a' && unit <= 'f')
        return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F')
        return unit - 'A' + 10;
    return -1;
}

// The pair of units at `start`, read the way strtol reads base 16: leading blanks, an
// optional sign, then digits up to the first unit that is not one. Nothing readable gives 0;
// so does a negative number, which is no channel.
int readPair(const String& text, int start)
{
    int end = start + 2;
    int i = start;
    while (i < end && isBlank(text.unitAt(i)))
        ++i;
    bool negative = false;
    if (i < end && (text.unitAt(i) == '+' || text.unitAt(i) == '-')) {
        negative = text.unitAt(i) == '-';
        ++i;
    }
    int value = 0;
    for (; i < end && hexValue(text.unitAt(i)) >= 0; ++i)
        value = value * 16 + hexValue(text.unitAt(i));
    return negative ? 0 : value;
}

float byteChannel(int byte)
{
    return float(byte) * (1.0f / 255.0f);
}

} // namespace

String Color::asString(bool withAlpha) const
{
    std::string text;
    appendByte(text, channelByte(red));
    appendByte(text, channelByte(green));
    appendByte(text, channelByte(blue));
    if (withAlpha)
        appendByte(text, channelByte(alpha));
    return String(text.c_str());
}

void Color::assign(const String& text)
{
    int length = text.length();
    if (length != 6 && length != 8)
        return;
    red = byteChannel(readPair(text, 0));
    green = byteChannel(readPair(text, 2));
    blue = byteChannel(readPair(text, 4));
    if (length == 8)
        alpha = byteChannel(readPair(text, 6));
}

} // namespace orvel
