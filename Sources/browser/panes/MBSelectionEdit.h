#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// What an edit of one field means for each of several selected files, whose values the field
// showed joined and marked as differing.
class MBSelectionEdit {
public:
    // The user's text after a change of a field that showed `shown`, which ends with `marker`:
    // the change is taken to the shown values, and the marker is never part of the result
    // (a deletion that reaches into it only removes it).
    static String editedValue(const String& shown, const String& marker, const String& changed);

    // The words of a keyword text: separated by ";", blanks around each dropped, each once.
    static std::vector<String> keywordWords(const String& text);
    static String joinedKeywords(const std::vector<String>& words);
    // A file's keywords after the user changed the shown words into the edited ones: the words
    // removed go, the words added come after the file's own, every other word of the file stays.
    static std::vector<String> mergedKeywords(
        const std::vector<String>& own, const std::vector<String>& shown, const std::vector<String>& edited);
};

} // namespace orvel
