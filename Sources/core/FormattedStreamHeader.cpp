// Opening a container, and loading and saving its header, in the file or in a side file.
#include "core/FormattedStream.h"

#include "core/FSHeaderImage.h"
#include "core/FSSideHeaderFile.h"
#include "core/Data.h"

#include <algorithm>
#include <future>
#include <system_error>

namespace orvel {

namespace {

constexpr long long formatWordOf(int format)
{
    return (long long)(fourCC("ORV0") + uint32_t(format));
}

int formatOfWord(long long word)
{
    for (int format = 1; format <= 3; ++format) {
        if (word == formatWordOf(format))
            return format;
    }
    return -1;
}

} // namespace

// A file shorter than its 16-byte file header that starts like a new container's is one whose
// creation was cut short: it holds nothing, and starts afresh.
bool FormattedStream::isUnfinishedNewContainer()
{
    long long length = file->size();
    if (length >= firstChunkByte)
        return false;
    uint8_t bytes[firstChunkByte] = {};
    file->setPosition(0, StreamFromStart);
    if (file->read(bytes, length) != length)
        return false;
    const uint8_t fresh[firstChunkByte] = { 0, 0, 0, 0, 'O', 'R', 'V', '3' };
    return std::equal(bytes, bytes + length, fresh);
}

void FormattedStream::openFormatstream()
{
    m_fileLength = file->size();
    if (isUnfinishedNewContainer()) {
        writeFileHeader(0);
        format = 3;
        headerDirty = true;
        m_madeEmpty = true;
        return;
    }
    long long word = 0;
    file->clearFailure();
    file->setPosition(0, StreamFromStart);
    *file >> word;
    format = file->hasFailed() ? -1 : formatOfWord(word);
    if (format < 0) {
        // An unknown file stays as it is.
        m_refusesWrites = true;
        m_loadProblem = "the file is no chunk container";
        return;
    }
    loadHeader();
}

void FormattedStream::loadHeader()
{
    if (headerPath.isEmpty())
        loadInFileHeader();
    else
        loadSideHeader();
}

void FormattedStream::gotoHeader()
{
    long long headerOffset = 0;
    file->setPosition(8, StreamFromStart);
    *file >> headerOffset;
    file->setPosition(headerOffset, StreamFromStart);
}

void FormattedStream::purgeLoadedHeader()
{
    currentChunk = nullptr;
    m_placeOf = nullptr;
    bufferedChunk.reset();
    contextStack.clear();
    flatList.clear();
    chunkTypes.clear();
    freeBlocks.clear();
    m_saved.clear();
    m_released.clear();
}

void FormattedStream::loadInFileHeader()
{
    purgeLoadedHeader();
    long long headerOffset = -1;
    file->clearFailure();
    file->setPosition(8, StreamFromStart);
    *file >> headerOffset;
    long long length = m_fileLength;
    if (!file->hasFailed() && headerOffset == 0) {
        // Never saved: an empty container.
        headerDirty = false;
        return;
    }
    if (file->hasFailed() || headerOffset < firstChunkByte || headerOffset >= length) {
        m_refusesWrites = true;
        m_loadProblem = "the header offset lies outside the file";
        return;
    }
    file->setPosition(headerOffset, StreamFromStart);
    if (!adoptHeader(*file, length, length))
        return;
    FSBlock headerData { headerOffset, file->position() - headerOffset };
    deleteHeaderChunk();
    if (!isUnused(headerData)) {
        purgeLoadedHeader();
        m_refusesWrites = true;
        m_loadProblem = "the header data overlaps a chunk or a free block";
        return;
    }
    // The header data keeps its bytes until the next save, whatever its record says.
    m_saved.add(headerData.offset, headerData.size);
    m_released.add(headerData.offset, headerData.size);
    headerDirty = false;
}

bool FormattedStream::isUnused(FSBlock region) const
{
    for (const FSChunk* chunk : flatList) {
        if (chunk->size > 0 && chunk->offset < region.end() && region.offset < chunk->end())
            return false;
    }
    for (const FSBlock& block : freeBlocks.list()) {
        if (block.offset < region.end() && region.offset < block.end())
            return false;
    }
    return true;
}

void FormattedStream::loadSideHeader()
{
    FSSideHeaderFile side(headerPath);
    side.restoreInterruptedSave();
    Data header;
    long long dataEnd = 0;
    if (!side.read(header, dataEnd))
        return;
    purgeLoadedHeader();
    adoptHeader(header, dataEnd, m_fileLength);
    headerDirty = false;
}

// A format word rewritten after its header (or a header saved just before its format word) is
// read in the other format once: the side file and the in-file header are always format 3.
bool FormattedStream::adoptHeader(Stream& in, long long end, long long length)
{
    long long start = in.position();
    FSHeaderImage image;
    std::string problem;
    bool sound = image.read(in, end, format, &problem) && image.validate(length, &problem);
    if (!sound && format != 3) {
        in.setPosition(start, StreamFromStart);
        std::string problemAsFormat3;
        if (image.read(in, end, 3, &problemAsFormat3) && image.validate(length, &problemAsFormat3)) {
            sound = true;
            format = 3;
        }
    }
    if (!sound) {
        purgeLoadedHeader();
        m_refusesWrites = true;
        m_loadProblem = problem;
        return false;
    }
    buildTables(image);
    markSavedRegions();
    return true;
}

void FormattedStream::buildTables(const FSHeaderImage& image)
{
    for (const FSHeaderImage::Type& type : image.types) {
        FSChunkTypeNode& node = chunkTypes.emplace_back(type.type);
        for (const FSHeaderImage::Chunk& record : type.chunks) {
            FSChunk& chunk = node.chunkList.emplace_back();
            chunk.id = record.id;
            chunk.offset = record.offset;
            chunk.size = record.size;
            chunk.name = record.name;
            chunk.compression = record.compression;
            chunk.serial = m_nextSerial++;
            ChunkPosition position = std::prev(node.chunkList.end());
            node.idIndexes.set(chunk.id, position);
            node.nameIndexes[chunk.name] = position;
            flatList.insert(&chunk);
        }
    }
    // A type listed without chunks is dropped: types exist only while they hold chunks.
    chunkTypes.remove_if([](const FSChunkTypeNode& node) { return node.chunkList.empty(); });
    for (const FSBlock& block : image.freeBlocks)
        freeBlocks.insert(block);
}

void FormattedStream::markSavedRegions()
{
    m_saved.clear();
    m_released.clear();
    for (const FSChunk* chunk : flatList)
        m_saved.add(chunk->offset, chunk->size);
}

void FormattedStream::deleteHeaderChunk()
{
    if (getChunk(getChunkTypeNode(headerChunkType), headerChunkID))
        deleteChunk(headerChunkType, headerChunkID);
}

// Saving

// The free blocks as the new header lists them: once it is on disk, the space released since
// the last save is free as well.
std::vector<FSBlock> FormattedStream::freeBlocksAfterSave(bool keepTrailing) const
{
    FSRegionSet free;
    for (const FSBlock& block : freeBlocks.list())
        free.add(block.offset, block.size);
    for (auto [offset, end] : m_released.regions())
        free.add(offset, end - offset);
    FSChunk* last = lastChunk();
    std::vector<FSBlock> blocks;
    for (auto [offset, end] : free.regions()) {
        if (keepTrailing || (last && offset < last->offset))
            blocks.push_back({ offset, end - offset });
    }
    return blocks;
}

long long FormattedStream::headerDataSize(const std::vector<FSBlock>& blocks) const
{
    long long size = 8;
    for (const FSChunkTypeNode& node : chunkTypes) {
        size += 4 + 8;
        for (const FSChunk& chunk : node.chunkList)
            size += FSHeaderImage::chunkRecordSize(3) + (long long)chunk.name.asCString().size();
    }
    return size + 8 + 16 * (long long)blocks.size();
}

bool FormattedStream::saveHeaderData(Stream* out)
{
    std::vector<FSBlock> blocks = freeBlocksAfterSave();
    out->clearFailure();
    *out << (long long)chunkTypes.size();
    for (const FSChunkTypeNode& node : chunkTypes) {
        *out << node.type << (long long)node.chunkList.size();
        for (const FSChunk& chunk : node.chunkList) {
            *out << chunk.id << chunk.offset << chunk.size;
            chunk.name.serialize(*out);
            *out << chunk.compression;
        }
    }
    *out << (long long)blocks.size();
    for (const FSBlock& block : blocks)
        *out << block.offset << block.size;
    return !out->hasFailed();
}

void FormattedStream::writeFileHeader(long long headerOffset)
{
    uint8_t bytes[16] = {};
    long long word = formatWordOf(3);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(word >> (56 - 8 * i));
        bytes[8 + i] = uint8_t(headerOffset >> (56 - 8 * i));
    }
    // One write, so that the format word and the header offset change together.
    writeFile(0, bytes, sizeof bytes);
    file->flushBuffer();
}

