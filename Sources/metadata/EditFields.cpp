#include "metadata/EditFields.h"

#include "metadata/KeywordListEdit.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"

namespace orvel {

int EditFields::fieldOf(int editField)
{
    if (editField == RatingEdit::editField)
        return StaticMetadata_IPTCXapRating;
    return KeywordListEdit::listFieldOf(editField);
}

std::pair<String, String> EditFields::marksOf(int editField, const String& text)
{
    if (editField == RatingEdit::editField) {
        RatingEdit edit = RatingEdit::ofText(text);
        return { edit.mark, edit.undoes };
    }
    if (!KeywordListEdit::listFieldOf(editField))
        return {};
    KeywordListEdit edit = KeywordListEdit::ofText(text);
    return { edit.mark, edit.undoes };
}

String EditFields::undoneMarkOf(int editField, const String& text) { return marksOf(editField, text).second; }

} // namespace orvel
