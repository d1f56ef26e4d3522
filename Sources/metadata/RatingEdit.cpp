#include "metadata/RatingEdit.h"

#include "metadata/EditLines.h"
#include "metadata/MetadataFieldID.h"

#include <string>
#include <vector>

namespace orvel {

namespace {

// The rating after "#", none given for a removal, beside the marks (EditLines).
constexpr char valueMark = '#';

// A field's text as the notes keep it: a list of one text, or none for no field.
std::vector<String> asNoted(const std::optional<String>& text) { return text ? std::vector<String> { *text } : std::vector<String>(); }

} // namespace

std::optional<String> RatingEdit::appliedTo(ValuesBeforeEdit::Holder holder, const std::optional<String>& held) const
{
    if (!mark.isEmpty())
        ValuesBeforeEdit::ofMark(mark)->note(holder, StaticMetadata_IPTCXapRating, asNoted(held));
    if (undoes.isEmpty())
        return value;
    std::optional<std::vector<String>> before = ValuesBeforeEdit::ofMark(undoes)->held(holder, StaticMetadata_IPTCXapRating);
    if (!before)
        return held;
    return before->empty() ? std::nullopt : std::optional<String>(before->front());
}

String RatingEdit::text() const
{
    std::string text;
    if (value)
        EditLines::append(text, valueMark, *value);
    EditLines::appendMarks(text, mark, undoes);
    return String(text.c_str());
}

RatingEdit RatingEdit::ofText(const String& text)
{
    RatingEdit edit;
    EditLines::read(text, [&](char kind, const String& part) {
        if (!EditLines::takeMark(kind, part, edit.mark, edit.undoes) && kind == valueMark)
            edit.value = part;
    });
    return edit;
}

} // namespace orvel
