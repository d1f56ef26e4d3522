#pragma once

#include "core/String.h"

namespace orvel {

// The whole text of one template file of a gallery theme. A template that cannot be read
// leaves the text empty, which is how its users recognise a missing template.
class HTMLSourcePage : public String {
public:
    explicit HTMLSourcePage(String path);

    // Cuts the first cell between `begin` and `end` out of `text` and hands its inner text out
    // in `cell`. Returns the position where the cell began, or -1 when either marker is
    // missing (then `text` and `cell` stay as they were). The cell is empty when the end
    // marker does not lie after the begin marker, and then nothing is removed.
    static int extractCell(String& text, String begin, String end, String& cell);

    // Replaces every `token` of `text` by the user's `value` escaped for HTML text and
    // attribute values, so that names, captions and keywords can never add markup.
    static int replaceWithText(String& text, const String& token, const String& value);
    // `value` with "&", "<", ">", '"' and "'" written as character references.
    static String escapedForHTML(const String& value);
};

} // namespace orvel
