#include "catalog/MediaBrowserFile.h"

#include "catalog/MediaFileConditionTest.h"
#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "catalog/MediaFileInfoText.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/NumberText.h"
#include "core/SearchFold.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"

#include <set>
#include <unordered_map>

namespace orvel {

namespace {

using namespace MediaFileCondition;

// An item's value of one field, of the kind the field has. Texts the item holds are borrowed,
// not copied.
struct FieldValue {
    enum Kind { Text, Integer, Number, DateKind } kind { Text };
    const String* borrowed { nullptr };
    String owned;
    int64_t integer { 0 };
    double number { 0.0 };
    Date date;

    const String& text() const { return borrowed ? *borrowed : owned; }
};

FieldValue textValue(String text)
{
    FieldValue value;
    value.owned = std::move(text);
    return value;
}

FieldValue borrowedText(const String& text)
{
    FieldValue value;
    value.borrowed = &text;
    return value;
}

FieldValue integerValue(int64_t integer)
{
    FieldValue value;
    value.kind = FieldValue::Integer;
    value.integer = integer;
    return value;
}

FieldValue numberValue(double number)
{
    FieldValue value;
    value.kind = FieldValue::Number;
    value.number = number;
    return value;
}

FieldValue dateValue(const Date& date)
{
    FieldValue value;
    value.kind = FieldValue::DateKind;
    value.date = date;
    return value;
}

FieldValue builtInValue(MediaBrowserFile& item, int id)
{
    switch (id) {
    case StaticMetadata_Name:
        return textValue(item.displayName());
    case StaticMetadata_Type:
        return textValue(mediaTypeName(item.mediaType));
    case StaticMetadata_Codec:
        return borrowedText(item.videoCodec());
    case StaticMetadata_FilePath:
        return textValue(item.url());
    case StaticMetadata_Width:
        return integerValue(item.width);
    case StaticMetadata_Height:
        return integerValue(item.height);
    case StaticMetadata_CreationDate:
        return dateValue(item.creationDate);
    case StaticMetadata_ModificationDate:
        return dateValue(item.modifDate);
    case StaticMetadata_Rate:
        return integerValue(item.rate);
    case StaticMetadata_FileSize:
        return integerValue(item.fileSize);
    case StaticMetadata_SurfaceSize:
        // 32-bit signed, wrapping as the stored sizes always have.
        return integerValue(int32_t(uint32_t(item.width) * uint32_t(item.height)));
    case StaticMetadata_Duration:
        return numberValue(item.duration());
    case StaticMetadata_Volume: {
        String name;
        item.volume(name);
        return textValue(name);
    }
    case StaticMetadata_FPS:
        return integerValue(truncatedToInt64(item.fps()));
    default:
        return textValue(String());
    }
}

String asText(const FieldValue& value)
{
    switch (value.kind) {
    case FieldValue::Integer:
        return String(formatInteger(value.integer).c_str());
    case FieldValue::Number:
        return String(formatFixed15(value.number).c_str());
    case FieldValue::DateKind:
        return value.date.asString();
    default:
        return value.text();
    }
}

Date asDate(const FieldValue& value)
{
    if (value.kind == FieldValue::DateKind)
        return value.date;
    return MediaFileFindConditionBlockField::dateOf(asText(value));
}

// Equal where both parts are given.
bool datesMatch(const Date& a, const Date& b)
{
    const int32_t Date::*parts[] = { &Date::day, &Date::month, &Date::year, &Date::second, &Date::minute, &Date::hour };
    for (auto part : parts)
        if (a.*part != -1 && b.*part != -1 && a.*part != b.*part)
            return false;
    return true;
}

// -1 earlier, 1 later; 0 when equal or when a part is unset on either side before the first
// difference: both orders fail then.
int compareDates(const Date& item, const Date& value)
{
    const int32_t Date::*parts[] = { &Date::year, &Date::month, &Date::day, &Date::hour, &Date::minute, &Date::second };
    for (auto part : parts) {
        if (item.*part == -1 || value.*part == -1)
            return 0;
        if (item.*part != value.*part)
            return item.*part < value.*part ? -1 : 1;
    }
    return 0;
}

// -1, 0 or 1 as the item's value is smaller than, equal to or bigger than the condition's.
template<typename T>
int ordered(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareValue(const FieldValue& value, const MediaFileFindConditionBlockField& condition)
{
    switch (value.kind) {
    case FieldValue::Integer:
        return ordered(value.integer, int64_t(condition.parsedInteger));
    case FieldValue::Number:
        return ordered(value.number, condition.parsedNumber);
    case FieldValue::DateKind:
        return compareDates(value.date, condition.parsedDate);
    default:
        return ordered(int64_t(parseInteger64(value.text().asCString())), int64_t(condition.parsedInteger));
    }
}

bool isEqual(const FieldValue& value, const MediaFileFindConditionBlockField& condition)
{
    switch (value.kind) {
    case FieldValue::Integer:
        return value.integer == condition.parsedInteger;
    case FieldValue::Number:
        return value.number == condition.parsedNumber;
    case FieldValue::DateKind:
        return datesMatch(value.date, condition.parsedDate);
    default:
        return searchFolded(value.text()) == condition.foldedValue;
    }
}

// A text that contains the condition's value, both compared in their search form.
bool contains(const MediaFileFindConditionBlockField& condition, const String& text)
{
    return text.findCaseInsensitive(condition.foldedValue, 0, -1) != -1;
}

// The value is taken folded from the condition, which folds it again when it is set: a value
// stored folded in another way compares as the text it stands for.
bool testCondition(const MediaFileFindConditionBlockField& condition, const FieldValue& value)
{
    // Text values are compared in place; the other kinds are written out when a text test needs them.
    String written;
    auto text = [&]() -> const String& {
        if (value.kind == FieldValue::Text)
            return value.text();
        written = asText(value);
        return written;
    };
    switch (condition.Condition) {
    case Contains:
        return contains(condition, text());
    case DoesNotContain:
        return !contains(condition, text());
    case BeginsWith:
        return searchFolded(text()).beginsWith(condition.foldedValue);
    case EndsWith:
        return searchFolded(text()).endsWith(condition.foldedValue);
    case IsEqualTo:
        return isEqual(value, condition);
    case IsSmallerThan:
        return compareValue(value, condition) < 0;
    case IsBiggerThan:
        return compareValue(value, condition) > 0;
    case Before:
        return compareDates(asDate(value), condition.parsedDate) < 0;
    case After:
        return compareDates(asDate(value), condition.parsedDate) > 0;
    case IsEmpty:
        return value.kind == FieldValue::Text && value.text().isEmpty();
    default:
        return false;
    }
}

// Appends the thesaurus entries a keyword path names, each retained for the caller. A cache
// keeps one List per path for the callers that test item by item; without one no pooled object
// is made, as for a search made ready once per keystroke.
void appendKeywordEntries(const String& path, Dictionary* cache, std::vector<MBThesaurusEntry*>& entries)
{
    if (!cache) {
        MBThesaurus::defaultThesaurus()->appendEntriesAtPath(path, entries);
        return;
    }
    auto* list = static_cast<List*>(cache->object(path));
    if (!list) {
        list = MBThesaurus::defaultThesaurus()->pathToEntryList(path);
        cache->setObject(path, list);
    }
    for (int index = 0; index < list->length(); ++index) {
        auto* entry = static_cast<MBThesaurusEntry*>(list->objectAtPosNoRetain(index));
        entry->retain();
        entries.push_back(entry);
    }
    list->release();
}

// One condition and where its item's value comes from, with the results of the texts met so far.
struct CompiledCondition {
    enum Source { UserText, RecordText, TypeName, BuiltIn };

    explicit CompiledCondition(const MediaFileFindConditionBlockField& field)
        : field(field)
    {
        switch (metadataGroupOf(field.MetadataID)) {
        case MetadataGroup_User:
            source = UserText;
            break;
        case MetadataGroup_FileInfo:
            source = field.MetadataID == StaticMetadata_Type ? TypeName : BuiltIn;
            break;
        default:
            source = RecordText;
            break;
        }
    }

    // The result for a value known by its key (an interned text, 0 for none, or the media
    // type), computed the first time the key is met.
    template<typename Value>
    bool resultFor(long long key, Value&& value)
    {
        auto [found, isNew] = results.try_emplace(key, false);
        if (isNew)
            found->second = testCondition(field, value());
        return found->second;
    }

    const MediaFileFindConditionBlockField& field;
    Source source { BuiltIn };
    std::unordered_map<long long, bool> results;
    // The thesaurus entries of a keyword condition, resolved when first reached and retained.
    bool keywordsResolved { false };
    std::vector<MBThesaurusEntry*> keywordEntries;
    // The answers by URL id taken from the index, when it answers this condition: one list, or
    // one for each keyword entry. `askItem` where the index did not see what decides.
    static constexpr uint8_t askItem = 2;
    bool indexed { false };
    // Whether every item the index holds has its answer in the lists.
    bool indexedFully { true };
    std::vector<uint8_t> indexedAnswers;
    std::vector<std::vector<uint8_t>> keywordAnswers;
};

template <typename Values>
long long internedKey(const Values& values, int id)
{
    auto found = values.find(id);
    return found != values.end() ? found->second : 0;
}

} // namespace

struct MediaFileConditionTest::Compiled {
    struct Block {
        const MediaFileFindConditionBlock& block;
        std::vector<CompiledCondition> conditions;
    };

