#pragma once

#include "core/String.h"

#include <utility>

namespace orvel {

// The ids that carry, among a record's edits, an edit resolved by what each holder has (the
// words of a keyword list, a rating given to a file not read yet) in place of the field itself.
namespace EditFields {

// The field of the record an edit id stands for; 0 for a field of the record itself.
int fieldOf(int editField);
// The edit's own mark, under which each holder notes what it held, and the mark of the edit it
// undoes, for the edit of that id and text form; each empty for none.
std::pair<String, String> marksOf(int editField, const String& text);
// The second of those.
String undoneMarkOf(int editField, const String& text);

} // namespace EditFields

} // namespace orvel
