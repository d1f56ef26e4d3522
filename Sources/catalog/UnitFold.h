#pragma once

#include "core/String.h"

namespace orvel {

// The text with every unit folded as the natural order folds it (String::foldedUnit): lower-case
// ASCII and lower-case Latin-1 accented letters become their plain capitals, every other unit
// stays. The form of the sort names and of the keyword paths the thesaurus matches.
String unitFolded(const String& text);
// Whether folding leaves every unit of the text as it is.
bool isUnitFolded(const String& text);

} // namespace orvel
