#pragma once

#include "core/String.h"
#include "metadata/ValuesBeforeEdit.h"

#include <optional>

namespace orvel {

// A rating given to a file whose record was not read yet, or the undo of one, carried among a
// record's edits under an id of its own (editField) in place of the rating field. Its mark lets
// the record, as it takes the edit, and the writer, as it reads the file, each note the rating
// they held before it (ValuesBeforeEdit, under the rating field); an undo of it gives each
// back its own, whichever of the record, the write and the undo comes first.
class RatingEdit {
public:
    // The rating text given; none for a rating removed. An undo carries none.
    std::optional<String> value {};
    String mark {};
    // The mark of the rating this edit undoes.
    String undoes {};

    static constexpr int editField = 0x70000003;

    // The rating field's text after the edit, of a holder whose field held `held`. An undo of
    // a rating the holder never took (in this run) leaves its field as it is.
    std::optional<String> appliedTo(ValuesBeforeEdit::Holder holder, const std::optional<String>& held) const;

    // The text form among a record's edits, and back.
    String text() const;
    static RatingEdit ofText(const String& text);
};

} // namespace orvel
