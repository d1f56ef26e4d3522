#include "media/PreviewDB.h"

#include "core/Data.h"
#include "core/FSSideHeaderFile.h"
#include "core/FormattedStream.h"
#include "core/RunInParallel.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/PreviewChunk.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/ProgramFileWrites.h"
#include "platform/linux/File.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orvel {

namespace {

constexpr long long fileBufferSize = 65536;
constexpr long long readAheadLimit = 25600000;
constexpr double headerWriteInterval = 10.0;
constexpr double compactionBudget = 2.0;
constexpr double removalWalkLimit = 3.0;
constexpr ObjectTypeID compactionMarkType = fourCC("dumZ");
// Bytes of the four picture sizes between `fileSize` and the dates of a stored record.
constexpr long long sizeFieldsBytes = 16;

// The chunk named `url` holds `bytes` alone afterwards; false when the stream gives no chunk.
bool replaceChunk(FormattedStream& stream, const String& url, const Data& bytes)
{
    int32_t id = -1;
    stream.openChunk(PreviewChunk::chunkType, url, &id);
    if (id < 0)
        return false;
    stream.setSize(0);
    stream.setPosition(0, StreamFromStart);
    stream.write(bytes.bytes(), bytes.size());
    stream.closeChunk();
    return true;
}

// Every look at the disk strips the image-sequence component; chunk names keep it.
String pathOnDisk(const String& url)
{
    String path = url;
    path.replace(String("/(* IMAGE SEQUENCE)"), String());
    return path;
}

// The text before the extension of the last component, and the extension ("" when none).
void splitExtension(const String& path, String& base, String& extension)
{
    int dot = -1;
    for (int i = path.length() - 1; i >= 0 && path.unitAt(i) != '/'; --i) {
        if (path.unitAt(i) == '.') {
            dot = i;
            break;
        }
    }
    base = dot < 0 ? path : path.subString(0, dot);
    extension = dot < 0 ? String() : path.subString(dot + 1);
}

// -1 on either side stands for a field that was not known.
struct DiskState {
    long long size { -1 };
    Date modified;
    // The stored name cannot be the path of what was stored: a relative path, or a plain
    // folder under the name of a file (only image sequences are stored as folders). Such a
    // name comes from a damaged shard; it is never measured.
    bool refused { false };
};

bool namesWhatWasStored(const String& url, const String& path)
{
    if (path.isEmpty() || path.unitAt(0) != '/')
        return false;
    return url.endsWith(String("/(* IMAGE SEQUENCE)")) || !File::isFolder(path);
}

DiskState diskStateOf(const String& url)
{
    DiskState state;
    String path = pathOnDisk(url);
    if (!namesWhatWasStored(url, path)) {
        state.refused = true;
        return state;
    }
    File::dates(path, nullptr, &state.modified);
    state.size = File::fileSize(path);
    return state;
}

bool matches(const MediaPreview& record, const DiskState& disk)
{
    return !disk.refused && disk.size == record.fileSize && record.modifDate.matchesGivenFields(disk.modified);
}

// Brings the file into the system's cache once, without holding it in memory.
void readAhead(File& file)
{
    std::vector<uint8_t> scratch(static_cast<size_t>(fileBufferSize));
    long long left = std::min(file.size(), readAheadLimit);
    while (left > 0) {
        long long got = file.read(scratch.data(), std::min<long long>(left, fileBufferSize));
        if (got <= 0)
            break;
        left -= got;
    }
    file.setPosition(0, StreamFromStart);
}

int urlIDOf(const String& url) { return MediaServer::server()->urlToID(url, false); }

} // namespace

String PreviewDB::headerPathFor(const String& containerPath)
{
    String base, extension;
    splitExtension(containerPath, base, extension);
    return String(base, String(".zhd"));
}

String PreviewDB::highResPathFor(const String& containerPath)
{
    String base, extension;
    splitExtension(containerPath, base, extension);
    String path(base, String("HRes"));
    if (!extension.isEmpty())
        path = String(path, String(String("."), extension));
    return path;
}

