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

String EditFields::markOf(int editField, const String& text)
{
    if (editField == RatingEdit::editField)
        return RatingEdit::ofText(text).mark;
    return KeywordListEdit::listFieldOf(editField) ? KeywordListEdit::ofText(text).mark : String();
}

String EditFields::undoneMarkOf(int editField, const String& text)
{
    if (editField == RatingEdit::editField)
        return RatingEdit::ofText(text).undoes;
    return KeywordListEdit::listFieldOf(editField) ? KeywordListEdit::ofText(text).undoes : String();
}

} // namespace orvel
