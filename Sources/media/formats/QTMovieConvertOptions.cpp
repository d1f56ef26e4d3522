/*
 * Turns the settings of a conversion format into a dictionary and back, and sets up a factory
 * under the same class ID that asDictionary writes as "classID". A quality or frame size at its
 * default is left out on writing and restored by the fallbacks on reading.
 */
#include "media/formats/QTMovieConvertOptions.h"

#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/String.h"
#include "media/formats/ForeignMovieSettings.h"

namespace orvel {

namespace {

class QTMovieConvertOptionsFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new QTMovieConvertOptions; }
};

QTMovieConvertOptionsFactory globalConvObjectFactory { "QTMovieConvertOptions",
    QTMovieConvertOptions::classTypeAsID() };

} // namespace

String QTMovieConvertOptions::classTypeAsString() { return "QTMovieConvertOptions"; }
String QTMovieConvertOptions::typeAsString() const { return classTypeAsString(); }
ObjectTypeID QTMovieConvertOptions::typeAsID() const { return classTypeAsID(); }

void QTMovieConvertOptions::assignFromDictionary(Dictionary* dictionary)
{
    copyDataEntry(dictionary, "codecSettings", codecSettings);
    // A missing key gives -1, which asDictionary leaves out again, so an unset quality is still
    // unset after a round trip.
    quality = dictionary->objectAsDouble("quality", -1.0);
    maxWidth = dictionary->objectAsInt("maxWidth", 0);
    maxHeight = dictionary->objectAsInt("maxHeight", 0);
    if (codecSettings.size() > 0)
        reportForeignMovieSettings("QTMovieConvertOptions");
}

Dictionary* QTMovieConvertOptions::asDictionary()
{
    auto* dictionary = new Dictionary;
    dictionary->setObject("classID", new Integer(typeAsID()));
    dictionary->setObject("codecSettings", new Data(codecSettings.bytes(), codecSettings.size(), false));
    if (quality >= 0)
        dictionary->setObject("quality", new Double(quality));
    // The size is written only as a pair: 640 by 0 writes neither key and reads back as 0 by 0.
    if (maxWidth > 0 && maxHeight > 0) {
        dictionary->setObject("maxWidth", new Integer(maxWidth));
        dictionary->setObject("maxHeight", new Integer(maxHeight));
    }
    return dictionary;
}

} // namespace orvel
