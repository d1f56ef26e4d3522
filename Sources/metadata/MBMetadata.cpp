#include "metadata/MBMetadata.h"

#include "metadata/EditFields.h"
#include "metadata/KeywordKeys.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MediaLink.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "render/SimpleRenderTransform.h"

#include <cctype>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

Lock MBMetadata::dictLock;
std::map<String, long long, StringLess> MBMetadata::stringToKeyMap;
std::map<long long, String> MBMetadata::keyToStringMap;
long long MBMetadata::keyCounter = 0;

namespace {

struct OrientationText {
    const char* text;
    SimpleRenderTransform transform;
};

// The texts the image services give the EXIF Orientation values 1 to 8, in that order.
constexpr OrientationText orientationTexts[] = {
    { "top, left side", TransformNone },
    { "top, right side", TransformFlipX },
    { "bottom, right side", TransformRotate180 },
    { "bottom, left side", TransformFlipY },
    { "left side, top", TransformFlipXRotate90CC },
    { "right side, top", TransformRotate90 },
    { "right side, bottom", TransformFlipYRotate90CC },
    { "left side, bottom", TransformRotate90CC },
};

int orientationOfText(const String& text)
{
    for (const OrientationText& entry : orientationTexts) {
        if (text == entry.text)
            return entry.transform;
    }
    return TransformNone;
}

constexpr int lowestRate = -1;
constexpr int highestRate = 5;

// Leading white space and one sign, then digits up to the first other character.
int leadingInteger(const std::string& text)
{
    size_t position = 0;
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    // Anything beyond the rating's range is clamped anyway: stop counting before overflow.
    int magnitude = 0;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
        if (magnitude <= highestRate)
            magnitude = magnitude * 10 + (text[position] - '0');
        ++position;
    }
    return negative ? -magnitude : magnitude;
}

// Stores the copy for the file; the store's retain is its only one.
void storeForFile(int urlID, MBMetadata* copy)
{
    copy->retain();
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->setMetadataForURL(urlID, copy);
}

void addKeywordsOfText(const String& text, std::set<int>& keywords)
{
    for (const String& word : KeywordListEdit::wordsOf(text))
        keywords.insert(KeywordKeys::stringToKey(word));
}

// The record's keywords take a keyword edit as a list of their own, noted under this id, which
// no field has: an older catalogue's record may hold words that neither list holds.
constexpr int recordKeywordsList = 0x70000201;

} // namespace

MBMetadata* MBMetadata::duplicate() const
{
    auto* copy = new MBMetadata;
    copy->fields = fields;
    copy->keywords = keywords;
    copy->orientation = orientation;
    copy->unwrittenFields = unwrittenFields;
    copy->unwrittenSince = unwrittenSince;
    copy->pendingRatingEdit = pendingRatingEdit;
    return copy;
}

void MBMetadata::setEdited(int fieldID, long long key)
{
    fields[fieldID] = key;
    unwrittenFields.insert(fieldID);
    unwrittenSince = fileClockNow();
    if (fieldID == StaticMetadata_IPTCXapRating)
        pendingRatingEdit = 0;
}

