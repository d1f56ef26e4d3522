#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// The words of the keyword rows of the metadata pane.
class MBSelectionEdit {
public:
    // The words of a keyword text: separated by ";", blanks around each dropped, each once.
    static std::vector<String> keywordWords(const String& text);
    static String joinedKeywords(const std::vector<String>& words);
};

} // namespace orvel
