/*
 * Turns the property dictionaries of one image into a flat list of entries, each with a kind, a
 * numeric id, a name and a text. processMetaData runs collect over the IPTC, EXIF, TIFF and GPS
 * dictionaries in that order; collect finds the id of each key in a table and has typeRefToString
 * make the text. A key without an id is dropped. Entries are appended to the caller's vector, and
 * nothing looks for duplicates.
 */
#include "media/formats/ImageToolkitMedia.h"

#include "media/formats/Fraction.h"
#include "media/formats/ImageTagNames.h"
#include "metadata/XMPManager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <strings.h>

// The entries that travel with a preview, made from the properties the system's image reader
// reports: IPTC datasets, EXIF and TIFF tags with their display texts, GPS tags.

namespace orvel {

namespace {

// Scans in order, so the first match wins; the table must end with an entry whose key is null, or
// the loop runs past it.
int idOfKey(const ImagePropertyKey* table, const std::string& key)
{
    for (const ImagePropertyKey* entry = table; entry->key; ++entry)
        if (strcasecmp(entry->key, key.c_str()) == 0)
            return entry->id;
    return -1;
}

String decimal(long long value) { return String(std::to_string(value).c_str()); }

// The text read as a number the way strtol and strtod read it, without the locale: leading
// white space skipped, the longest numeric prefix taken, 0 when there is none.
int leadingInteger(const std::string& text)
{
    errno = 0;
    // strtoll stops at its own limits on overflow and the clamp then narrows to int, so
    // "3000000000" gives 2147483647 rather than a wrapped value.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float leadingReal(const std::string& text)
{
    // from_chars accepts neither leading white space nor a plus sign, so both are stepped over
    // first.
    size_t start = text.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string::npos)
        return 0.0f;
    if (text[start] == '+')
        ++start;
    double value = 0.0;
    // The result is not checked: when no number can be read, value keeps its 0.0. "1/3" gives 1,
    // since reading stops at the slash.
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return float(value);
}

bool readsAsInt32(const ImagePropertyValue& value, int& out)
{
    if (value.kind == ImagePropertyValue::Integer) {
        if (value.integer < std::numeric_limits<int>::min() || value.integer > std::numeric_limits<int>::max())
            return false;
        out = int(value.integer);
        return true;
    }
    // Takes only whole reals: 6.0 gives 6, while 6.5 is refused. The range test comes before the
    // cast because converting an out-of-range double to int is undefined.
    if (value.kind == ImagePropertyValue::Real && std::isfinite(value.real) && value.real == std::trunc(value.real)
        && std::fabs(value.real) <= double(std::numeric_limits<int>::max())) {
        out = int(value.real);
        return true;
    }
    return false;
}

} // namespace

int ImageToolkitMedia::iptcStringToID(const std::string& key) { return idOfKey(iptcPropertyKeys, key); }
int ImageToolkitMedia::gpsStringToID(const std::string& key) { return idOfKey(gpsPropertyKeys, key); }
int ImageToolkitMedia::tiffExifStringToID(const std::string& key) { return idOfKey(tiffPropertyKeys, key); }
int ImageToolkitMedia::exifStringToID(const std::string& key) { return idOfKey(exifPropertyKeys, key); }

bool ImageToolkitMedia::typeRefToString(const ImagePropertyValue& value, String& text, bool convert, int id)
{
    switch (value.kind) {
    case ImagePropertyValue::Text:
        text = value.text.c_str();
        // The value texts are looked up by both readings of the text; "2.8" is passed as 2 and as
        // 2.8, along with the text itself.
        if (convert)
            text = ImageTagNames::convertExifTagValue(id, leadingInteger(value.text), leadingReal(value.text), text);
        return true;
    case ImagePropertyValue::Integer: {
        int number;
        if (!readsAsInt32(value, number))
            return false;
        text = decimal(number);
        if (convert)
            text = ImageTagNames::convertExifTagValue(id, number, float(number), text);
        return true;
    }
    case ImagePropertyValue::Real: {
        float real = float(value.real);
        // Tested after narrowing, so a double too large for a float is refused as well.
        if (!std::isfinite(real))
            return false;
        int truncated = truncateToInt32(real);
        // Whole values are written without decimals: 2.0 becomes "2", while 0.5 takes the other
        // branch.
        if (real != float(truncated))
            text.assign(double(real), 3);
        else
            text = decimal(truncated);
        if (convert)
            text = ImageTagNames::convertExifTagValue(id, truncated, real, text);
        return true;
    }
    case ImagePropertyValue::Array: {
        String joined;
        for (const ImagePropertyValue& element : value.elements) {
            String part;
            // Elements are converted one by one under the same id, and those without a text form
            // are left out: 2, 3, 0 without conversion gives "2.3.0". An array with no usable
            // element still succeeds, with an empty text.
            if (!typeRefToString(element, part, convert, id))
                continue;
            if (!joined.isEmpty())
                joined += ".";
            joined = String(joined, part);
        }
        text = joined;
        return true;
    }
    case ImagePropertyValue::Null:
    case ImagePropertyValue::Data:
        break;
    }
    return false;
}

void ImageToolkitMedia::collect(const std::optional<ImagePropertyDictionary>& dictionary,
    int (*toID)(const std::string&), int type, bool convert, bool describe, std::vector<PreviewMetadata>& entries,
    bool* orientationSeen)
{
    if (!dictionary)
        return;
    for (const auto& [key, value] : *dictionary) {
        int id = toID(key);
        String text;
        if (id == -1 || value.kind == ImagePropertyValue::Null)
            continue;
        // Repeated IPTC datasets (keywords, categories) are separate words, joined with ";" as
        // the keyword fields and the IPTC writer take them; with "." they would become one word.
        bool repeatedDatasets = type == PreviewMetadata_IPTC && value.kind == ImagePropertyValue::Array;
        // The elements "sea" and "sun" become "sea;sun". An entry is added even if no element
        // gives text.
        if (repeatedDatasets) {
            for (const ImagePropertyValue& element : value.elements) {
                String part;
                if (typeRefToString(element, part, false, id))
                    text = text.isEmpty() ? part : String(String(text, String(";")), part);
            }
        } else if (!typeRefToString(value, text, convert, id)) {
            continue;
        }
        String name;
        // GPS entries go by their property key, and so do described tags that have no name in the
        // tag table; IPTC entries keep an empty name.
        if (type == PreviewMetadata_GPS || (describe && !ImageTagNames::exifTagToString(id, true, name)))
            name = key.c_str();
        entries.push_back({ type, id, name, text });
        if (orientationSeen && id == 274)
            *orientationSeen = true;
    }
}

void ImageToolkitMedia::processMetaData(const ImageProperties& properties, std::vector<PreviewMetadata>& entries)
{
    bool orientationSeen = false;
    collect(properties.iptc, iptcStringToID, PreviewMetadata_IPTC, false, false, entries, nullptr);
    collect(properties.exif, exifStringToID, PreviewMetadata_EXIF, true, true, entries, nullptr);
    // Only this pass reports the orientation, so tag 274 in the EXIF dictionary does not hold back
    // the fallback below.
    collect(properties.tiff, tiffExifStringToID, PreviewMetadata_EXIF, true, true, entries, &orientationSeen);
    collect(properties.gps, gpsStringToID, PreviewMetadata_GPS, true, false, entries, nullptr);
    int orientation;
    // The image's general orientation property stands in when the TIFF dictionary gave no entry
    // for 274; a value that is not a whole number adds nothing.
    if (!orientationSeen && readsAsInt32(properties.orientation, orientation)) {
        String name;
        ImageTagNames::exifTagToString(274, true, name);
        entries.push_back({ PreviewMetadata_EXIF, 274, name, decimal(orientation) });
    }
    XMPManager::extractToPreviewMetadata(url, entries);
}

} // namespace orvel