PreviewDB::PreviewDB(String path)
{
    m_headerTimer.restart();
    // Without its locks, which the cache's lock must not wait for: no other thread sees the
    // shard until the cache lists it.
    openContainer(m_main, path, true);
    openContainer(m_highRes, highResPathFor(path), false);
}

PreviewDB::~PreviewDB()
{
    // Closing a container syncs its bytes, then writes and syncs its header: the two containers
    // close side by side, so that the shard waits for the disk's syncs once, not twice over.
    runInParallel(1, [this](size_t) { closeContainer(m_highRes); }, [this] { closeContainer(m_main); });
}

void PreviewDB::openContainer(Container& container, const String& path, bool warmCache)
{
    container.file = new File;
    container.file->setBufferSize(fileBufferSize);
    if (!container.file->open(path, FileReadWrite, true, false)) {
        noteProblem(path, "the file cannot be opened");
        return;
    }
    if (warmCache)
        readAhead(*container.file);
    // An unreadable side header would make the container start empty and write over the
    // chunks it can no longer find: such a shard is left as it is.
    String headerPath = headerPathFor(path);
    FSSideHeaderFile side(headerPath);
    side.restoreInterruptedSave();
    Data header;
    long long dataEnd = 0;
    if (File::exists(headerPath) && !side.read(header, dataEnd)) {
        noteProblem(path, "its header file " + headerPath.asCString() + " is damaged");
        return;
    }
    container.stream = new FormattedStream(container.file, headerPath);
    if (container.stream->refusesWrites()) {
        noteProblem(path, container.stream->loadProblem());
        delete container.stream;
        container.stream = nullptr;
    }
}

void PreviewDB::closeContainer(Container& container)
{
    delete container.stream;
    container.stream = nullptr;
    delete container.file;
    container.file = nullptr;
}

void PreviewDB::noteProblem(const String& path, const std::string& why)
{
    std::string text = "the preview database file " + path.asCString() + " is not used: " + why;
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    if (!m_problem.empty())
        m_problem += "; ";
    m_problem += text;
}

std::string PreviewDB::problem()
{
    m_lock.lock();
    std::string text = m_problem;
    m_lock.unlock();
    return text;
}

int32_t PreviewDB::chunkID(FormattedStream* stream, const String& url)
{
    if (!stream)
        return -1;
    FSChunkTypeNode* node = stream->getChunkTypeNode(PreviewChunk::chunkType);
    FSChunk* chunk = node ? stream->getChunk(node, url) : nullptr;
    return chunk ? chunk->id : -1;
}

bool PreviewDB::deleteChunkNamed(FormattedStream* stream, const String& url)
{
    int32_t id = chunkID(stream, url);
    if (id < 0)
        return false;
    stream->deleteChunk(PreviewChunk::chunkType, id);
    return true;
}

bool PreviewDB::previewExists(String url)
{
    m_lock.lock();
    bool exists = chunkID(m_main.stream, url) >= 0;
    m_lock.unlock();
    return exists;
}

