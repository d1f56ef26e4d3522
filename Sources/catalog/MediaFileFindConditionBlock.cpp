/*
 * Holds the conditions of a search and carries them to and from two forms: the binary catalogue
 * stream and a dictionary with named comparisons. Only a condition's field id, value and
 * comparison code are stored; the folded text, number, integer and date are derived again whenever
 * a value is set. A block adds its own switches and passes each condition's part of the work to
 * the condition itself.
 */
#include "catalog/MediaFileFindConditionBlock.h"

#include "catalog/CatalogueDictionaryReading.h"
#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "catalog/UnitFold.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/NumberText.h"
#include "core/SearchFold.h"
#include "core/Stream.h"

#include <array>
#include <utility>

namespace orvel {

namespace {

constexpr int containsCondition = 1;
// Records below version 8 have no Flags between Extend and the condition count.
constexpr int firstVersionWithFlags = 8;
// A condition record: MetadataID, an empty Value, Condition.
constexpr long long minimumConditionBytes = 12;

// The dictionary form's names of the comparison codes. Keyword match (10) has a name of its
// own, so that a smart group matching keywords survives an export and an import.
constexpr std::array<std::pair<int, const char*>, 11> conditionNames { {
    { 1, "Contains" },
    { 2, "DoesNotContains" },
    { 3, "BeginsWith" },
    { 4, "EndsWith" },
    { 5, "IsEqualTo" },
    { 6, "IsSmallerThan" },
    { 7, "isBiggerThan" },
    { 8, "Before" },
    { 9, "After" },
    { 10, "KeywordMatch" },
    { 11, "IsEmpty" },
} };

// Null for a code outside the table. The dictionary then gets no Condition key, and reading it
// back gives code 1, Contains.
const char* conditionName(int condition)
{
    for (auto& [code, name] : conditionNames)
        if (code == condition)
            return name;
    return nullptr;
}

// An unknown name is taken as the default of a missing key.
int conditionCode(const String& name)
{
    for (auto& [code, text] : conditionNames)
        if (name == String(text))
            return code;
    return containsCondition;
}

} // namespace

MediaFileFindConditionBlockField MediaFileFindConditionBlockField::of(int metadataID, int condition, const String& value)
{
    MediaFileFindConditionBlockField field;
    field.MetadataID = metadataID;
    field.Condition = condition;
    field.setValue(value);
    return field;
}

// Every change of the value has to come through here: assigning Value alone would leave the folded
// text, numbers and date describing the old one.
void MediaFileFindConditionBlockField::setValue(const String& value)
{
    Value = value;
    foldedValue = searchFolded(value);
    std::string text = value.asCString();
    parsedInteger = parseInteger64(text);
    parsedNumber = parseDouble(text);
    parsedDate = dateOf(value);
}

// The unit-folded form is kept only when search folding gives the same result for it as for the
// typed text; otherwise the typed text stands, so a folded comparison is not altered by storing.
String MediaFileFindConditionBlockField::storedForm(const String& typed)
{
    String capitals = unitFolded(typed);
    return searchFolded(capitals) == searchFolded(typed) ? capitals : typed;
}

Date MediaFileFindConditionBlockField::dateOf(const String& text)
{
    // All parts stay -1 for a text without an ASCII digit, such as "yesterday". One digit anywhere
    // is enough to hand the whole text to assign.
    Date date { -1, -1, -1, -1, -1, -1 };
    // Date::assign would take a word for the year 0.
    for (int index = 0; index < text.length(); ++index) {
        if (text.unitAt(index) >= '0' && text.unitAt(index) <= '9') {
            date.assign(text);
            break;
        }
    }
    return date;
}

void MediaFileFindConditionBlockField::write(Stream& stream) const
{
    // The order has to match read, as the stream carries no field names.
    stream << MetadataID << Value << Condition;
}

void MediaFileFindConditionBlockField::read(Stream& stream, int)
{
    // Read into a local so that setValue derives the other forms, which are not in the stream.
    String value;
    stream >> MetadataID >> value >> Condition;
    setValue(value);
}

Dictionary* MediaFileFindConditionBlockField::asDictionary() const
{
    auto* dictionary = new Dictionary;
    // The caller receives this reference and has to release it, as the block's asDictionary does
    // for each condition.
    dictionary->retain();
    dictionary->setObject("MetadataID", new Integer(MetadataID));
    if (const char* name = conditionName(Condition))
        dictionary->setObject("Condition", new String(name));
    dictionary->setObject("Value", new String(Value));
    return dictionary;
}

void MediaFileFindConditionBlockField::assignFromDictionary(Dictionary* dictionary)
{
    // Missing keys give field id -1, the comparison Contains and an empty value.
    MetadataID = dictionary->objectAsInt("MetadataID", -1);
    Condition = conditionCode(dictionary->objectAsString("Condition", String(conditionName(containsCondition))));
    setValue(dictionary->objectAsString("Value", String()));
}

void MediaFileFindConditionBlock::write(Stream& stream) const
{
    // Flags are written unconditionally, so this layout can be read back only with a version of 8
    // or more.
    stream << AnyField << Extend << Flags << int(Conditions.size());
    for (const MediaFileFindConditionBlockField& field : Conditions)
        field.write(stream);
}

void MediaFileFindConditionBlock::read(Stream& stream, int version)
{
    stream >> AnyField >> Extend;
    // Reset first, so that an older record leaves 0 and not the flags the block had before.
    Flags = 0;
    if (version >= firstVersionWithFlags)
        stream >> Flags;
    // A count of 5 needs at least 60 bytes left in the stream; with fewer, no condition is read.
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumConditionBytes);
    for (int index = 0; index < count && !stream.hasFailed(); ++index) {
        MediaFileFindConditionBlockField field;
        field.read(stream, version);
        // Conditions are appended and the list is not cleared: reading two into a block that holds
        // one leaves three. The same goes for assignFromDictionary.
        Conditions.push_back(field);
    }
}

Dictionary* MediaFileFindConditionBlock::asDictionary() const
{
    auto* dictionary = new Dictionary;
    dictionary->retain();
    dictionary->setObject("AnyField", new Integer(AnyField ? 1 : 0));
    dictionary->setObject("Extend", new Integer(Extend ? 1 : 0));
    dictionary->setObject("Flags", new Integer(Flags));
    auto* fields = new List;
    for (const MediaFileFindConditionBlockField& field : Conditions) {
        Dictionary* fieldDictionary = field.asDictionary();
        fields->add(fieldDictionary);
        // Gives up the reference asDictionary handed out; from here the list is what keeps the
        // dictionary.
        fieldDictionary->release();
    }
    dictionary->setObject("Conditions", fields);
    return dictionary;
}

void MediaFileFindConditionBlock::assignFromDictionary(Dictionary* dictionary)
{
    AnyField = dictionary->objectAsInt("AnyField", 0) != 0;
    Extend = dictionary->objectAsInt("Extend", 0) != 0;
    Flags = dictionary->objectAsInt("Flags", 0);
    forEachElementUnder<Dictionary>(dictionary, "Conditions", [this](Dictionary* fieldDictionary) {
        MediaFileFindConditionBlockField field;
        field.assignFromDictionary(fieldDictionary);
        Conditions.push_back(field);
    });
}

} // namespace orvel
