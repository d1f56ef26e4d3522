#pragma once

#include "core/String.h"

namespace orvel {

class Dictionary;
class List;

// The language codes of a gallery model each name the folder of their pages, beside the
// gallery's own folders: a code that names one of those ("css", "media", ...) or that folds to
// the folder of another code ("EN" and "en") would have one export erase or mix the other's
// files. Checked in the language editor and when an export starts; published or not, every
// language's folder is made again by an export.
class GalleryLanguageCodes {
public:
    // Whether the folder name is one of the gallery's own folders.
    static bool namesGalleryFolder(const String& folder);

    // Why the languages cannot be exported, for the user; empty when each code with a folder
    // names one of its own.
    static String refusalOf(List* languages);

    // Why `language`, one of `languages`, cannot take `code`; empty when it can.
    static String refusalOfCode(List* languages, Dictionary* language, const String& code);
};

} // namespace orvel
