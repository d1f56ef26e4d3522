/*
 * Writes a media item to a keyed Dictionary and fills an item from one. Type and orientation codes
 * and interned keys go out as text and image IDs as URLs, and the reader turns them back into
 * numbers. Several zero or empty values are left out on writing, which works because the reader
 * falls back to 0 for absent numbers. Record fields and keywords are written but not read back
 * here, while user metadata and manual positions go both ways.
 */
#include "catalog/MediaBrowserFile.h"

#include "catalog/CataloguePaths.h"
#include "catalog/CatalogueDictionaryReading.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/NumberText.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "thesaurus/MBThesaurus.h"

#include <array>

namespace orvel {

namespace {

// Index = media type code, so the order has to match the codes held in mediaType: type 2 is
// written as IMAGE, and IMAGE reads back as 2.
constexpr std::array<const char*, 6> mediaTypeNames { "MOVIE", "SOUND", "IMAGE", "UNKNOWN", "NOTIMPORTED", "DOCUMENT" };
// Index = orientation code; 0 (no transform) is never written.
constexpr std::array<const char*, 8> orientationNames { "", "R90", "R180", "R270", "FX", "FY", "R270FX", "R270FY" };

// Gives the index of a name, or the fallback when none matches. Empty entries are passed over, so
// an empty text never matches orientation slot 0 and takes the fallback instead.
template<size_t count>
int codeOfName(const std::array<const char*, count>& names, const String& name, int fallback)
{
    for (size_t code = 0; code < count; ++code)
        if (*names[code] && name == String(names[code]))
            return int(code);
    return fallback;
}

void setInteger(Dictionary* dictionary, const char* key, long long value) { dictionary->setObject(key, new Integer(value)); }

void setText(Dictionary* dictionary, const char* key, const String& value) { dictionary->setObject(key, new String(value)); }

// Writes the text of each value rather than its interned key, under the field ID in decimal. The
// new Dictionary isn't retained here, unlike the one from asDictionary; the callers hand it
// straight to setObject.
template <typename Fields>
Dictionary* fieldTexts(const Fields& fields)
{
    auto* texts = new Dictionary;
    for (const auto& [fieldID, key] : fields)
        texts->setObject(decimalText(fieldID), new String(MBMetadata::keyToString(key)));
    return texts;
}

} // namespace

Dictionary* MediaBrowserFile::asDictionary()
{
    auto* dictionary = new Dictionary;
    // Nothing here releases this retain, so the reference passes to the caller with the returned
    // dictionary.
    dictionary->retain();
    setText(dictionary, "URL", url());
    // A type outside 0 to 5 is written as an empty text, for which codeOfName finds no match.
    setText(dictionary, "mediaType", String(mediaType >= 0 && mediaType < 6 ? mediaTypeNames[size_t(mediaType)] : ""));
    if (!videoCodec().isEmpty())
        setText(dictionary, "videoCodec", videoCodec());
    if (!soundCodec().isEmpty())
        setText(dictionary, "soundCodec", soundCodec());
    if (duration() != 0.0)
        dictionary->setObject("duration", new Double(duration()));
    if (fps() != 0.0)
        dictionary->setObject("fps", new Double(fps()));
    if (width != 0)
        setInteger(dictionary, "width", width);
    if (height != 0)
        setInteger(dictionary, "height", height);
    setText(dictionary, "creationDate", creationDate.date().asString());
    setText(dictionary, "modifDate", modifDate.date().asString());
    setInteger(dictionary, "fileSize", fileSize);
    if (!alternativeImages().empty()) {
        auto* paths = new List;
        for (int urlID : alternativeImages())
            paths->add(new String(MediaServer::server()->IDtoUrl(urlID)));
        dictionary->setObject("alternativeImages", paths);
    }
    if (rate != 0)
        setInteger(dictionary, "rate", rate);
    // The bounds keep the table index valid. Any other code is left out, and a missing entry reads
    // back as 0.
    if (orientation >= 1 && orientation <= 7)
        setText(dictionary, "orientation", String(orientationNames[size_t(orientation)]));
    if (!userMetadata.empty())
        dictionary->setObject("USERMETADATA", fieldTexts(userMetadata));
    // Tests m_metadata directly instead of asking for the record: an item that has none at this
    // point goes out without METADATA and KEYWORDS.
    if (m_metadata && !m_metadata->fields.empty())
        dictionary->setObject("METADATA", fieldTexts(m_metadata->fields));
    if (m_metadata && !m_metadata->keywords.empty()) {
        auto* keywords = new List;
        for (int key : m_metadata->keywords)
            keywords->add(new String(MBThesaurus::keyToString(key)));
        dictionary->setObject("KEYWORDS", keywords);
    }
    if (!manualPositions().empty()) {
        auto* positions = new Dictionary;
        for (auto& [sorterID, position] : manualPositions())
            positions->setObject(decimalText(sorterID), new Integer(position));
        dictionary->setObject("MSORT", positions);
    }
    return dictionary;
}

// Absent entries are treated in two ways: type, URL, codecs and dates keep what the item had,
// while duration, fps, width, height, file size, rate and orientation go to 0. User metadata and
// manual positions are merged entry by entry, so IDs the dictionary doesn't name stay as they
// were.
void MediaBrowserFile::assignFromDictionary(Dictionary* dictionary)
{
    String value;
    if (textUnder(dictionary, "mediaType", value))
        mediaType = codeOfName(mediaTypeNames, value, MediaTypeNotImported);
    // A relative or "../" path would later reach renames, moves and metadata writes: such an
    // entry names no file it may touch, and is read as one without a path.
    if (textUnder(dictionary, "URL", value) && CataloguePaths::isSafeAbsolutePath(value))
        setURL(value, true);
    if (textUnder(dictionary, "videoCodec", value))
        setVideoCodec(value);
    if (textUnder(dictionary, "soundCodec", value))
        setSoundCodec(value);
    setDuration(dictionary->objectAsDouble("duration", 0.0));
    setFps(dictionary->objectAsDouble("fps", 0.0));
    width = int32_t(dictionary->objectAsLongInt("width", 0));
    height = int32_t(dictionary->objectAsLongInt("height", 0));
    if (textUnder(dictionary, "creationDate", value))
        creationDate.assign(value);
    if (textUnder(dictionary, "modifDate", value))
        modifDate.assign(value);
    fileSize = dictionary->objectAsLongInt("fileSize", 0);
    rate = narrowedOr<int8_t>(dictionary->objectAsLongInt("rate", 0), 0);
    {
        RetainedValue found(dictionary->object("alternativeImages"));
        if (auto* paths = found.as<List>()) {
            std::vector<int> alternatives;
            forEachElementOf<String>(paths, [&alternatives](String* path) {
                alternatives.push_back(MediaServer::server()->urlToIDRef(*path, false));
            });
            // Replaces the alternatives as a whole, but only when the dictionary holds a list for
            // them.
            setAlternativeImages(alternatives);
        }
    }
    orientation = textUnder(dictionary, "orientation", value) ? codeOfName(orientationNames, value, 0) : 0;
    {
        RetainedValue found(dictionary->object("USERMETADATA"));
        if (auto* fields = found.as<Dictionary>())
            forEachNumberedEntry(fields, [this](int fieldID, Object* entry) {
                auto* fieldValue = dynamic_cast<String*>(entry);
                // Limits the top byte of the ID: 0x07000001 shifts to 7 and is taken, 0x08000001
                // shifts to 8 and is skipped. The text is interned again because the dictionary
                // holds no keys.
                if ((fieldID >> 24) <= 7 && fieldValue)
                    userMetadata[fieldID] = MBMetadata::stringToKey(*fieldValue);
            });
    }
    {
        RetainedValue found(dictionary->object("MSORT"));
        if (auto* positions = found.as<Dictionary>())
            forEachNumberedEntry(positions, [this](int sorterID, Object* entry) {
                // An entry that isn't an Integer is skipped, and the item's position for that
                // sorter stays.
                if (auto* position = dynamic_cast<Integer*>(entry))
                    changeManualPositions()[sorterID] = int(int32_t(position->value()));
            });
    }
}

} // namespace orvel