void FormattedStream::saveHeader()
{
    if (m_refusesWrites)
        return;
    closeChunk();
    if (hasNothingToSave()) {
        headerDirty = false;
        currentChunk = nullptr;
        return;
    }
    if (headerPath.isEmpty())
        saveInFileHeader();
    else
        saveSideHeader();
    currentChunk = nullptr;
}

// A container made in this run that never held a chunk reads back empty from its file header
// alone, header offset 0 and no side header: saving it would write and sync two files for
// nothing. A side header already on the disk (left by an earlier container) is replaced, so
// that it cannot describe chunks this file does not hold.
bool FormattedStream::hasNothingToSave() const
{
    return m_madeEmpty && flatList.empty() && (headerPath.isEmpty() || !FSSideHeaderFile(headerPath).exists());
}

void FormattedStream::saveInFileHeader()
{
    deleteHeaderChunk();
    openChunk(headerChunkType, headerChunkID);
    FSChunk* header = currentChunk;
    // The header lists the header chunk itself with its final size, so the size comes first.
    // Where the chunk goes decides which free blocks trail it and are left out: the place is
    // found for the longest header, which only gets shorter once it is there.
    relocate(header, appendOffset(headerDataSize(freeBlocksAfterSave(true))));
    header->size = headerDataSize(freeBlocksAfterSave());
    placeChanged(header);
    setFileLengthForLastChunk();
    m_position = 0;
    bool written = saveHeaderData(this) && m_position == header->size;
    // The header's bytes reach the disk before the pointer to them, and the pointer before the
    // save counts as done.
    written = file->syncToDisk() && written;
    if (!written) {
        deleteHeaderChunk();
        headerDirty = true;
        return;
    }
    writeFileHeader(header->offset);
    if (!file->syncToDisk()) {
        headerDirty = true;
        return;
    }
    headerSaved();
}

