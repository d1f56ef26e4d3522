#include "browser/panes/MBSelectionEdit.h"

#include <algorithm>

namespace orvel {

namespace {

bool holds(const std::vector<String>& words, const String& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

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

String MBSelectionEdit::editedValue(const String& shown, const String& marker, const String& changed)
{
    const int valueLength = shown.endsWith(marker) ? shown.length() - marker.length() : shown.length();
    // The changed part: what lies between the longest common start and the longest common end.
    int head = 0;
    const int shorter = std::min(shown.length(), changed.length());
    while (head < shorter && shown.unitAt(head) == changed.unitAt(head))
        ++head;
    int tail = 0;
    while (tail < shorter - head
        && shown.unitAt(shown.length() - 1 - tail) == changed.unitAt(changed.length() - 1 - tail))
        ++tail;
    String inserted = changed.subString(head, changed.length() - tail);
    const int removedEnd = shown.length() - tail;
    String value = shown.subString(0, std::min(head, valueLength));
    value = String(value, inserted);
    if (removedEnd < valueLength)
        value = String(value, shown.subString(removedEnd, valueLength));
    return value;
}

std::vector<String> MBSelectionEdit::keywordWords(const String& text)
{
    std::vector<String> words;
    int start = 0;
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

std::vector<String> MBSelectionEdit::mergedKeywords(
    const std::vector<String>& own, const std::vector<String>& shown, const std::vector<String>& edited)
{
    std::vector<String> merged;
    for (const String& word : own) {
        bool removed = holds(shown, word) && !holds(edited, word);
        if (!removed && !holds(merged, word))
            merged.push_back(word);
    }
    for (const String& word : edited)
        if (!holds(shown, word) && !holds(merged, word))
            merged.push_back(word);
    return merged;
}

} // namespace orvel
