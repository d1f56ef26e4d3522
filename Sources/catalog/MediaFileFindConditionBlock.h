#pragma once

#include "core/Date.h"
#include "core/String.h"

#include <cstdint>
#include <vector>

namespace orvel {

class Dictionary;
class Stream;

// What a condition tests, as stored in its Condition.
namespace MediaFileCondition {
enum : int {
    Contains = 1,
    DoesNotContain = 2,
    BeginsWith = 3,
    EndsWith = 4,
    IsEqualTo = 5,
    IsSmallerThan = 6,
    IsBiggerThan = 7,
    Before = 8,
    After = 9,
    KeywordsAreIn = 10,
    IsEmpty = 11,
};
}

// One condition of a search or a smart group. The parsed forms always belong to the current
// Value: whoever sets Value computes them at once, and the test never parses it again.
struct MediaFileFindConditionBlockField {
    int MetadataID { 0 };
    int Condition { 0 };
    String Value;
    // Value folded for searching, as item names are kept.
    String foldedValue;
    Date parsedDate;
    int64_t parsedInteger { 0 };
    double parsedNumber { 0.0 };

    // A condition on one field, its value parsed.
    static MediaFileFindConditionBlockField of(int metadataID, int condition, const String& value);
    // Sets Value and its parsed forms.
    void setValue(const String& value);
    // The form in which a typed value is stored and shown: in plain capitals, as catalogue
    // files have always held them (older readers compare it as it stands), unless that fold
    // would change what the value finds ("ð" is no "O"); then the text as typed.
    static String storedForm(const String& typed);
    // A text read as a date: the parts it does not give are -1, and a text without a digit
    // gives none.
    static Date dateOf(const String& text);

    // The catalogue file's record: MetadataID, Value, Condition.
    void write(Stream& stream) const;
    void read(Stream& stream, int version);
    // A new dictionary, retained for the caller.
    Dictionary* asDictionary() const;
    void assignFromDictionary(Dictionary* dictionary);
};

// A block of conditions, joined to the next block of its list by Extend (true OR, false AND).
struct MediaFileFindConditionBlock {
    std::vector<MediaFileFindConditionBlockField> Conditions;
    bool AnyField { false };
    bool Extend { true };
    // Keyword match mode of the block's keyword conditions.
    int Flags { 0 };

    void write(Stream& stream) const;
    // Appends the conditions read to this (empty) block.
    void read(Stream& stream, int version);
    // A new dictionary, retained for the caller.
    Dictionary* asDictionary() const;
    void assignFromDictionary(Dictionary* dictionary);
};

} // namespace orvel
