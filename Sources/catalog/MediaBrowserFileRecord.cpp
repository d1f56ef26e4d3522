#include "catalog/MediaBrowserFile.h"

#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "core/Stream.h"
#include "core/StreamRecordReader.h"
#include "core/StreamRecordWriter.h"
#include "core/WideUnits.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "thesaurus/MBThesaurus.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvel {

Lock MediaBrowserFile::pathIDMapLock;
int MediaBrowserFile::pathIDCounter = 0;
std::map<int, String> MediaBrowserFile::pathIDToPath;
std::map<String, int, StringLess> MediaBrowserFile::pathToPathID;

namespace {

constexpr int lastVersionWithPathIDs = 4;
constexpr int lastVersionWithCodecTexts = 3;
constexpr int firstVersionWithAlternatives = 7;
constexpr int firstVersionWithKeywords = 2;
constexpr int lastVersionWithKeywords = 5;
// Smallest encodings of the counted entries, so that a count is checked against the bytes left.
constexpr long long minimumTextBytes = 4;
constexpr size_t minimumPairBytes = 8;
constexpr long long minimumPathIDBytes = 8;
// The pool indexes of the name and the folder, the media type and the codecs' pool indexes.
constexpr size_t itemHeadBytes = 5 * 4;
// Duration, frame rate, width, height, a reserved number, two dates, size, rating and orientation.
constexpr size_t itemPropertiesBytes = 8 + 8 + 4 + 4 + 8 + 2 * 24 + 8 + 4 + 4;
// A year and more, in seconds or frames a second.
constexpr double maximumStoredSeconds = 1e8;

bool isUserField(int fieldID) { return (fieldID >> 24) == 0; }

int lastSeparatorBeforeEnd(UnitSpan url)
{
    for (int index = url.length - 2; index >= 0; --index)
        if (url.units[index] == '/')
            return index;
    return -1;
}

// Splits at the last "/" that is not the final character. An item of the root folder keeps "/"
// as its folder and a URL without such a "/" an empty one, so that joining gives the URL back.
// Both parts are the URL's own units: the pools copy only the texts they have not met.
void splitURL(UnitSpan url, UnitSpan& name, UnitSpan& folder)
{
    // An empty text has no buffer to point into.
    if (url.length == 0) {
        name = { };
        folder = { };
        return;
    }
    int separator = lastSeparatorBeforeEnd(url);
    name = { url.units + separator + 1, url.length - separator - 1 };
    if (separator < 0)
        folder = { };
    else if (separator == 0)
        folder = { url.units, 1 };
    else
        folder = { url.units, separator };
}

// The folder, a "/" unless it is empty or ends with one, and the name, as appendPathComponent
// joins them: their length, and their units written into `out`.
bool separatedFrom(UnitSpan folder) { return folder.length > 0 && folder.units[folder.length - 1] != '/'; }

int joinedLength(UnitSpan folder, UnitSpan name)
{
    return folder.length + (separatedFrom(folder) ? 1 : 0) + name.length;
}

void joinInto(UnitSpan folder, UnitSpan name, uint16_t* out)
{
    bool separated = separatedFrom(folder);
    std::copy_n(folder.units, folder.length, out);
    if (separated)
        out[folder.length] = '/';
    std::copy_n(name.units, name.length, out + folder.length + (separated ? 1 : 0));
}

// The joined path written once in a buffer of its own length.
String joinURL(UnitSpan folder, UnitSpan name)
{
    return String::filled(joinedLength(folder, name), [&](uint16_t* out) { joinInto(folder, name, out); });
}

// A text stored as itself in the oldest layouts and as a pool index in the newer ones. Version 4
// names pools that its layout does not carry: such texts read as empty.
bool readText(Stream& stream, MediaBrowserLibrarySerializeContext& context, int pool, bool inline_, String& text)
{
    if (inline_) {
        stream >> text;
        return !stream.hasFailed();
    }
    int index = -1;
    stream >> index;
    if (stream.hasFailed())
        return false;
    if (context.version <= lastVersionWithPathIDs) {
        context.poolText(pool, index, text);
        return true;
    }
    return context.poolText(pool, index, text);
}

// A codec of the layouts that name paths by id; the newer ones read the pool's index with the
// item's head.
bool readCodec(Stream& stream, MediaBrowserLibrarySerializeContext& context, bool inline_, SharedText& codec)
{
    String text;
    if (!readText(stream, context, CodecPool, inline_, text))
        return false;
    codec = text;
    return true;
}

// A value text's interned key, of the layouts that name paths by id; the newer ones read the
// pool's index with the field.
bool readValueKey(Stream& stream, MediaBrowserLibrarySerializeContext& context, bool inline_, long long& key)
{
    String text;
    if (!readText(stream, context, ValuePool, inline_, text))
        return false;
    key = MBMetadata::stringToKey(text);
    return true;
}

// Walks the bytes of one record as `read` takes them; any step past the end fails the walk.
class RecordWalk {
public:
    RecordWalk(const uint8_t* bytes, long long size, bool swapBytes)
        : m_bytes(bytes)
        , m_size(size)
        , m_swapBytes(swapBytes)
    {
    }

