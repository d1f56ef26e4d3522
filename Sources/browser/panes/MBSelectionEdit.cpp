/*
 * Splits keyword text into unique trimmed words and joins words back with semicolons.
 */
#include "browser/panes/MBSelectionEdit.h"

#include <algorithm>

namespace orvel {

namespace {

bool holds(const std::vector<String>& words, const String& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Covers space, tab and the no-break space 0xA0; a line break is not blank and stays in the word.
bool isBlank(uint16_t unit) { return unit == ' ' || unit == '\t' || unit == 0xA0; }

String trimmed(const String& text)
{
    int start = 0;
    int end = text.length();
    while (start < end && isBlank(text.unitAt(start)))
        ++start;
    while (end > start && isBlank(text.unitAt(end - 1)))
        --end;
    return text.subString(start, end);
}

} // namespace

std::vector<String> MBSelectionEdit::keywordWords(const String& text)
{
    std::vector<String> words;
    int start = 0;
    // After the last piece `start` becomes the length plus one, which ends the loop. Empty pieces
    // are skipped, so "a; b;;a" gives "a" and "b".
    while (start <= text.length()) {
        int end = text.find(String(";"), start);
        if (end < 0)
            end = text.length();
        String word = trimmed(text.subString(start, end));
        if (!word.isEmpty() && !holds(words, word))
            words.push_back(word);
        start = end + 1;
    }
    return words;
}

String MBSelectionEdit::joinedKeywords(const std::vector<String>& words)
{
    String text;
    for (const String& word : words) {
        if (!text.isEmpty())
            text += ";";
        text = String(text, word);
    }
    return text;
}

} // namespace orvel
