#include "browser/panes/MBFieldEdit.h"

#include "browser/panes/MBSelectionEdit.h"

namespace orvel {

MBFieldEdit MBFieldEdit::whole(const String& value)
{
    MBFieldEdit edit;
    edit.kind = Kind::Whole;
    edit.value = value;
    return edit;
}

MBFieldEdit MBFieldEdit::words(const std::vector<String>& shown, const std::vector<String>& now)
{
    MBFieldEdit edit;
    edit.kind = Kind::Words;
    edit.wordChange = KeywordListEdit::between(shown, now);
    return edit;
}

bool MBFieldEdit::appliedTo(const String* own, String& result) const
{
    switch (kind) {
    case Kind::Marked:
        return false;
    case Kind::Whole:
        // What the user set goes to every file, also one that holds it already: each block
        // of the file is written with it.
        result = value;
        return true;
    case Kind::Words: {
        std::vector<String> before = own ? MBSelectionEdit::keywordWords(*own) : std::vector<String>();
        std::vector<String> after = wordChange.appliedTo(before);
        // The same words: the file's text stays, blanks and order and all, and a list it lacks
        // stays absent.
        if (after == before)
            return false;
        result = MBSelectionEdit::joinedKeywords(after);
        return true;
    }
    }
    return false;
}

bool MBFieldEdit::asRecordEdit(int fieldID, int& editID, String& text) const
{
    switch (kind) {
    case Kind::Marked:
        return false;
    case Kind::Whole:
        editID = fieldID;
        text = value;
        return true;
    case Kind::Words:
        if (wordChange.empty())
            return false;
        editID = KeywordListEdit::editFieldOf(fieldID);
        text = wordChange.text();
        return editID != 0;
    }
    return false;
}

} // namespace orvel