    bool skip(long long count)
    {
        if (count < 0 || count > m_size - m_at)
            return false;
        m_at += count;
        return true;
    }
    bool number(uint32_t& value)
    {
        if (m_size - m_at < 4)
            return false;
        std::memcpy(&value, m_bytes + m_at, 4);
        if (m_swapBytes)
            value = __builtin_bswap32(value);
        m_at += 4;
        return true;
    }
    // A count as readCount gives it: negative is none; more than the bytes left can hold fails.
    bool count(long long minimumEntryBytes, long long& entries)
    {
        uint32_t bits = 0;
        if (!number(bits))
            return false;
        entries = std::max<long long>(int32_t(bits), 0);
        return entries <= (m_size - m_at) / minimumEntryBytes;
    }
    // A text as String reads it: its byte count, then its bytes.
    bool text()
    {
        uint32_t bytes = 0;
        return number(bytes) && skip(bytes);
    }
    long long at() const { return m_at; }

private:
    const uint8_t* m_bytes;
    long long m_size;
    bool m_swapBytes;
    long long m_at { 0 };
};

void discard(Object* object)
{
    object->retain();
    object->release();
}

} // namespace

void MediaBrowserFile::write(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    UnitSpan name;
    UnitSpan folder;
    WideUnits path(m_path.units());
    splitURL(path.span(), name, folder);
    long long start = stream.position();
    StreamRecordWriter record(stream);
    record << context.poolIndex(FileNamePool, name) << context.poolIndex(FolderPool, folder);
    record << int(mediaType) << context.poolIndex(CodecPool, videoCodec()) << context.poolIndex(CodecPool, soundCodec());
    record << duration() << fps() << width << height << 0.0 << creationDate << storedModificationDate();
    record << static_cast<long long>(fileSize) << int(rate) << int(orientation);
    const RareVector<int>& alternatives = alternativeImages();
    record << int(alternatives.size());
    if (!alternatives.empty()) {
        record.flush();
        MediaServer* server = MediaServer::server();
        for (int urlID : alternatives)
            stream << server->IDtoUrl(urlID);
    }
    record << int(userMetadata.size());
    if (context.keepsPoolSpots)
        context.notePoolSpots(start, record.position(), userMetadata.size());
    for (auto [fieldID, key] : userMetadata)
        record << fieldID << context.valuePoolIndex(key);
    record << int(manualPositions().size());
    for (auto& [sorterID, position] : manualPositions())
        record << sorterID << position;
}

bool MediaBrowserFile::read(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    return readRecord(stream, context, nullptr);
}

bool MediaBrowserFile::readLendingPath(Stream& stream, MediaBrowserLibrarySerializeContext& context, PathScratch& scratch)
{
    return readRecord(stream, context, &scratch);
}

