#pragma once

#include "core/Lock.h"
#include "core/Object.h"
#include "core/RareSet.h"
#include "core/String.h"
#include "metadata/MetadataFields.h"

#include <map>
#include <set>

namespace orvel {

// The metadata of one media file: its field values, its keywords and its display orientation.
// Values are held as process-wide interned keys, so that records sharing a value share one
// text and compare values as integers.
//
// Once handed to the store a record is shared and read-only: change a `duplicate()` and store
// that instead.
class MBMetadata : public Object {
public:
    MBMetadata() = default;

    // A copy that nobody has retained yet.
    MBMetadata* duplicate() const;

    // Field and keyword contents only: the orientation does not count.
    bool isEmpty() const { return fields.empty() && keywords.empty(); }

    // Keys start at 1 and are never reused during the run; they are never stored as such.
    static long long stringToKey(const String& text);
    // Empty for a key never handed out.
    static String keyToString(long long key);

    // Sets `orientation` from the EXIF Orientation field, in place. True when it changed and
    // the file's media object, if one exists, now shows the new orientation.
    bool findOrientationFromMetadata(int urlID);
    // The rating field read as a whole number, held within -1..5; 0 without one.
    int findRateFromMetadata() const;

    // These store a changed copy for the file through the main store, leaving this record as
    // it is. The copy is returned retained for the caller.
    // The rating as decimal text, not clamped. `ratingEdit` is the marked edit the file's other
    // ratings follow (see pendingRatingEdit), or 0.
    MBMetadata* rateToMetadata(int rate, int urlID, long long ratingEdit = 0) const;
    // The rating field brought back to what it was: its text, or no field when `text` is null
    // (the file then loses the property that a rating gave it).
    MBMetadata* rateRestoredToMetadata(const String* text, int urlID, long long ratingEdit = 0) const;
    // The keywords rebuilt from the IPTC keyword and Dublin Core subject texts.
    void metadataToKeywords(int urlID) const;
    // The same in place, on a record nobody else holds yet.
    void rebuildKeywordsFromTexts();
    // The keyword texts brought to the keywords: each loses the words no longer among them
    // and gains the new ones, keeping its other words, so that the IPTC block and the XMP
    // subject of a file change only by the words changed. Null, storing nothing, when the
    // texts already hold exactly the keywords.
    MBMetadata* keywordsToMetadata(int urlID) const;
    // The same without storing it: the copy, retained for the caller, or null.
    MBMetadata* keywordsEdited() const;
    // Stores a copy that one of these made, as they do.
    static void storeEdited(int urlID, MBMetadata* copy);

    // Field id -> interned value key.
    MetadataFields fields;
    // Keyword keys of the thesaurus, ascending.
    RareSet<int> keywords;
    // A SimpleRenderTransform code.
    int orientation { 0 };
    // The fields the user changed that the file does not hold yet: what a write into the file
    // carries, and what a preview read from the file again must not overwrite.
    RareSet<int> unwrittenFields;
    // When the newest unwritten edit was made, or the writer last changed the file while some
    // stayed unwritten: nanoseconds of the file system's clock (fileClockNow); 0 when unknown.
    // A file changed later than this holds a value newer than those edits.
    long long unwrittenSince { 0 };
    // The marked rating edit (RatingEdit's text, as a value key) the rating field took last and
    // the file does not hold yet: the file's other ratings follow it by its marks. In memory
    // only; 0 when none.
    long long pendingRatingEdit { 0 };

    // Now, on the clock the file system stamps the files it changes with: never behind the stamp
    // of a file changed before.
    static long long fileClockNow();

    // Sets a field to a value the user gave, marking it for the next write into the file.
    void setEdited(int fieldID, long long key);
    // A copy, nobody's yet, no longer marking the fields whose value is still the one written;
    // null when no mark goes.
    MBMetadata* withFieldsWritten(const MetadataFields& written) const;
    // A copy, nobody's yet, with the fields set as given, each marked for the next write, as
    // unwritten since `madeAt` at least; its keywords follow the keyword texts. An edit of a
    // keyword list (KeywordListEdit) goes onto the list's words.
    MBMetadata* withEdits(const MetadataFieldEdits& edits, long long madeAt) const;
    // A record, nobody's yet, of the edits alone, for a write into a file whose record is not
    // read: each field marked for the write, an edit of a keyword list kept as it is for the
    // writer to take on the file's words.
    static MBMetadata* editsAlone(const MetadataFieldEdits& edits, long long madeAt);

private:
    static Lock dictLock;
    static std::map<String, long long, StringLess> stringToKeyMap;
    static std::map<long long, String> keyToStringMap;
    static long long keyCounter;
};

} // namespace orvel
