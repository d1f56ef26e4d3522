#pragma once

#include "core/String.h"

#include <cstdint>
#include <vector>

namespace orvel {

// The form in which texts are searched: every letter's case folded (Unicode simple case
// folding, so "Å", "å" and "Σ", "σ", "ς" are alike), the diacritical marks of U+0300..U+036F
// dropped ("é" finds "e"), and the composed and decomposed forms of a character alike.
// Folding twice gives the same text.
String searchFolded(const String& text);

// Appends the folded form of `units` to `out`; with `origins`, the index in `units` of the
// character that each appended unit comes from.
void appendSearchFolded(const uint16_t* units, int length, std::vector<uint16_t>& out,
    std::vector<int>* origins = nullptr);

// The first index in [from, end) of `text` where the folded `needle` stands in the folded text,
// or -1; a needle that folds to nothing is never found.
int findSearchFolded(const uint16_t* text, int from, int end, const uint16_t* needle, int needleLength);

} // namespace orvel
