#pragma once

#include "core/String.h"

#include <memory>

namespace orvel {

// The whole text of one template file of a gallery theme. A template that cannot be read
// leaves the text empty, which is how its users recognise a missing template.
class HTMLSourcePage : public String {
public:
    HTMLSourcePage() = default;
    explicit HTMLSourcePage(String path);
    // A template page of the given text.
    static std::unique_ptr<HTMLSourcePage> withText(const String& text);

    // Cuts the first cell between `begin` and `end` out of `text` and hands its inner text out
    // in `cell`. Returns the position where the cell began, or -1 when either marker is
    // missing (then `text` and `cell` stay as they were). The cell is empty when the end
    // marker does not lie after the begin marker, and then nothing is removed.
    static int extractCell(String& text, String begin, String end, String& cell);

    // Drops a cell: cuts it and throws its text away.
    static void dropCell(String& text, const char* begin, const char* end);
    // Unwraps a cell: every begin and end marker goes, the text between them stays.
    static void unwrapCell(String& text, const char* begin, const char* end);
    // Keeps (unwraps) the first cell when `first`, else the second; drops the other.
    static void chooseCell(String& text, bool first, const char* beginA, const char* endA, const char* beginB,
        const char* endB);
    // A number as a page writes it: decimal, no leading zeros.
    static String decimal(long long value);

    // Replaces every `token` of `text` by the user's `value` escaped for HTML text and
    // attribute values, so that names, captions and keywords can never add markup.
    static int replaceWithText(String& text, const String& token, const String& value);
    // `value` with "&", "<", ">", '"' and "'" written as character references.
    static String escapedForHTML(const String& value);
    // One path segment of a relative link: every byte of the name as the file system holds
    // it, except letters, digits and "-._~", written as "%XX".
    static String escapedForURLPath(const String& segment);
    // The text of a JavaScript string literal: everything but letters, digits and "-._" as
    // "\uXXXX", so that no quote, "<" or line break can end the string or the script.
    static String escapedForJavaScript(const String& value);
    // A link the user typed, for an href: http, https and mailto addresses and relative links
    // as they are, HTML-escaped; any other scheme ("javascript:" ...) gives the empty text.
    static String safeLinkAddress(const String& address);
};

} // namespace orvel
