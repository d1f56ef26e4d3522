#include "metadata/MBMetadata.h"

#include "metadata/KeywordKeys.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MediaLink.h"
#include "metadata/MetadataFieldID.h"
#include "render/SimpleRenderTransform.h"

#include <cctype>
#include <ctime>
#include <string>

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
    std::string utf8 = text.asCString();
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find(';', start);
        if (end == std::string::npos)
            end = utf8.size();
        if (end > start)
            keywords.insert(KeywordKeys::stringToKey(String(utf8.substr(start, end - start).c_str())));
        start = end + 1;
    }
}

} // namespace

MBMetadata* MBMetadata::duplicate() const
{
    auto* copy = new MBMetadata;
    copy->fields = fields;
    copy->keywords = keywords;
    copy->orientation = orientation;
    copy->unwrittenFields = unwrittenFields;
    copy->unwrittenSince = unwrittenSince;
    return copy;
}

void MBMetadata::setEdited(int fieldID, long long key)
{
    fields[fieldID] = key;
    unwrittenFields.insert(fieldID);
    unwrittenSince = fileClockNow();
}

long long MBMetadata::fileClockNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

MBMetadata* MBMetadata::withFieldsWritten(const MetadataFields& written) const
{
    MBMetadata* copy = nullptr;
    for (const auto& [id, key] : written) {
        auto current = fields.find(id);
        // A field edited again since the write began keeps its mark.
        if (!unwrittenFields.contains(id) || current == fields.end() || current->second != key)
            continue;
        if (!copy)
            copy = duplicate();
        copy->unwrittenFields.erase(id);
    }
    return copy;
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

MBMetadata* MBMetadata::rateToMetadata(int rate, int urlID) const
{
    MBMetadata* copy = duplicate();
    copy->setEdited(StaticMetadata_IPTCXapRating, stringToKey(String(std::to_string(rate).c_str())));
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
    keywords.clear();
    for (int field : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }) {
        auto value = fields.find(field);
        if (value != fields.end())
            addKeywordsOfText(keyToString(value->second), keywords);
    }
}

MBMetadata* MBMetadata::keywordsToMetadata(int urlID) const
{
    std::string joined;
    for (auto key = keywords.begin(); key != keywords.end(); ++key) {
        if (key != keywords.begin())
            joined += ';';
        joined += KeywordKeys::keyToString(*key).asCString();
    }
    long long textKey = stringToKey(String(joined.c_str()));
    auto iptc = fields.find(StaticMetadata_IPTCKeywords);
    auto subject = fields.find(StaticMetadata_DCSUBJECT);
    if (iptc != fields.end() && subject != fields.end() && iptc->second == textKey && subject->second == textKey)
        return nullptr;
    MBMetadata* copy = duplicate();
    copy->setEdited(StaticMetadata_IPTCKeywords, textKey);
    copy->setEdited(StaticMetadata_DCSUBJECT, textKey);
    storeForFile(urlID, copy);
    return copy;
}

} // namespace orvel
