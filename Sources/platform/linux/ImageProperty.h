#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvel {

// One image property as the system's image reader reports it: a text, a number, a list of
// values, or something without a text form (raw data, a date, a flag).
struct ImagePropertyValue {
    enum Kind { Null, Text, Integer, Real, Array, Data };

    static ImagePropertyValue ofText(std::string text);
    static ImagePropertyValue ofInteger(int64_t value);
    static ImagePropertyValue ofReal(double value);
    static ImagePropertyValue ofArray(std::vector<ImagePropertyValue> elements);
    static ImagePropertyValue ofData();

    Kind kind { Null };
    // UTF-8.
    std::string text;
    int64_t integer { 0 };
    double real { 0.0 };
    std::vector<ImagePropertyValue> elements;
};

// Key and value pairs in the order the reader gives them.
using ImagePropertyDictionary = std::vector<std::pair<std::string, ImagePropertyValue>>;

// The properties of one image, by source: absent dictionaries are the file's missing blocks.
struct ImageProperties {
    std::optional<ImagePropertyDictionary> iptc;
    std::optional<ImagePropertyDictionary> exif;
    std::optional<ImagePropertyDictionary> tiff;
    std::optional<ImagePropertyDictionary> gps;
    // The display orientation of the whole image; Null when the file gives none.
    ImagePropertyValue orientation;
};

// The reader's key names and the tag or dataset numbers they stand for, in lookup order,
// each table ended by a null key. IPTC ids are 512 plus the record-2 dataset number.
struct ImagePropertyKey {
    const char* key;
    int id;
};

extern const ImagePropertyKey iptcPropertyKeys[];
extern const ImagePropertyKey gpsPropertyKeys[];
extern const ImagePropertyKey tiffPropertyKeys[];
extern const ImagePropertyKey exifPropertyKeys[];

// The key of an id in a table, or null.
const char* imagePropertyKeyForID(const ImagePropertyKey* table, int id);

} // namespace orvel
