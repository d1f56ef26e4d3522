/*
 * Turns a list of search blocks into one readable text, with its words drawn from the text table.
 * conditionListToString walks the blocks in order and appends to a single String, putting each
 * block's conditions in parentheses and joining words between conditions and between blocks. Names
 * of file information fields come from a fixed list, other names from the library.
 */
#include "catalog/MediaBrowserFile.h"

#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "metadata/MetadataDefaultFields.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"

#include <array>

namespace orvel {

namespace {

constexpr int orSlot = 74;
constexpr int andSlot = 18;
constexpr int keywordsAreInSlot = 520;
constexpr int keywordCondition = 10;

// Text-table slots of the comparison codes 1 to 11; 0 for the keyword condition, which is
// written apart.
constexpr std::array<int, 11> conditionSlots { 234, 398, 77, 136, 122, 328, 386, 208, 43, 0, 510 };

String conditionText(int condition)
{
    // Codes count from 1, so code 11 reads index 10, slot 510. Code 10 has slot 0 and gives an
    // empty text, as does a code outside 1 to 11.
    if (condition < 1 || condition > int(conditionSlots.size()) || !conditionSlots[size_t(condition - 1)])
        return String();
    return tableText(conditionSlots[size_t(condition - 1)]);
}

String fieldName(int id, MediaBrowserLibrary* library)
{
    if (metadataGroupOf(id) == MetadataGroup_FileInfo) {
        for (const DefaultMetadataField& field : defaultFileInfoFields())
            if (field.id == id)
                return tableText(field.textSlot);
        return String();
    }
    // Without a library the name is empty, and the condition's text then starts with the space
    // that follows the name.
    return library ? library->metadataFieldIDtoString(id) : String();
}

void append(String& text, const String& more) { text = String(text, more); }

void appendJoin(String& text, bool isOr)
{
    append(text, String(" "));
    append(text, tableText(isOr ? orSlot : andSlot));
    append(text, String(" "));
}

void appendCondition(String& text, const MediaFileFindConditionBlockField& condition, MediaBrowserLibrary* library)
{
    if (condition.Condition == keywordCondition) {
        append(text, tableText(keywordsAreInSlot));
    } else {
        append(text, fieldName(condition.MetadataID, library));
        append(text, String(" "));
        append(text, conditionText(condition.Condition));
    }
    append(text, String(" "));
    append(text, condition.Value);
}

} // namespace

String MediaBrowserFile::conditionListToString(std::vector<MediaFileFindConditionBlock>& blocks, MediaBrowserLibrary* library)
{
    String text;
    for (size_t index = 0; index < blocks.size(); ++index) {
        const MediaFileFindConditionBlock& block = blocks[index];
        // Extend joins a block to the one after it, so the last block's Extend never shows in the
        // text.
        if (index > 0)
            appendJoin(text, blocks[index - 1].Extend);
        append(text, String("("));
        for (size_t field = 0; field < block.Conditions.size(); ++field) {
            if (field > 0)
                appendJoin(text, block.AnyField);
            appendCondition(text, block.Conditions[field], library);
        }
        append(text, String(")"));
    }
    return text;
}

} // namespace orvel
