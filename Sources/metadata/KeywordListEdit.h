#pragma once

#include "core/String.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/MetadataFields.h"

#include <vector>

namespace orvel {

// A change of a keyword list by words: the words added and the words removed. Each keyword
// block of a file (the IPTC Keywords, dc:subject) takes it on what it holds, gaining the words
// added and losing the words removed, nothing else. An item whose record is not read yet gets
// its keywords so: among a record's edits (MetadataFieldEdits) the edit travels in its text
// form under an id of its own per list, and the record, or the file being written, takes it
// on the words it holds then.
class KeywordListEdit {
public:
    std::vector<String> added;
    std::vector<String> removed;
    // The edit's mark, under which each list of the record and of the file tells what it held
    // as it takes the edit (ValuesBeforeEdit); empty for an edit that no undo needs to know.
    String mark {};
    // The mark of the edit this one undoes. Its words removed leave only a list that lacked
    // them before that edit, its words added come back only to one that held them, and a list
    // that never took that edit (in this run) keeps its words.
    String undoes {};

    bool empty() const { return added.empty() && removed.empty(); }
    // The words after the edit: the removed ones go, the added ones the list lacks come after
    // the others, in their order.
    std::vector<String> appliedTo(const std::vector<String>& words) const;
    // The words of the list `list` (a keyword list field) of the record or of the file after
    // the edit, the edit's mark told what the list held.
    std::vector<String> appliedToList(ValuesBeforeEdit::Holder holder, int list, const std::vector<String>& words) const;
    // The words among `words` that the edit adds or removes, each with the word before it, in
    // their order: what a note needs to give a word back to its place.
    std::vector<String> touchedAmong(const std::vector<String>& words) const;
    // This edit, then `later`: a word added again after its removal stays, and the other way.
    void then(const KeywordListEdit& later);
    // The edit that turns the words `before` into `after`: those only `after` holds added, those
    // only `before` holds removed, in their lists' order.
    static KeywordListEdit between(const std::vector<String>& before, const std::vector<String>& after);

    // The words of a keyword text ("a;b"), each once; empty parts are no words.
    static std::vector<String> wordsOf(const String& text);
    static String joined(const std::vector<String>& words);

    // The text form among a record's edits, and back; a text of another form is no change.
    String text() const;
    static KeywordListEdit ofText(const String& text);

    // The id that carries an edit of a keyword list field among a record's edits; 0 for a
    // field that holds no keyword list.
    static int editFieldOf(int listField);
    // Whether the field holds a keyword list: IPTC Keywords or dc:subject.
    static bool isListField(int field) { return editFieldOf(field) != 0; }
    // The keyword list field an edit id stands for; 0 for a field of the record.
    static int listFieldOf(int editField);
};

} // namespace orvel