void PreviewDB::addPreview(String url, MediaPreview* record, std::vector<PreviewMetadata>* metadata, Canvas* highRes,
    MediaPreviewCache* cache)
{
    if (!record)
        return;
    record->retain();
    // Zipping the pixels is most of a store: it is done before the locks, so that the workers
    // making previews do not queue behind one another.
    record->cachingTime = Timer::timeStamp();
    record->readStart = ProgramFileWrites::currentReadStart();
    String path = pathOnDisk(url);
    record->fileSize = std::max(0LL, File::fileSize(path));
    File::dates(path, &record->creationDate, &record->modifDate, &record->modificationLook);
    Data recordBytes;
    recordBytes.mode = StreamModeBinary;
    PreviewChunk::write(recordBytes, *record);
    bool withPicture = PreviewChunk::storesPicture(*record);
    Data highResBytes;
    highResBytes.mode = StreamModeBinary;
    if (withPicture && highRes)
        PreviewChunk::writeHighRes(highResBytes, highRes);

    bool stored = false;
    m_lock.lock();
    if (m_main.stream && replaceChunk(*m_main.stream, url, recordBytes)) {
        if (record->canvas)
            MediaPreviewCache::resetBufferedCanvas(urlIDOf(url), record->canvas);
        stored = true;
        // The bytes start for the disk now, while the decodes keep the cores busy: the sync at
        // the close then finds them written and waits only for the file system's own commit.
        m_main.file->startWriteback();
    }
    writeHeadersWhenDue();
    m_lock.unlock();

    if (stored && withPicture && highRes) {
        m_highResLock.lock();
        if (m_highRes.stream && replaceChunk(*m_highRes.stream, url, highResBytes))
            m_highRes.file->startWriteback();
        m_highResLock.unlock();
    }

    if (stored && cache) {
        cache->previewStored(url, record, metadata);
    }
    record->release();
}

MediaPreview* PreviewDB::readRecord(const String& url, MediaPreviewCache*)
{
    FormattedStream* stream = m_main.stream;
    int32_t id = chunkID(stream, url);
    if (id < 0)
        return nullptr;
    stream->openChunk(PreviewChunk::chunkType, id);
    auto* record = new MediaPreview;
    record->retain();
    int32_t mediaType = MediaTypeUnknown;
    // A record cut short or damaged stays for the next store of its path to rewrite.
    if (!PreviewChunk::readFields(*stream, *record, mediaType)) {
        stream->closeChunk();
        record->release();
        return nullptr;
    }
    DiskState disk = diskStateOf(url);
    // An unreachable file (an offline volume) keeps its picture.
    if (disk.refused || (disk.size != -1 && !matches(*record, disk))) {
        stream->closeChunk();
        stream->deleteChunk(PreviewChunk::chunkType, id);
        record->release();
        return nullptr;
    }
    record->mediaType = mediaType;
    bool sound = PreviewChunk::readPicture(*stream, *record);
    stream->closeChunk();
    if (!sound) {
        record->release();
        return nullptr;
    }
    if (record->canvas)
        MediaPreviewCache::resetBufferedCanvas(urlIDOf(url), record->canvas);
    return record;
}

MediaPreview* PreviewDB::findPreview(String url, MediaPreviewCache* cache)
{
    m_lock.lock();
    MediaPreview* record = m_main.stream ? readRecord(url, cache) : nullptr;
    m_lock.unlock();
    if (record && cache)
        cache->previewArrived(url, record);
    return record;
}

bool PreviewDB::isPreviewDirty(MediaPreview* record, String url, MediaPreviewCache* cache)
{
    bool fetched = !record;
    if (fetched)
        record = findPreview(url, cache);
    if (!record)
        return true;
    bool dirty = !matches(*record, diskStateOf(url));
    if (fetched)
        record->release();
    return dirty;
}

void PreviewDB::removePreview(String url, bool keepMetadataRecord)
{
    m_lock.lock();
    deleteChunkNamed(m_main.stream, url);
    m_highResLock.lock();
    deleteChunkNamed(m_highRes.stream, url);
    m_highResLock.unlock();
    writeHeadersWhenDue();
    m_lock.unlock();
    if (keepMetadataRecord)
        return;
    // During the media server's end (the cleaner's last removals) there is no server to ask,
    // and asking would make a new, empty one.
    MBMetadataDatabase* metadata = MBMetadataDatabase::mainDatabase();
    MediaServer* server = MediaServer::existingServer();
    if (metadata && server)
        metadata->setMetadataForURL(server->urlToIDRef(url, false), nullptr);
}

