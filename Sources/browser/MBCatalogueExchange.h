#pragma once

#include "core/String.h"

namespace orvel {

class Dictionary;
class MediaBrowserLibrary;

// The File menu's exchange of a whole catalogue (the XML text of its dictionary form) and of its
// items' metadata (a TAB table, one line per item, one column per field). Files are written
// safely: into a temporary file beside the target, renamed into place, so a failure leaves the
// old file as it was. Each operation answers false with the reason in `error`, to be shown.
// Main thread; each takes the catalogue's data lock itself.
class MBCatalogueExchange {
public:
    // The path with ".xml" appended unless its extension is "xml" in any case.
    static String withExtension(const String& path, const char* extension);

    // Writes the catalogue to the path, completed with ".xml".
    static bool exportLibraryTo(MediaBrowserLibrary* catalogue, const String& path, String& error);
    // Reads the file; only a sound catalogue whose every item and disk-folder path is safe
    // becomes a new current catalogue named after the file, marked modified. Anything else
    // changes nothing. The new catalogue is returned without a reference for the caller;
    // `leftOut` (when given) names the kinds of entries the file held that were passed over.
    static MediaBrowserLibrary* importLibraryFrom(const String& path, String& error, String* leftOut = nullptr);
    // The first item or disk-folder path of a catalogue dictionary that is not absolute and
    // normalised (no ".", "..", empty component or zero unit); empty when all are.
    static String unsafePathIn(Dictionary* catalogue);
    static bool isSafeAbsolutePath(const String& path);

    // Writes the TAB table of the catalogue's user and store fields to the path, completed with
    // ".tab".
    static bool exportMetadataTo(MediaBrowserLibrary* catalogue, const String& path, String& error);
    // Reads a TAB table (CR, LF or CR LF line ends) into the user fields of the catalogue's
    // items; the catalogue's undo steps are dropped once the file was read, as they would undo
    // into values the import replaced.
    static bool importMetadataFrom(MediaBrowserLibrary* catalogue, const String& path, String& error);
};

} // namespace orvel
