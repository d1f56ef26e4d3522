#pragma once

#include "core/String.h"

#include <map>

namespace orvel {

// One EXIF or TIFF field: its tag number, its field name and its display name (absent for the
// fields that are never shown).
struct ExifTagRow {
    int tag;
    const char* name;
    const char* description;
};

// The known fields, ended by a row without name.
extern const ExifTagRow exif_base_init_tag_table[];

// The rows by tag; filled once by ImageTagNames::init and only read afterwards.
std::map<int, const ExifTagRow*>& tagToExifText();

// Names of EXIF and TIFF tags and display texts of their values ("Flash did not fire",
// "1/250 sec", "F2.8", "right side, top"). Filled on the main thread before any media worker
// exists; from then on every call only reads, so the workers need no lock.
class ImageTagNames {
public:
    ImageTagNames() = delete;

    static void init();
    // False, with `text` left alone, for a tag without row. A row without description gives
    // its name.
    static bool exifTagToString(int tag, bool description, String& text);
    // The display text of one value of `tag`: `value` as an integer, `realValue` as a float,
    // `text` as the caller formatted it, which stands for tags and values without a text.
    static String convertExifTagValue(int tag, int value, float realValue, String text);
};

} // namespace orvel
