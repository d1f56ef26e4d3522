#pragma once

#include "core/String.h"

namespace orvel {

// The text with every unit folded for searching and sorting (String::foldedUnit): lower-case
// ASCII and lower-case Latin-1 accented letters become their plain capitals, every other unit
// stays.
String searchFolded(const String& text);

} // namespace orvel
