// The hexadecimal text form of colours: what style sheets and the picker's field hold.

#include "render/Color.h"

#include "core/HexDigit.h"
#include "core/String.h"

namespace orvel {

namespace {

// trunc(channel x 255) in single precision, kept to one byte so that it prints as two digits.
int channelByte(float channel)
{
    float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : int(scaled);
}

String byteText(int byte)
{
    String text;
    text.assignHexa(byte, 2);
    return text;
}

bool isBlank(uint16_t unit)
{
    return unit == ' ' || (unit >= '\t' && unit <= '\r');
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
    for (; i < end && hexDigitValue(text.unitAt(i)) >= 0; ++i)
        value = value * 16 + hexDigitValue(text.unitAt(i));
    return negative ? 0 : value;
}

float byteChannel(int byte)
{
    return float(byte) * (1.0f / 255.0f);
}

} // namespace

String Color::asString(bool withAlpha) const
{
    String text(byteText(channelByte(red)), byteText(channelByte(green)));
    text = String(text, byteText(channelByte(blue)));
    return withAlpha ? String(text, byteText(channelByte(alpha))) : text;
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
