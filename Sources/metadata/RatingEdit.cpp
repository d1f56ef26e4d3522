#include "metadata/RatingEdit.h"

#include "metadata/MetadataFieldID.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvel {

namespace {

// One entry a line: the rating after "#", none given for a removal; the edit's mark after "=",
// the mark of the edit it undoes after "~".
constexpr char valueMark = '#';
constexpr char ownMark = '=';
constexpr char undoneMark = '~';

// A field's text as the notes keep it: a list of one text, or none for no field.
std::vector<String> asNoted(const std::optional<String>& text) { return text ? std::vector<String> { *text } : std::vector<String>(); }

} // namespace

std::optional<String> RatingEdit::appliedTo(KeywordListsBefore::Holder holder, const std::optional<String>& held) const
{
    if (!mark.isEmpty())
        KeywordListsBefore::ofMark(mark)->note(holder, StaticMetadata_IPTCXapRating, asNoted(held));
    if (undoes.isEmpty())
        return value;
    std::optional<std::vector<String>> before = KeywordListsBefore::ofMark(undoes)->held(holder, StaticMetadata_IPTCXapRating);
    if (!before)
        return held;
    return before->empty() ? std::nullopt : std::optional<String>(before->front());
}

String RatingEdit::text() const
{
    std::string text;
    if (value)
        text += valueMark + value->asCString() + '\n';
    if (!mark.isEmpty())
        text += ownMark + mark.asCString() + '\n';
    if (!undoes.isEmpty())
        text += undoneMark + undoes.asCString() + '\n';
    return String(text.c_str());
}

RatingEdit RatingEdit::ofText(const String& text)
{
    RatingEdit edit;
    std::string utf8 = text.asCString();
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = std::min(utf8.find('\n', start), utf8.size());
        if (end > start) {
            String part(utf8.substr(start + 1, end - start - 1).c_str());
            if (utf8[start] == valueMark)
                edit.value = part;
            else if (utf8[start] == ownMark)
                edit.mark = part;
            else if (utf8[start] == undoneMark)
                edit.undoes = part;
        }
        start = end + 1;
    }
    return edit;
}

} // namespace orvel