    Compiled(const std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* cache, const CatalogueSearchIndex* index)
        : cache(cache)
        , searchIndex(index)
    {
        this->blocks.reserve(blocks.size());
        for (const MediaFileFindConditionBlock& block : blocks) {
            Block& compiled = this->blocks.emplace_back(Block { block, { } });
            compiled.conditions.reserve(block.Conditions.size());
            for (const MediaFileFindConditionBlockField& field : block.Conditions) {
                CompiledCondition& condition = compiled.conditions.emplace_back(field);
                if (index)
                    indexCondition(condition, *index, block.Flags);
                if (!condition.indexed || !condition.indexedFully)
                    allIndexed = false;
            }
        }
    }

    void indexCondition(CompiledCondition& condition, const CatalogueSearchIndex& index, int keywordMode)
    {
        const MediaFileFindConditionBlockField& field = condition.field;
        if (field.Condition == KeywordsAreIn) {
            indexKeywords(condition, index, keywordMode);
            return;
        }
        if (CatalogueSearchIndex::answers(field)) {
            index.answer(field, condition.indexedAnswers);
            condition.indexed = true;
            return;
        }
        if (condition.source != CompiledCondition::RecordText && condition.source != CompiledCondition::TypeName)
            return;
        std::vector<uint8_t>& answers = condition.indexedAnswers;
        answers.assign(index.idLimit(), 0);
        if (condition.source == CompiledCondition::RecordText) {
            // Each distinct value is tested once.
            const CatalogueSearchIndex::RecordValues& values = index.recordValues(field.MetadataID);
            std::vector<uint8_t> valueHolds(values.keys.size());
            for (size_t slot = 0; slot < values.keys.size(); ++slot)
                valueHolds[slot] = recordResult(condition, values.keys[slot]);
            for (size_t id = 0; id < values.slots.size(); ++id) {
                uint32_t slot = values.slots[id];
                if (slot != CatalogueSearchIndex::noRecord) {
                    answers[id] = valueHolds[slot];
                } else if (index.itemAt(id)) {
                    answers[id] = CompiledCondition::askItem;
                    condition.indexedFully = false;
                }
            }
        } else {
            // The known types' answers at hand; any other value is looked up.
            uint8_t typeHolds[MediaTypeDocument + 1];
            for (int type = 0; type <= MediaTypeDocument; ++type)
                typeHolds[type] = typeResult(condition, type);
            const std::vector<int32_t>& types = index.mediaTypes();
            for (size_t id = 0; id < answers.size(); ++id) {
                if (!index.itemAt(id))
                    continue;
                int type = types[id];
                answers[id] = type >= 0 && type <= MediaTypeDocument ? typeHolds[type] : typeResult(condition, type);
            }
        }
        condition.indexed = true;
    }

