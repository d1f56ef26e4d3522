#pragma once

#include "core/String.h"
#include "metadata/KeywordListEdit.h"

#include <vector>

namespace orvel {

// What the user did to one field of the selected files: an operation that each file takes on
// its own value of the field. What the field shows for several files (their values joined, the
// multiple-values mark, a cut list) is never a value and never becomes one.
class MBFieldEdit {
public:
    enum class Kind {
        // Marked as edited without a change: each file keeps its own value.
        Marked,
        // One whole value for every file; the empty text clears the field.
        Whole,
        // A keyword list: the words added and removed, on each file's own words.
        Words,
    };

    static MBFieldEdit marked() { return {}; }
    static MBFieldEdit whole(const String& value);
    // The change from the words a keyword row showed to those it holds now.
    static MBFieldEdit words(const std::vector<String>& shown, const std::vector<String>& now);

    // Whether a file's value can change: a mark changes none.
    bool changesValues() const { return kind != Kind::Marked; }
    // The file's value after the edit, given what it holds (null: no value); false when the
    // file keeps its own as it is.
    bool appliedTo(const String* own, String& value) const;
    // The edit in the form a record not read yet takes among its edits: under the field's own
    // id for a whole value, under the list's edit id for words. False for a mark.
    bool asRecordEdit(int fieldID, int& editID, String& text) const;

    Kind kind { Kind::Marked };
    String value;
    KeywordListEdit wordChange;
};

} // namespace orvel
