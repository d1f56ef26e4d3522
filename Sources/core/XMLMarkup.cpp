/*
 * Writes indented lines of markup to a stream and skips elements a reader doesn't use.
 */
#include "core/XMLMarkup.h"

#include "core/Stream.h"

namespace orvel {

void writeXMLLine(Stream& stream, std::string_view line)
{
    stream.writeXMLIndent();
    stream.write(line.data(), static_cast<long long>(line.size()));
}

void skipXMLElement(Stream& stream, const String& tag)
{
    uint16_t first = tag.unitAt(0);
    // The last test catches empty-element tags, whose text ends in a slash, as in `br/`.
    bool standalone = tag.isEmpty() || first == '?' || first == '!' || first == '/' || tag.unitAt(tag.length() - 1) == '/';
    if (standalone)
        stream.findNextXMLBlockType(true);
    else
        stream.readXMLBlock(nullptr);
}

} // namespace orvel