long long MBMetadata::fileClockNow()
{
    // The fine clock: a file changed before now may carry a stamp ahead of the coarse clock,
    // which lags by up to a tick (the kernel hands out fine stamps once a file's times were
    // asked for, and no coarse stamp after goes below them), and its edits were taken as
    // overtaken by another program's.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

MBMetadata* MBMetadata::withFieldsWritten(const MetadataFields& written) const
{
    MBMetadata* copy = nullptr;
    for (const auto& [id, key] : written) {
        auto current = fields.find(id);
        // A field edited again since the write began keeps its mark; a removal (key 0) is
        // written when the field is still absent.
        bool stillWritten = current == fields.end() ? key == 0 : current->second == key;
        if (!unwrittenFields.contains(id) || !stillWritten)
            continue;
        if (!copy)
            copy = duplicate();
        copy->unwrittenFields.erase(id);
        if (id == StaticMetadata_IPTCXapRating)
            copy->pendingRatingEdit = 0;
    }
    return copy;
}

MBMetadata* MBMetadata::withEdits(const MetadataFieldEdits& edits, long long madeAt) const
{
    MBMetadata* copy = duplicate();
    bool keywordsChanged = false;
    std::optional<KeywordListEdit> listEdit;
    bool wholeText = false;
    for (const auto& [field, value] : edits) {
        int list = KeywordListEdit::listFieldOf(field);
        int edited = EditFields::fieldOf(field);
        int target = edited ? edited : field;
        if (field == RatingEdit::editField) {
            // The rating taken on the one the record holds now.
            auto held = copy->fields.find(target);
            std::optional<String> before = held == copy->fields.end() ? std::nullopt : std::optional<String>(keyToString(held->second));
            std::optional<String> after = RatingEdit::ofText(value.value_or(String())).appliedTo(ValuesBeforeEdit::Holder::Record, before);
            if (after)
                copy->fields[target] = stringToKey(*after);
            else
                copy->fields.erase(target);
            copy->pendingRatingEdit = stringToKey(value.value_or(String()));
        } else if (list) {
            // The list takes the words edited on the words it holds now.
            auto held = copy->fields.find(list);
            std::vector<String> words = held == copy->fields.end()
                ? std::vector<String>()
                : KeywordListEdit::wordsOf(keyToString(held->second));
            KeywordListEdit change = KeywordListEdit::ofText(value.value_or(String()));
            words = change.appliedToList(ValuesBeforeEdit::Holder::Record, list, words);
            if (!listEdit && !wholeText)
                listEdit = change;
            if (held != copy->fields.end() || !words.empty())
                copy->fields[list] = stringToKey(KeywordListEdit::joined(words));
        } else if (value) {
            copy->fields[field] = stringToKey(*value);
        } else {
            copy->fields.erase(field);
        }
        if (!list && (target == StaticMetadata_IPTCKeywords || target == StaticMetadata_DCSUBJECT)) {
            wholeText = true;
            listEdit.reset();
        }
        copy->unwrittenFields.insert(target);
        keywordsChanged = keywordsChanged || target == StaticMetadata_IPTCKeywords || target == StaticMetadata_DCSUBJECT;
    }
    // The keywords panel shows the words the texts hold; an edit of words keeps those the
    // record held alone, which a whole text given replaces.
    if (keywordsChanged) {
        std::vector<String> held;
        for (int key : keywords)
            held.push_back(KeywordKeys::keyToString(key));
        held = listEdit ? listEdit->appliedToList(ValuesBeforeEdit::Holder::Record, recordKeywordsList, held) : std::vector<String>();
        copy->rebuildKeywordsFromTexts();
        for (const String& word : held)
            copy->keywords.insert(KeywordKeys::stringToKey(word));
    }
    if (copy->unwrittenSince < madeAt)
        copy->unwrittenSince = madeAt;
    return copy;
}

MBMetadata* MBMetadata::editsAlone(const MetadataFieldEdits& edits, long long madeAt)
{
    auto* record = new MBMetadata;
    for (const auto& [field, value] : edits) {
        // An edit of a keyword list's words, or a marked rating, stays one for the writer, which
        // takes it on what the file holds.
        if (int edited = EditFields::fieldOf(field)) {
            record->fields[field] = stringToKey(value.value_or(String()));
            record->unwrittenFields.insert(edited);
            continue;
        }
        if (value)
            record->fields[field] = stringToKey(*value);
        record->unwrittenFields.insert(field);
    }
    record->unwrittenSince = madeAt;
    return record;
}

long long MBMetadata::stringToKey(const String& text)
{
    dictLock.lock();
    auto found = stringToKeyMap.find(text);
    long long key;
    if (found != stringToKeyMap.end()) {
        key = found->second;
    } else {
        key = ++keyCounter;
        keyToStringMap.emplace(key, text);
        stringToKeyMap.emplace(text, key);
    }
    dictLock.unlock();
    return key;
}

String MBMetadata::keyToString(long long key)
{
    dictLock.lock();
    auto found = keyToStringMap.find(key);
    String text = found == keyToStringMap.end() ? String() : found->second;
    dictLock.unlock();
    return text;
}

bool MBMetadata::findOrientationFromMetadata(int urlID)
{
    auto field = fields.find(StaticMetadata_EXIFOrientation);
    if (field == fields.end())
        return false;
    int previous = orientation;
    orientation = orientationOfText(keyToString(field->second));
    if (orientation == previous)
        return false;
    return mediaLink().orientLoadedMedia && mediaLink().orientLoadedMedia(urlID, orientation);
}

int MBMetadata::findRateFromMetadata() const
{
    auto field = fields.find(StaticMetadata_IPTCXapRating);
    if (field == fields.end())
        return 0;
    int rate = leadingInteger(keyToString(field->second).asCString());
    if (rate > highestRate)
        return highestRate;
    if (rate < lowestRate)
        return lowestRate;
    return rate;
}

MBMetadata* MBMetadata::rateToMetadata(int rate, int urlID, long long ratingEdit) const
{
    MBMetadata* copy = duplicate();
    copy->setEdited(StaticMetadata_IPTCXapRating, stringToKey(String(std::to_string(rate).c_str())));
    copy->pendingRatingEdit = ratingEdit;
    storeForFile(urlID, copy);
    return copy;
}

MBMetadata* MBMetadata::rateRestoredToMetadata(const String* text, int urlID, long long ratingEdit) const
{
    MBMetadata* copy = duplicate();
    if (text) {
        copy->setEdited(StaticMetadata_IPTCXapRating, stringToKey(*text));
    } else {
        copy->fields.erase(StaticMetadata_IPTCXapRating);
        copy->unwrittenFields.insert(StaticMetadata_IPTCXapRating);
    }
    copy->pendingRatingEdit = ratingEdit;
    storeForFile(urlID, copy);
    return copy;
}

void MBMetadata::metadataToKeywords(int urlID) const
{
    MBMetadata* copy = duplicate();
    copy->rebuildKeywordsFromTexts();
    storeForFile(urlID, copy);
    copy->release();
}

void MBMetadata::rebuildKeywordsFromTexts()
{
    std::set<int> rebuilt;
    for (int field : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }) {
        auto value = fields.find(field);
        if (value != fields.end())
            addKeywordsOfText(keyToString(value->second), rebuilt);
    }
    keywords = std::move(rebuilt);
}