Canvas* PreviewDB::findHighResThumbail(String url)
{
    m_highResLock.lock();
    Canvas* canvas = nullptr;
    FormattedStream* stream = m_highRes.stream;
    int32_t id = chunkID(stream, url);
    if (id >= 0) {
        stream->openChunk(PreviewChunk::chunkType, id);
        canvas = PreviewChunk::readHighRes(*stream);
        stream->closeChunk();
    }
    m_highResLock.unlock();
    return canvas;
}

bool PreviewDB::compact(Container& container)
{
    FormattedStream& stream = *container.stream;
    stream.compressTimeBudget = compactionBudget;
    bool finished = stream.compress();
    if (finished) {
        const uint8_t zeros[4] = {};
        stream.openChunk(compactionMarkType, 0);
        stream.write(zeros, sizeof zeros);
        stream.closeChunk();
        stream.deleteChunk(compactionMarkType, 0);
    }
    writeHeader(container);
    return finished;
}

bool PreviewDB::defragmentDB()
{
    bool finished = true;
    m_lock.lock();
    if (m_main.stream)
        finished = compact(m_main) && finished;
    m_highResLock.lock();
    if (m_highRes.stream)
        finished = compact(m_highRes) && finished;
    m_highResLock.unlock();
    m_lock.unlock();
    return finished;
}

void PreviewDB::writeHeader(Container& container)
{
    if (!container.stream || !container.file)
        return;
    container.stream->writeHeader();
    container.file->flushBuffer();
}

void PreviewDB::writeHeaderDB()
{
    m_lock.lock();
    writeHeader(m_main);
    m_highResLock.lock();
    writeHeader(m_highRes);
    m_highResLock.unlock();
    m_headerTimer.restart();
    m_lock.unlock();
}

void PreviewDB::startWriteback()
{
    m_lock.lock();
    if (m_main.file)
        m_main.file->startWriteback();
    m_highResLock.lock();
    if (m_highRes.file)
        m_highRes.file->startWriteback();
    m_highResLock.unlock();
    m_lock.unlock();
}

void PreviewDB::writeHeadersWhenDue()
{
    if (m_headerTimer.elapsed() > headerWriteInterval)
        writeHeaderDB();
}

void PreviewDB::renameChunk(FormattedStream* stream, const String& oldURL, const String& newURL)
{
    int32_t id = chunkID(stream, oldURL);
    if (id < 0 || oldURL == newURL)
        return;
    // The moved file replaces whatever had its new path: two chunks of one name would leave
    // the older one unreachable and undeletable.
    deleteChunkNamed(stream, newURL);
    stream->renameChunk(PreviewChunk::chunkType, id, newURL);
}

void PreviewDB::mediaMoved(String oldURL, String newURL)
{
    m_lock.lock();
    renameChunk(m_main.stream, oldURL, newURL);
    m_highResLock.lock();
    renameChunk(m_highRes.stream, oldURL, newURL);
    m_highResLock.unlock();
    m_lock.unlock();
}

bool PreviewDB::getURLByIndex(int index, String& url)
{
    m_lock.lock();
    bool found = false;
    FSChunkTypeNode* node = m_main.stream ? m_main.stream->getChunkTypeNode(PreviewChunk::chunkType) : nullptr;
    if (node && index >= 0 && size_t(index) < node->getChunkList().size()) {
        url = std::next(node->getChunkList().begin(), index)->name;
        found = true;
    }
    m_lock.unlock();
    return found;
}

void PreviewDB::removePreviewsNotInFiles(const FilesByURLID& files)
{
    m_lock.lock();
    if (!m_main.stream) {
        m_lock.unlock();
        return;
    }
    double start = Timer::timeStamp();
    bool removed = true;
    while (removed && Timer::timeStamp() - start <= removalWalkLimit) {
        removed = false;
        FSChunkTypeNode* node = m_main.stream->getChunkTypeNode(PreviewChunk::chunkType);
        if (!node)
            break;
        for (const FSChunk& chunk : node->getChunkList()) {
            if (!files.count(urlIDOf(chunk.name))) {
                // Copied: the removal destroys the chunk record.
                String name = chunk.name;
                removePreview(name);
                removed = true;
                break;
            }
        }
    }
    defragmentDB();
    m_lock.unlock();
}

