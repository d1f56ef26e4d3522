/*
 * Works out how a list of keywords changes when words are added to and removed from it, and turns
 * such a change into text and back. `between` finds the change from two lists, `then` merges a
 * later one into it, and `appliedTo` carries it out. `appliedToList` does the same for one list of
 * a record or file: it first notes the touched words under `mark`, and with `undoes` set it goes
 * by the note of the earlier edit. Words are compared whole, and results keep the order of their
 * lists.
 */
#include "metadata/KeywordListEdit.h"

#include "metadata/EditLines.h"
#include "metadata/MetadataFieldID.h"

#include <algorithm>
#include <string>

namespace orvel {

namespace {

// Never a field of a record: ids of a group no reader hands out.
constexpr int iptcKeywordsEdit = 0x70000001;
constexpr int subjectEdit = 0x70000002;

// One word a line, after "+" when added, "-" when removed, beside the marks (EditLines).
constexpr char addedMark = '+';
constexpr char removedMark = '-';

bool holds(const std::vector<String>& words, const String& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

void erase(std::vector<String>& words, const String& word)
{
    words.erase(std::remove(words.begin(), words.end(), word), words.end());
}

// The words with those given back each where it stood before: after the nearest word ahead of it
// then that the list holds now, or first.
std::vector<String> inFormerPlaces(std::vector<String> words, const std::vector<String>& given, const std::vector<String>& before)
{
    // Taken out first, as `appliedTo` may have put them at the end. With before a;b;c, given b and
    // words a;c;b, this leaves a;c, and b then goes in after a.
    std::erase_if(words, [&](const String& word) { return holds(given, word); });
    for (size_t index = 0; index < before.size(); ++index) {
        if (!holds(given, before[index]) || holds(words, before[index]))
            continue;
        auto place = words.begin();
        // Searches backwards from the word's old place. At index 0 the loop does not run, so the
        // word goes first.
        for (size_t ahead = index; ahead-- > 0;) {
            auto found = std::find(words.begin(), words.end(), before[ahead]);
            if (found != words.end()) {
                place = found + 1;
                break;
            }
        }
        words.insert(place, before[index]);
    }
    return words;
}

} // namespace

std::vector<String> KeywordListEdit::wordsOf(const String& text)
{
    std::vector<String> words;
    std::string utf8 = text.asCString();
    size_t start = 0;
    // With "a;" the last round starts at the size, 2, finds an empty part and skips it; start then
    // becomes 3 and the loop ends.
    while (start <= utf8.size()) {
        // Without a further ';' `find` gives npos, which `min` turns into the end of the text.
        size_t end = std::min(utf8.find(';', start), utf8.size());
        String word(utf8.substr(start, end - start).c_str());
        if (end > start && !holds(words, word))
            words.push_back(word);
        start = end + 1;
    }
    return words;
}

String KeywordListEdit::joined(const std::vector<String>& words)
{
    std::string text;
    for (const String& word : words)
        text += (text.empty() ? "" : ";") + word.asCString();
    return String(text.c_str());
}

// Removal comes before adding, so a word in both lists ends up last. Words a;b;c with b removed
// and d and a added give a;c;d.
std::vector<String> KeywordListEdit::appliedTo(const std::vector<String>& words) const
{
    std::vector<String> result;
    for (const String& word : words)
        if (!holds(removed, word) && !holds(result, word))
            result.push_back(word);
    for (const String& word : added)
        if (!holds(result, word))
            result.push_back(word);
    return result;
}

std::vector<String> KeywordListEdit::appliedToList(ValuesBeforeEdit::Holder holder, int list,
    const std::vector<String>& words) const
{
    // Only what an undo asks of the note: whether the list held each word the edit touches.
    if (!mark.isEmpty())
        ValuesBeforeEdit::ofMark(mark)->note(holder, list, touchedAmong(words));
    // The note above is made before this return, as it must tell the words from before the change.
    if (undoes.isEmpty())
        return appliedTo(words);
    std::optional<std::vector<String>> before = ValuesBeforeEdit::ofMark(undoes)->held(holder, list);
    if (!before)
        return words;
    // The part of the undo that holds for this list. If the first edit added x to two lists and
    // one had x already, the undo takes x only from the other.
    KeywordListEdit back;
    for (const String& word : removed)
        if (!holds(*before, word))
            back.removed.push_back(word);
    for (const String& word : added)
        if (holds(*before, word))
            back.added.push_back(word);
    return inFormerPlaces(back.appliedTo(words), back.added, *before);
}

std::vector<String> KeywordListEdit::touchedAmong(const std::vector<String>& words) const
{
    std::vector<String> touched;
    for (size_t index = 0; index < words.size(); ++index) {
        if (!holds(added, words[index]) && !holds(removed, words[index]))
            continue;
        // The word before it too, which an undo giving the word back puts it after.
        if (index > 0 && !holds(touched, words[index - 1]))
            touched.push_back(words[index - 1]);
        // Needs no check for repeats as long as `words` has none, which `wordsOf` sees to.
        // Removing c from a;b;c;d notes b;c.
        touched.push_back(words[index]);
    }
    return touched;
}

// The later edit wins, and no word it names stays in both lists. A word added here and removed
// later moves to `removed` instead of cancelling out, since the list may have held it all along.
// `mark` and `undoes` stay those of this edit.
void KeywordListEdit::then(const KeywordListEdit& later)
{
    for (const String& word : later.removed) {
        erase(added, word);
        if (!holds(removed, word))
            removed.push_back(word);
    }
    for (const String& word : later.added) {
        erase(removed, word);
        if (!holds(added, word))
            added.push_back(word);
    }
}

// A mere change of order gives an empty edit: a;b against b;a adds and removes nothing.
KeywordListEdit KeywordListEdit::between(const std::vector<String>& before, const std::vector<String>& after)
{
    KeywordListEdit edit;
    for (const String& word : after)
        if (!holds(before, word))
            edit.added.push_back(word);
    for (const String& word : before)
        if (!holds(after, word))
            edit.removed.push_back(word);
    return edit;
}

String KeywordListEdit::text() const
{
    std::string text;
    for (const String& word : added)
        EditLines::append(text, addedMark, word);
    for (const String& word : removed)
        EditLines::append(text, removedMark, word);
    EditLines::appendMarks(text, mark, undoes);
    return String(text.c_str());
}

KeywordListEdit KeywordListEdit::ofText(const String& text)
{
    KeywordListEdit edit;
    EditLines::read(text, [&](char kind, const String& word) {
        // Marks are picked out before the kinds are compared, so that they do not end up as words.
        if (word.isEmpty() || EditLines::takeMark(kind, word, edit.mark, edit.undoes))
            return;
        if (kind == addedMark)
            edit.added.push_back(word);
        else if (kind == removedMark)
            edit.removed.push_back(word);
    });
    return edit;
}

int KeywordListEdit::editFieldOf(int listField)
{
    if (listField == StaticMetadata_IPTCKeywords)
        return iptcKeywordsEdit;
    return listField == StaticMetadata_DCSUBJECT ? subjectEdit : 0;
}

// The reverse of `editFieldOf`; a new list needs its pair in both. `MBMetadata::withEdits` takes 0
// to mean that the id carries no keyword list edit.
int KeywordListEdit::listFieldOf(int editField)
{
    if (editField == iptcKeywordsEdit)
        return StaticMetadata_IPTCKeywords;
    return editField == subjectEdit ? StaticMetadata_DCSUBJECT : 0;
}

} // namespace orvel