    // An entry's test holds for a set of keys exactly when it holds for one of them alone, so
    // each distinct key is tested once and an item takes the answer of any of its keys.
    void indexKeywords(CompiledCondition& condition, const CatalogueSearchIndex& index, int mode)
    {
        resolveKeywordEntries(condition);
        const CatalogueSearchIndex::Keywords& keywords = index.keywords();
        std::vector<uint8_t> keyHolds(keywords.keys.size());
        std::set<int> single;
        for (const MBThesaurusEntry* entry : condition.keywordEntries) {
            for (size_t slot = 0; slot < keywords.keys.size(); ++slot) {
                single = { keywords.keys[slot] };
                keyHolds[slot] = entry->testKeywordList(single, true, mode);
            }
            std::vector<uint8_t>& answers = condition.keywordAnswers.emplace_back(index.idLimit(), 0);
            for (size_t id = 0; id < answers.size(); ++id) {
                if (!keywords.hasRecord[id]) {
                    if (index.itemAt(id)) {
                        answers[id] = CompiledCondition::askItem;
                        condition.indexedFully = false;
                    }
                    continue;
                }
                for (uint32_t at = keywords.starts[id]; at < keywords.starts[id + 1]; ++at) {
                    if (keyHolds[keywords.slots[at]]) {
                        answers[id] = 1;
                        break;
                    }
                }
            }
        }
        condition.indexed = true;
    }