MBMetadata* MBMetadata::keywordsToMetadata(int urlID) const
{
    MBMetadata* copy = keywordsEdited();
    if (copy)
        storeForFile(urlID, copy);
    return copy;
}

void MBMetadata::storeEdited(int urlID, MBMetadata* copy) { storeForFile(urlID, copy); }

MBMetadata* MBMetadata::keywordsEdited() const
{
    auto wordsOfField = [this](int field) -> std::optional<std::vector<String>> {
        auto value = fields.find(field);
        if (value == fields.end())
            return std::nullopt;
        return KeywordListEdit::wordsOf(keyToString(value->second));
    };
    std::optional<std::vector<String>> iptc = wordsOfField(StaticMetadata_IPTCKeywords);
    std::optional<std::vector<String>> subject = wordsOfField(StaticMetadata_DCSUBJECT);
    std::set<int> held;
    for (const auto& words : { iptc, subject })
        if (words)
            addKeywordsOfText(KeywordListEdit::joined(*words), held);
    if (held == keywords)
        return nullptr;
    std::vector<String> added;
    for (int key : keywords)
        if (!held.contains(key))
            added.push_back(KeywordKeys::keyToString(key));
    // Each text loses the words taken away and gains the new ones; every other word of it
    // stays where it is, whatever the other text holds, and a text the file lacks gains only
    // the new words: taking them away again gives the file back as it was.
    MBMetadata* copy = duplicate();
    auto update = [&](int field, const std::optional<std::vector<String>>& own) {
        std::vector<String> words;
        for (const String& word : own ? *own : std::vector<String>())
            if (keywords.contains(KeywordKeys::stringToKey(word)))
                words.push_back(word);
        words.insert(words.end(), added.begin(), added.end());
        bool unchanged = own ? *own == words : words.empty();
        if (!unchanged)
            copy->setEdited(field, stringToKey(KeywordListEdit::joined(words)));
    };
    update(StaticMetadata_IPTCKeywords, iptc);
    update(StaticMetadata_DCSUBJECT, subject);
    return copy;
}

} // namespace orvel
