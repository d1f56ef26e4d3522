/*
 * Reads and writes the export settings as a dictionary, with a fallback for each missing number.
 * Reading always builds a session, while an object fresh from the factory has none and writes no
 * ICM keys. The codec and dialog bytes travel beside these values, and codec settings that are not
 * empty are reported on reading.
 */
#include "media/formats/QTMovieExportOptions.h"

#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/String.h"
#include "media/formats/ForeignMovieSettings.h"

namespace orvel {

namespace {

class QTMovieExportOptionsFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new QTMovieExportOptions; }
};

QTMovieExportOptionsFactory globalExpObjectFactory { "QTMovieExportOptions", QTMovieExportOptions::classTypeAsID() };

// Tells a missing key from a stored 0: the first gives nullopt, the second 0. The difference lasts
// only until asDictionary, which writes both as 0.
std::optional<uint32_t> optionalProperty(Dictionary* dictionary, const char* key)
{
    if (!dictionary->keyExists(key))
        return std::nullopt;
    return uint32_t(dictionary->objectAsInt(key, 0));
}

} // namespace

String QTMovieExportOptions::classTypeAsString() { return "QTMovieExportOptions"; }
String QTMovieExportOptions::typeAsString() const { return classTypeAsString(); }
ObjectTypeID QTMovieExportOptions::typeAsID() const { return classTypeAsID(); }

void QTMovieExportOptions::assignFromDictionary(Dictionary* dictionary)
{
    codecType = uint32_t(dictionary->objectAsLongInt("CodecType", codecH264));
    frameRate = dictionary->objectAsDouble("frameRate", 25.0);
    copyDataEntry(dictionary, "codecSettings", codecSettings);
    copyDataEntry(dictionary, "dboxCodecSettings", dialogSettings);
    // The new session is filled on the side and then replaces the old one whole, so an optional
    // whose key is missing ends up empty instead of keeping an earlier value.
    Session fresh;
    // Cut to one byte before the test, so 1 and 255 count as true but 256 as false; withSound
    // below tests the whole int.
    fresh.allowTemporalCompression = uint8_t(dictionary->objectAsInt("ICM_AllowTemporalCompression", 1)) != 0;
    fresh.allowFrameReordering = uint8_t(dictionary->objectAsInt("ICM_AllowFrameReordering", 1)) != 0;
    fresh.maxKeyFrameInterval = dictionary->objectAsInt("ICM_MaxKeyFrameInterval", 30);
    fresh.allowFrameTimeChanges = uint8_t(dictionary->objectAsInt("ICM_AllowFrameTimeChanges", 1)) != 0;
    fresh.depth = optionalProperty(dictionary, "ICMProp_Depth");
    fresh.quality = optionalProperty(dictionary, "ICMProp_Quality");
    fresh.averageDataRate = optionalProperty(dictionary, "ICMProp_AverageDataRate");
    session = fresh;
    width = dictionary->objectAsInt("frameWidth", 0);
    height = dictionary->objectAsInt("frameHeight", 0);
    withSound = dictionary->objectAsInt("withSound", 1) != 0;
    if (codecSettings.size() > 0)
        reportForeignMovieSettings("QTMovieExportOptions");
}

Dictionary* QTMovieExportOptions::asDictionary()
{
    auto* dictionary = new Dictionary;
    dictionary->setObject("classID", new Integer(typeAsID()));
    // Widened to long long so that a code with its top bit set stays positive.
    dictionary->setObject("CodecType", new Integer((long long)codecType));
    dictionary->setObject("frameRate", new Double(frameRate));
    dictionary->setObject("codecSettings", new Data(codecSettings.bytes(), codecSettings.size(), false));
    dictionary->setObject("dboxCodecSettings", new Data(dialogSettings.bytes(), dialogSettings.size(), false));
    // Without a session the ICM keys are left out altogether. Reading such a dictionary back still
    // makes a session from the fallbacks: 1, 1, 30, 1 and three empty optionals.
    if (session) {
        dictionary->setObject("ICM_AllowTemporalCompression", new Integer(session->allowTemporalCompression));
        dictionary->setObject("ICM_AllowFrameReordering", new Integer(session->allowFrameReordering));
        dictionary->setObject("ICM_MaxKeyFrameInterval", new Integer(session->maxKeyFrameInterval));
        dictionary->setObject("ICM_AllowFrameTimeChanges", new Integer(session->allowFrameTimeChanges));
        // Never set means 0, as the compression session reports an unset property.
        dictionary->setObject("ICMProp_Depth", new Integer((long long)session->depth.value_or(0)));
        dictionary->setObject("ICMProp_Quality", new Integer((long long)session->quality.value_or(0)));
        dictionary->setObject("ICMProp_AverageDataRate", new Integer((long long)session->averageDataRate.value_or(0)));
    }
    // Only what differs from the defaults, so that a dictionary of another system's keys alone
    // stays as it was.
    if (width > 0 && height > 0) {
        // Reached only when both sides are above 0: 1280 by 0 is not written and reads back as 0
        // by 0.
        dictionary->setObject("frameWidth", new Integer(width));
        dictionary->setObject("frameHeight", new Integer(height));
    }
    // Reading takes a missing key as 1, so only switched-off sound needs an entry.
    if (!withSound)
        dictionary->setObject("withSound", new Integer(0));
    return dictionary;
}

} // namespace orvel