    ~Compiled()
    {
        for (Block& block : blocks)
            for (CompiledCondition& condition : block.conditions)
                for (MBThesaurusEntry* entry : condition.keywordEntries)
                    entry->release();
    }

    bool test(MediaBrowserFile& item, const MBMetadata& record)
    {
        int urlID = item.urlID();
        bool heldByIndex = searchIndex && searchIndex->holds(item, urlID);
        return testBlocks([&](Block& block) { return testBlock(block, item, record, heldByIndex ? urlID : -1); });
    }

    // Only when every condition is indexed fully.
    bool testIndexed(int urlID)
    {
        size_t id = size_t(urlID);
        return testBlocks([&](Block& compiled) {
            return blockHolds(
                compiled, [id](const CompiledCondition& condition) { return condition.indexedAnswers[id] != 0; },
                [id](const CompiledCondition& condition, bool& anyTrue, bool& allTrue) {
                    for (const std::vector<uint8_t>& answers : condition.keywordAnswers)
                        noteEntry(answers[id] != 0, anyTrue, allTrue);
                });
        });
    }

    template<typename BlockTest>
    bool testBlocks(BlockTest&& testBlock)
    {
        bool result = true;
        size_t index = 0;
        while (index < blocks.size()) {
            const MediaFileFindConditionBlock& block = blocks[index].block;
            if (block.Conditions.empty()) {
                ++index;
                continue;
            }
            bool held = testBlock(blocks[index]);
            if (held != block.Extend) {
                // true AND ..., false OR ...: the rest decides.
                result = held;
                ++index;
                continue;
            }
            // false AND ..., true OR ...: decided up to the next block joined the other way.
            index = skipDecided(index + 1, block.Extend);
            if (index >= blocks.size())
                return held;
        }
        return result;
    }

    // Passes the blocks joined by `join` to a decided result, then the first block joined the
    // other way; a block reached without conditions continues the skip.
    size_t skipDecided(size_t index, bool join) const
    {
        while (true) {
            while (index < blocks.size() && blocks[index].block.Extend == join)
                ++index;
            if (index >= blocks.size())
                return index;
            ++index;
            if (index >= blocks.size() || !blocks[index].block.Conditions.empty())
                return index;
        }
    }

    // `indexedID` is the item's URL id when the index holds it, else -1.
    bool testBlock(Block& compiled, MediaBrowserFile& item, const MBMetadata& record, int indexedID)
    {
        auto answerOf = [indexedID](const CompiledCondition& condition, const std::vector<uint8_t>& answers) {
            return condition.indexed && indexedID >= 0 ? answers[size_t(indexedID)] : CompiledCondition::askItem;
        };
        return blockHolds(
            compiled,
            [&](CompiledCondition& condition) {
                uint8_t answer = answerOf(condition, condition.indexedAnswers);
                return answer != CompiledCondition::askItem ? answer != 0 : testField(condition, item, record);
            },
            [&](CompiledCondition& condition, bool& anyTrue, bool& allTrue) {
                if (condition.keywordAnswers.empty()
                    || answerOf(condition, condition.keywordAnswers.front()) == CompiledCondition::askItem) {
                    testKeywords(condition, record, compiled.block.Flags, anyTrue, allTrue);
                    return;
                }
                for (const std::vector<uint8_t>& answers : condition.keywordAnswers)
                    noteEntry(answers[size_t(indexedID)] != 0, anyTrue, allTrue);
            });
    }

