#include "core/Stream.h"
#include "core/String.h"

#include <string>

namespace orvel {

void String::serialize(Stream& stream) const
{
    if (stream.mode == StreamModeBinary) {
        // Names and keys are short: they are encoded on the stack.
        char shortText[256];
        if (length() <= int(sizeof shortText / 3)) {
            int size = copyUTF8(shortText);
            stream << static_cast<unsigned int>(size);
            stream.write(shortText, size);
            return;
        }
        std::string text = asCString();
        stream << static_cast<unsigned int>(text.size());
        stream.write(text.data(), static_cast<long long>(text.size()));
    } else if (stream.mode == StreamModeXML) {
        stream.writeXMLBlock("string", *this);
    }
}

void String::deserialize(Stream& stream)
{
    if (stream.mode == StreamModeBinary) {
        unsigned int count = 0;
        stream >> count;
        // The count comes from the input: it must not ask for more than the stream holds.
        if (stream.hasFailed() || !stream.expectBytes(count))
            return;
        // Keys and names are short: they are read on the stack.
        char shortText[256];
        std::string longText;
        char* text = shortText;
        if (count >= sizeof shortText) {
            longText.resize(count);
            text = longText.data();
        }
        if (stream.read(text, count) != count) {
            stream.markFailed();
            return;
        }
        text[count] = '\0';
        // The text ends at an embedded NUL, as it always did.
        assign(text);
    } else if (stream.mode == StreamModeXML) {
        *this = stream.readXMLBlock(nullptr);
    }
}

} // namespace orvel
