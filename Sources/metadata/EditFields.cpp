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

} // namespace orvel