void PreviewDB::urlRelaxModifyLock(String) { m_lock.lock(); }

void PreviewDB::urlRelaxModifyUnlock(String url, double timeStamp)
{
    MediaPreview scratch;
    String path = pathOnDisk(url);
    scratch.fileSize = std::max(0LL, File::fileSize(path));
    File::dates(path, &scratch.creationDate, &scratch.modifDate, &scratch.modificationLook);
    scratch.cachingTime = timeStamp;

    FormattedStream* stream = m_main.stream;
    int32_t id = chunkID(stream, url);
    if (id >= 0) {
        stream->openChunk(PreviewChunk::chunkType, id);
        MediaPreview stored;
        int32_t mediaType = 0;
        // Only a whole record is patched; the fields are rewritten where they lie.
        if (PreviewChunk::readFields(*stream, stored, mediaType)) {
            // A file the writer replaced is born anew to the system: the stored creation stays.
            scratch.creationDate = Date::keptCreation(stored.creationDate, scratch.creationDate);
            String codec;
            uint32_t version = 0;
            double number = 0;
            stream->setPosition(4, StreamFromStart);
            *stream >> version >> mediaType >> codec >> codec >> number >> number;
            *stream << scratch.fileSize;
            stream->setPosition(sizeFieldsBytes, StreamFromCurrent);
            *stream << scratch.creationDate << scratch.modifDate;
            if (version > 1)
                *stream << scratch.cachingTime;
        }
        stream->closeChunk();
    }
    m_lock.unlock();

    Media* media = MediaServer::server()->getMedia(url, MediaRequestLookupOnly);
    if (!media)
        return;
    media->previewLock.lock();
    if (MediaPreview* current = media->grabPreview()) {
        current->fileSize = scratch.fileSize;
        current->cachingTime = scratch.cachingTime;
        current->creationDate = Date::keptCreation(current->creationDate, scratch.creationDate);
        current->modifDate = scratch.modifDate;
        current->modificationLook = scratch.modificationLook;
        current->release();
    }
    media->previewLock.unlock();
    media->release();
}

void PreviewDB::copyChunkOut(FormattedStream* stream, const String& url, Data& out)
{
    int32_t id = chunkID(stream, url);
    if (id < 0)
        return;
    stream->openChunk(PreviewChunk::chunkType, id);
    long long size = stream->size();
    out.setSize(size);
    stream->setPosition(0, StreamFromStart);
    long long got = size > 0 ? stream->read(out.bytes(), size) : 0;
    if (got != size)
        out.setSize(std::max(0LL, got));
    stream->closeChunk();
}

void PreviewDB::copyChunkIn(FormattedStream* stream, const String& url, const Data& in)
{
    if (!stream || in.size() == 0)
        return;
    int32_t id = -1;
    stream->openChunk(PreviewChunk::chunkType, url, &id);
    if (id < 0)
        return;
    stream->setSize(in.size());
    stream->setPosition(0, StreamFromStart);
    stream->write(in.bytes(), in.size());
    stream->closeChunk();
}

void PreviewDB::exportChunk(String url, Data& main, Data& highRes)
{
    m_lock.lock();
    copyChunkOut(m_main.stream, url, main);
    m_lock.unlock();
    m_highResLock.lock();
    copyChunkOut(m_highRes.stream, url, highRes);
    m_highResLock.unlock();
}

void PreviewDB::importChunk(String url, Data& main, Data& highRes)
{
    m_lock.lock();
    copyChunkIn(m_main.stream, url, main);
    m_lock.unlock();
    m_highResLock.lock();
    copyChunkIn(m_highRes.stream, url, highRes);
    m_highResLock.unlock();
}

} // namespace orvel
