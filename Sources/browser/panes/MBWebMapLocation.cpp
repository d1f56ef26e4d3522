/*
 * Builds a web address from a query prefix, a record's position and a language code. The
 * coordinates are looked up, parsed and range-checked before anything is appended, so a failure
 * gives an empty string and not a partial address. A reference that is missing or unusable is
 * simply left out.
 */
#include "browser/panes/MBWebMapLocation.h"

#include "core/NumberText.h"
#include "core/Preferences.h"
#include "metadata/MBMetadata.h"
#include "platform/linux/WebRequest.h"

#include <cmath>

namespace orvel {

namespace {

bool textOf(MBMetadata* record, int fieldID, String& text)
{
    auto value = record->fields.find(fieldID);
    if (value == record->fields.end())
        return false;
    text = MBMetadata::keyToString(value->second);
    return true;
}

// The reference when it is one of the two letters, else none.
String referenceOf(MBMetadata* record, int fieldID, const char* positive, const char* negative)
{
    String text;
    if (!textOf(record, fieldID, text))
        return String();
    text.cropByRemovingEmptyChars();
    return text == positive || text == negative ? text : String();
}

bool isWebAddress(const String& address)
{
    std::string text = address.asCString();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

String coordinate(double value)
{
    String text;
    text.assign(value, 4);
    return text;
}

const char* languageCode(orvel_Language language)
{
    switch (language) {
    case orvel_French:
        return "fr";
    case orvel_German:
        return "de";
    default:
        return "en";
    }
}

} // namespace

String MBWebMapLocation::queryAddress()
{
    return Preferences::stringValue(String(queryAddressPreference), String("https://maps.google.com/?q="));
}

String MBWebMapLocation::addressFor(MBMetadata* record, orvel_Language language, const String& query)
{
    String latitudeText, longitudeText;
    if (!record || !isWebAddress(query) || !textOf(record, latitudeID, latitudeText)
        || !textOf(record, longitudeID, longitudeText))
        return String();
    double latitude = parseDouble(latitudeText.asCString());
    double longitude = parseDouble(longitudeText.asCString());
    // The finite check is needed because a NaN compares false with both limits and would pass
    // them; 90 and 180 themselves are accepted.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90
        || std::fabs(longitude) > 180)
        return String();
    // The query goes in unencoded and the latitude follows it directly, so it has to end where a
    // value may start, as "?q=" does.
    std::string address = query.asCString();
    address += percentEncodedForURL(coordinate(latitude)).asCString();
    address += percentEncodedForURL(referenceOf(record, latitudeRefID, "N", "S")).asCString();
    address += ",";
    address += percentEncodedForURL(coordinate(longitude)).asCString();
    address += percentEncodedForURL(referenceOf(record, longitudeRefID, "E", "W")).asCString();
    address += "&spn=0.5,0.05&t=h&om=1&hl=";
    address += languageCode(language);
    return String(address.c_str());
}

} // namespace orvel