    // The block's answer, each field condition answered by `fieldHeld` and each keyword
    // condition noted by `keywordsHeld`.
    template<typename FieldHeld, typename KeywordsHeld>
    bool blockHolds(Block& compiled, FieldHeld&& fieldHeld, KeywordsHeld&& keywordsHeld)
    {
        const MediaFileFindConditionBlock& block = compiled.block;
        bool anyTrue = false;
        bool allTrue = true;
        for (CompiledCondition& condition : compiled.conditions) {
            if (condition.field.Condition == KeywordsAreIn) {
                // Always evaluated: an empty entry list neither satisfies nor fails the block.
                keywordsHeld(condition, anyTrue, allTrue);
                continue;
            }
            bool held = fieldHeld(condition);
            if (held)
                anyTrue = true;
            else
                allTrue = false;
            if (held == block.AnyField)
                break;
        }
        return block.AnyField ? anyTrue : allTrue;
    }

    static void noteEntry(bool held, bool& anyTrue, bool& allTrue)
    {
        if (held)
            anyTrue = true;
        else
            allTrue = false;
    }

    static bool recordResult(CompiledCondition& condition, long long key)
    {
        return condition.resultFor(key, [key] { return textValue(key ? MBMetadata::keyToString(key) : String()); });
    }

    static bool typeResult(CompiledCondition& condition, int type)
    {
        return condition.resultFor(type, [type] { return textValue(mediaTypeName(type)); });
    }

    static bool testField(CompiledCondition& condition, MediaBrowserFile& item, const MBMetadata& record)
    {
        int id = condition.field.MetadataID;
        switch (condition.source) {
        case CompiledCondition::UserText:
        case CompiledCondition::RecordText:
            return recordResult(condition,
                condition.source == CompiledCondition::UserText ? internedKey(item.userMetadata, id)
                                                                : internedKey(record.fields, id));
        case CompiledCondition::TypeName:
            return typeResult(condition, item.mediaType);
        default:
            return testCondition(condition.field, builtInValue(item, id));
        }
    }

    void resolveKeywordEntries(CompiledCondition& condition)
    {
        if (condition.keywordsResolved)
            return;
        condition.keywordsResolved = true;
        appendKeywordEntries(condition.field.Value, cache, condition.keywordEntries);
    }

    void testKeywords(CompiledCondition& condition, const MBMetadata& record, int mode, bool& anyTrue, bool& allTrue)
    {
        resolveKeywordEntries(condition);
        for (const MBThesaurusEntry* entry : condition.keywordEntries)
            noteEntry(entry->testKeywordList(record.keywords, true, mode), anyTrue, allTrue);
    }

    std::vector<Block> blocks;
    Dictionary* cache;
    const CatalogueSearchIndex* searchIndex;
    bool allIndexed { true };
};

MediaFileConditionTest::MediaFileConditionTest(
    const std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* keywordCache, const CatalogueSearchIndex* index)
    : m_compiled(std::make_unique<Compiled>(blocks, keywordCache, index))
{
}

bool MediaFileConditionTest::answersByID() const { return m_compiled->searchIndex && m_compiled->allIndexed; }

bool MediaFileConditionTest::testIndexed(int urlID) { return m_compiled->testIndexed(urlID); }

MediaFileConditionTest::~MediaFileConditionTest() = default;

bool MediaFileConditionTest::test(MediaBrowserFile& item)
{
    // getFileMetadata always finds a record, so the answer is the same without loading it.
    if (answersByID()) {
        int urlID = item.urlID();
        if (m_compiled->searchIndex->holds(item, urlID))
            return m_compiled->testIndexed(urlID);
    }
    MBMetadata* record = item.getFileMetadata();
    if (!record)
        return false;
    return m_compiled->test(item, *record);
}

bool MediaBrowserFile::testAgainstConditionList(std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* keywordCache)
{
    return MediaFileConditionTest(blocks, keywordCache).test(*this);
}

} // namespace orvel