bool MediaBrowserFile::readRecord(Stream& stream, MediaBrowserLibrarySerializeContext& context, PathScratch* scratch)
{
    const int version = context.version;
    SharedText video;
    SharedText sound;
    int type = MediaTypeNotImported;
    const bool inlineCodecs = version <= lastVersionWithCodecTexts;
    if (version <= lastVersionWithPathIDs) {
        int pathID = -1;
        String text;
        stream >> pathID >> text;
        if (pathID == -1) {
            setURL(text, false);
        } else {
            auto folder = pathIDToPath.find(pathID);
            String folderPath = folder == pathIDToPath.end() ? String() : folder->second;
            setURL(joinURL(UnitSpan::of(folderPath), UnitSpan::of(text)), false);
        }
        // An item names a file: one without a path is damage, not an item.
        if (url().isEmpty())
            return false;
        stream >> type;
        if (!readCodec(stream, context, inlineCodecs, video) || !readCodec(stream, context, inlineCodecs, sound))
            return false;
    } else {
        int nameIndex = -1;
        int folderIndex = -1;
        int videoIndex = -1;
        int soundIndex = -1;
        StreamRecordReader head(stream, itemHeadBytes);
        head >> nameIndex >> folderIndex >> type >> videoIndex >> soundIndex;
        UnitSpan name;
        UnitSpan folder;
        if (stream.hasFailed() || !context.poolUnits(FileNamePool, nameIndex, name)
            || !context.poolUnits(FolderPool, folderIndex, folder))
            return false;
        if (folder.length == 0 && name.length == 0)
            return false;
        // The item's own copy until the media server names the path.
        auto join = [&](uint16_t* out) { joinInto(folder, name, out); };
        if (scratch)
            m_path.lend(*scratch, joinedLength(folder, name), join);
        else
            m_path.own(joinedLength(folder, name), join);
        prepareURL();
        if (!context.codecText(videoIndex, video) || !context.codecText(soundIndex, sound))
            return false;
    }
    mediaType = narrowedOr<int16_t>(type, MediaTypeNotImported);
    setVideoCodec(video);
    setSoundCodec(sound);
    int stars = 0;
    int transform = 0;
    double seconds = 0.0;
    double framesPerSecond = 0.0;
    double reserved = 0.0;
    long long size = 0;
    Date created;
    Date modified;
    StreamRecordReader properties(stream, itemPropertiesBytes);
    properties >> seconds >> framesPerSecond >> width >> height >> reserved >> created >> modified >> size >> stars
        >> transform;
    // A duration or rate from the file becomes frame counts and texts: it must be a real number.
    if (!stream.expectFinite({ seconds, framesPerSecond }, maximumStoredSeconds))
        return false;
    setDuration(seconds);
    setFps(framesPerSecond);
    rate = narrowedOr<int8_t>(stars, 0);
    orientation = narrowedOr<int8_t>(transform, 0);
    fileSize = size;
    creationDate = created;
    modifDate = modified;

    MediaServer* server = MediaServer::server();
    if (version >= firstVersionWithAlternatives) {
        std::vector<int> alternatives;
        int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumTextBytes);
        for (int index = 0; index < count && !stream.hasFailed(); ++index) {
            String url;
            stream >> url;
            alternatives.push_back(server->urlToIDRef(url, false));
        }
        setAlternativeImages(alternatives);
    }

    // Made only when the file carries fields of the store or keywords: most items have none.
    MBMetadata* record = nullptr;
    auto filledRecord = [&record]() -> MBMetadata& {
        if (!record)
            record = new MBMetadata;
        return *record;
    };
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumPairBytes);
    // The user values go in at once, in one block: the readers' threads each keep their list.
    thread_local std::vector<std::pair<int, long long>> userValues;
    userValues.clear();
    for (int index = 0; index < count && !stream.hasFailed(); ++index) {
        int fieldID = 0;
        long long key = 0;
        if (version > lastVersionWithPathIDs) {
            int valueIndex = -1;
            StreamRecordReader pair(stream, minimumPairBytes);
            pair >> fieldID >> valueIndex;
            // A value outside its pool leaves the rest of the record out of step: it fails.
            if (!stream.hasFailed() && !context.valueKey(valueIndex, key))
                stream.markFailed();
        } else {
            stream >> fieldID;
            if (!readValueKey(stream, context, inlineCodecs, key))
                stream.markFailed();
        }
        if (stream.hasFailed())
            break;
        if (isUserField(fieldID))
            userValues.emplace_back(fieldID, key);
        else
            filledRecord().fields[fieldID] = key;
    }
    userMetadata.insert(userValues.begin(), userValues.end());
    // A damaged record's thousands of values are not kept for the thread's life.
    if (userValues.capacity() > 1024)
        std::vector<std::pair<int, long long>>().swap(userValues);
    if (version >= firstVersionWithKeywords && version <= lastVersionWithKeywords) {
        int keywords = MediaBrowserLibrarySerializeContext::readCount(stream, minimumTextBytes);
        for (int index = 0; index < keywords && !stream.hasFailed(); ++index) {
            String keyword;
            if (!readText(stream, context, ValuePool, inlineCodecs, keyword)) {
                stream.markFailed();
                break;
            }
            // Keywords of those layouts live only in the catalogue file: dropped here, they
            // would be lost.
            filledRecord().keywords.insert(MBThesaurus::stringToKey(keyword));
        }
    }

    int positions = MediaBrowserLibrarySerializeContext::readCount(stream, minimumPairBytes);
    if (positions > 0)
        changeManualPositions().reserve(manualPositions().size() + size_t(positions));
    for (int index = 0; index < positions && !stream.hasFailed(); ++index) {
        int sorterID = 0;
        int position = 0;
        StreamRecordReader pair(stream, minimumPairBytes);
        pair >> sorterID >> position;
        changeManualPositions().emplace(sorterID, position);
    }

    if (stream.hasFailed()) {
        if (record)
            discard(record);
        return false;
    }
    // Fields of the metadata store found in an old file go to the store; otherwise the item
    // takes the store's record, which arrives later in a message when it is not loaded yet.
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (record) {
        record->orientation = orientation;
        setMetadata(record);
        if (store)
            store->setMetadataForURL(urlIDSharingServerCopy(), record);
    } else {
        MBMetadata* stored = store ? store->metadataForURL(urlIDSharingServerCopy()) : nullptr;
        setMetadata(stored);
        if (stored)
            stored->release();
    }
    return true;
}

