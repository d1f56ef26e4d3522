#pragma once

#include "core/String.h"

#include <string_view>

namespace orvel {

class Stream;

// Pieces of the XML form that the container payloads share.

// A structural line such as "<list>\n", indented by the stream's depth.
void writeXMLLine(Stream&, std::string_view line);

// Passes over the element whose tag `tag` was just peeked: a tag that stands alone (a
// declaration, a comment, a closing or empty-element tag) is consumed by itself, any other
// element up to its own closing tag, nested elements included. Readers use it for elements of
// classes this program does not know, so that newer files still read.
void skipXMLElement(Stream&, const String& tag);

} // namespace orvel
