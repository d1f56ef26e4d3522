#include "metadata/MBMetadata.h"

#include "media/Media.h"
#include "media/MediaServer.h"
#include "metadata/MetadataFieldID.h"
#include "render/SimpleRenderTransform.h"

#include <cctype>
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

} // namespace

MBMetadata* MBMetadata::duplicate() const
{
    auto* copy = new MBMetadata;
    copy->fields = fields;
    copy->keywords = keywords;
    copy->orientation = orientation;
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
    Media* media = MediaServer::server()->getMedia(urlID, MediaRequestLookupOnly);
    if (!media)
        return false;
    media->orientation = static_cast<SimpleRenderTransform>(orientation);
    media->broadcastChange();
    media->release();
    return true;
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

} // namespace orvel
