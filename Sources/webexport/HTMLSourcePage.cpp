/*
 * Loads template text, cuts or unwraps the marked cells in it, and escapes values for the place
 * where they are inserted. HTML text, link paths, script strings and typed link addresses have
 * different rules, so each has its own function and they are not interchangeable. Apart from
 * loading, the functions are static and work on the strings they are given.
 */
#include "webexport/HTMLSourcePage.h"

#include "core/FileSystemPath.h"

#include <cstdio>
#include <string>
#include <utility>

namespace orvel {

HTMLSourcePage::HTMLSourcePage(String path)
{
    // A failed read may not leave part of a text behind, since an empty page is the sign of a
    // missing template.
    if (!fillWithUTF8File(path))
        setLength(0);
}

std::unique_ptr<HTMLSourcePage> HTMLSourcePage::withText(const String& text)
{
    auto page = std::make_unique<HTMLSourcePage>();
    static_cast<String&>(*page) = text;
    return page;
}

// In "aBxEc" with the markers "B" and "E", the cell becomes "x", the text "ac" and the result 1,
// the place where filled copies can be inserted.
int HTMLSourcePage::extractCell(String& text, String begin, String end, String& cell)
{
    int beginAt = text.find(begin);
    int endAt = text.find(end);
    if (beginAt < 0 || endAt < 0)
        return -1;
    int innerStart = beginAt + begin.length();
    // The inner text must be taken before the removal below shifts the positions.
    cell = endAt > innerStart ? text.subString(innerStart, endAt) : String();
    int stretchEnd = endAt + end.length();
    if (stretchEnd > beginAt)
        text.removeRange(beginAt, stretchEnd - beginAt);
    return beginAt;
}

// With a marker missing, the text stays as it is.
void HTMLSourcePage::dropCell(String& text, const char* begin, const char* end)
{
    String discarded;
    extractCell(text, String(begin), String(end), discarded);
}

void HTMLSourcePage::unwrapCell(String& text, const char* begin, const char* end)
{
    text.replace(String(begin), String());
    text.replace(String(end), String());
}

void HTMLSourcePage::chooseCell(
    String& text, bool first, const char* beginA, const char* endA, const char* beginB, const char* endB)
{
    if (first) {
        unwrapCell(text, beginA, endA);
        dropCell(text, beginB, endB);
    } else {
        dropCell(text, beginA, endA);
        unwrapCell(text, beginB, endB);
    }
}

String HTMLSourcePage::decimal(long long value)
{
    return String(std::to_string(value).c_str());
}

String HTMLSourcePage::escapedForHTML(const String& value)
{
    static const std::pair<const char*, const char*> references[] = {
        // "&" first, or the other references would be escaped again.
        { "&", "&amp;" },
        { "<", "&lt;" },
        { ">", "&gt;" },
        { "\"", "&quot;" },
        { "'", "&#39;" },
    };
    // Works on a copy. "<&" first becomes "<&amp;" and then "&lt;&amp;".
    String escaped(value);
    for (const auto& [character, reference] : references)
        escaped.replace(String(character), String(reference));
    return escaped;
}

String HTMLSourcePage::escapedForURLPath(const String& segment)
{
    std::string escaped;
    // Works on bytes, so one character may give several codes. A space becomes "%20", and a "/"
    // becomes "%2F", so a whole path must be passed segment by segment.
    for (unsigned char byte : encodeFileSystemPath(segment)) {
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            escaped += char(byte);
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            escaped += code;
        }
    }
    return String(escaped.c_str());
}

String HTMLSourcePage::escapedForJavaScript(const String& value)
{
    std::string escaped;
    for (int i = 0; i < value.length(); ++i) {
        uint16_t unit = value.unitAt(i);
        bool plain = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9')
            || unit == '-' || unit == '.' || unit == '_';
        if (plain) {
            escaped += char(unit);
        } else {
            // Holds the backslash, the "u", four digits and the closing zero. A character beyond
            // 16 bits is two units and gives two escapes, which JavaScript joins again.
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", unsigned(unit));
            escaped += code;
        }
    }
    return String(escaped.c_str());
}

String HTMLSourcePage::safeLinkAddress(const String& address)
{
    String link(address);
    link.cropByRemovingEmptyChars();
    std::string text = link.asCString();
    size_t colon = text.find(':');
    size_t end = text.find_first_of("/?#");
    // A colon counts as the end of a scheme when no "/", "?" or "#" precedes it. "page/a:b" is
    // therefore relative and kept, while "ftp:x" is dropped.
    if (colon != std::string::npos && (end == std::string::npos || colon < end)) {
        std::string scheme = text.substr(0, colon);
        // Lower case serves the comparison alone; the returned link keeps its spelling.
        for (char& c : scheme)
            c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (scheme != "http" && scheme != "https" && scheme != "mailto")
            return String();
    }
    return escapedForHTML(link);
}

int HTMLSourcePage::replaceWithText(String& text, const String& token, const String& value)
{
    return text.replace(token, escapedForHTML(value));
}

} // namespace orvel
