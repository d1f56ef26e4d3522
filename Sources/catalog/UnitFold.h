#pragma once

#include "core/String.h"
#include "core/UnitSpan.h"

namespace orvel {

// The text with every unit folded as the natural order folds it (String::foldedUnit): lower-case
// ASCII and lower-case Latin-1 accented letters become their plain capitals, every other unit
// stays. The form of the sort names and of the keyword paths the thesaurus matches.
String unitFolded(UnitSpan text);
// The same into `folded`, which has room for the text's units.
void unitFoldInto(UnitSpan text, uint16_t* folded);
inline String unitFolded(const String& text) { return unitFolded(UnitSpan::of(text)); }
// Whether folding leaves every unit of the text as it is.
bool isUnitFolded(UnitSpan text);
inline bool isUnitFolded(const String& text) { return isUnitFolded(UnitSpan::of(text)); }

} // namespace orvel