void FormattedStream::saveSideHeader()
{
    FSSideHeaderFile side(headerPath);
    if (m_savingForNow) {
        file->flushBuffer();
        if (!side.save([this](Stream& out) { return saveHeaderData(&out); }, &m_saveProblem, nullptr, false))
            return;
        m_saveProblem.clear();
        if (format != 3)
            writeFileHeader(0);
        headerSavedForNow();
        return;
    }
    // The chunks' bytes reach the disk before any header that describes them is in place: the
    // container is synced while the new header is written aside and synced, and the header is
    // renamed into place once both are on the disk, one wait for the disk rather than two.
    file->flushBuffer();
    auto syncContainer = [this] { return file->syncToDisk(); };
    std::future<bool> containerSynced;
    try {
        containerSynced = std::async(std::launch::async, syncContainer);
    } catch (const std::system_error&) {
        // Without a thread to spare the container is synced once the header is.
        containerSynced = std::async(std::launch::deferred, syncContainer);
    }
    bool containerOnDisk = false;
    auto describedOnDisk = [&] { return containerOnDisk = containerSynced.get(); };
    bool saved = side.save([this](Stream& out) { return saveHeaderData(&out); }, &m_saveProblem, describedOnDisk);
    if (containerSynced.valid())
        containerOnDisk = containerSynced.get();
    if (!containerOnDisk)
        m_saveProblem = "the container's bytes could not be written to the disk";
    if (!saved || !containerOnDisk)
        return;
    m_saveProblem.clear();
    if (format != 3)
        writeFileHeader(0);
    headerSaved();
}

// The header on the disk and every one saved since keep their chunks' space: it is added to
// what the saved headers give, and nothing released joins the free blocks.
void FormattedStream::headerSavedForNow()
{
    for (const FSChunk* chunk : flatList)
        m_saved.add(chunk->offset, chunk->size);
    format = 3;
    headerDirty = false;
    m_madeEmpty = false;
    m_awaitsDiskSave = true;
}

void FormattedStream::headerSaved()
{
    std::vector<FSBlock> blocks = freeBlocksAfterSave();
    freeBlocks.clear();
    for (const FSBlock& block : blocks)
        freeBlocks.insert(block);
    markSavedRegions();
    format = 3;
    headerDirty = false;
    m_madeEmpty = false;
    m_awaitsDiskSave = false;
}

void FormattedStream::writeHeaderForNow()
{
    m_savingForNow = !headerPath.isEmpty();
    writeHeader();
    m_savingForNow = false;
}

void FormattedStream::writeHeader()
{
    if (m_refusesWrites)
        return;
    flushBufferChunk();
    saveHeader();
    bool saved = !headerDirty;
    if (headerPath.isEmpty())
        deleteHeaderChunk();
    if (saved)
        headerDirty = false;
    file->flushBuffer();
    currentChunk = nullptr;
}

} // namespace orvel
