#include "webexport/HTMLSourcePage.h"

#include <utility>

namespace orvel {

HTMLSourcePage::HTMLSourcePage(String path)
{
    if (!fillWithUTF8File(path))
        setLength(0);
}

int HTMLSourcePage::extractCell(String& text, String begin, String end, String& cell)
{
    int beginAt = text.find(begin);
    int endAt = text.find(end);
    if (beginAt < 0 || endAt < 0)
        return -1;
    int innerStart = beginAt + begin.length();
    cell = endAt > innerStart ? text.subString(innerStart, endAt) : String();
    int stretchEnd = endAt + end.length();
    if (stretchEnd > beginAt)
        text.removeRange(beginAt, stretchEnd - beginAt);
    return beginAt;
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
    String escaped(value);
    for (const auto& [character, reference] : references)
        escaped.replace(String(character), String(reference));
    return escaped;
}

int HTMLSourcePage::replaceWithText(String& text, const String& token, const String& value)
{
    return text.replace(token, escapedForHTML(value));
}

} // namespace orvel