long long MediaBrowserFile::recordLength(const uint8_t* bytes, long long size, int version, bool swapBytes)
{
    if (version <= lastVersionWithPathIDs)
        return -1;
    RecordWalk walk(bytes, size, swapBytes);
    long long entries = 0;
    if (!walk.skip(itemHeadBytes + itemPropertiesBytes))
        return -1;
    if (version >= firstVersionWithAlternatives) {
        if (!walk.count(minimumTextBytes, entries))
            return -1;
        for (long long entry = 0; entry < entries; ++entry)
            if (!walk.text())
                return -1;
    }
    if (!walk.count(minimumPairBytes, entries) || !walk.skip(entries * minimumPairBytes))
        return -1;
    if (version >= firstVersionWithKeywords && version <= lastVersionWithKeywords) {
        // Each keyword a pool index.
        if (!walk.count(minimumTextBytes, entries) || !walk.skip(entries * 4))
            return -1;
    }
    if (!walk.count(minimumPairBytes, entries) || !walk.skip(entries * minimumPairBytes))
        return -1;
    return walk.at();
}

void MediaBrowserFile::readPathIDs(Stream& stream, int)
{
    pathIDMapLock.lock();
    pathIDToPath.clear();
    pathToPathID.clear();
    stream >> pathIDCounter;
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumPathIDBytes);
    for (int index = 0; index < count && !stream.hasFailed(); ++index) {
        String path;
        int pathID = 0;
        stream >> path >> pathID;
        pathIDToPath[pathID] = path;
        pathToPathID[path] = pathID;
    }
    pathIDMapLock.unlock();
}

void MediaBrowserFile::resetPathIDs()
{
    pathIDMapLock.lock();
    pathIDToPath.clear();
    pathToPathID.clear();
    pathIDMapLock.unlock();
}

} // namespace orvel
