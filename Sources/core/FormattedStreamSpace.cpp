// Where the chunks of a container lie in its file: growth, moves, free blocks and compaction.
//
// Space freed while the header on disk still gives it to a chunk is kept aside (m_released)
// instead of becoming a free block: until the next header save replaces that header, a crash
// would reopen the container with it, and its chunks must then still hold their bytes. Chunks
// placed behind all data therefore go behind that space too, and the file is never cut below
// what the saved header needs.
#include "core/FormattedStream.h"

#include "core/Timer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

constexpr size_t moveBufferSize = 16384;
// A chunk of 16 KB or more starts on a 16 KB boundary, one of 4 KB or more on a page, so that
// its reads and writes take whole folios of the system's page cache, the largest it makes for
// writes of that size: 16 bytes into a page, a 16 KB chunk takes five pages in several folios
// instead of one folio, and half as long again to write. Such a chunk never starts in the
// first 16 KB (4 KB) of the file; behind them, at most a share of its size is skipped to align
// it. The skipped bytes stay free for smaller chunks, which pack tightly.
constexpr long long alignments[] = { 16384, 4096 };
constexpr long long paddingShare = 16;

long long roundUp(long long offset, long long alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

long long placementFor(long long start, long long size)
{
    for (long long alignment : alignments) {
        if (size < alignment)
            continue;
        long long aligned = roundUp(std::max(start, alignment), alignment);
        if (aligned == alignment || aligned - start <= size / paddingShare)
            return aligned;
    }
    return start;
}

} // namespace

FSChunk* FormattedStream::lastChunk() const
{
    if (flatList.empty())
        return nullptr;
    FSChunk* last = *flatList.rbegin();
    return last->offset > 0 ? last : nullptr;
}

long long FormattedStream::dataEnd() const
{
    FSChunk* last = lastChunk();
    return std::max(firstChunkByte, last ? last->end() : 0);
}

long long FormattedStream::appendOffset(long long size, bool pageAligned) const
{
    long long start = dataEnd();
    auto placed = [&] { return pageAligned ? placementFor(start, size) : start; };
    // Released space never overlaps a chunk: behind the last chunk it lies wholly behind `start`,
    // except a region at 16 when no chunk has a place.
    const FSRegionSet::Regions& released = m_released.regions();
    auto region = released.upper_bound(start);
    if (region != released.begin() && std::prev(region)->second > start)
        --region;
    for (; region != released.end(); ++region) {
        if (placed() + size <= region->first)
            break;
        start = std::max(start, region->second);
    }
    return placed();
}

void FormattedStream::relocate(FSChunk* chunk, long long offset)
{
    flatList.erase(chunk);
    chunk->offset = offset;
    flatList.insert(chunk);
    placeChanged(chunk);
}

void FormattedStream::resizePlainChunk(FSChunk* chunk, long long newSize, bool bytesFollow)
{
    if (newSize == chunk->size || m_refusesWrites)
        return;
    if (newSize > chunk->size)
        growChunk(chunk, newSize);
    else
        truncateChunk(chunk, newSize);
    chunk->size = newSize;
    placeChanged(chunk);
    if (newSize != 0 && chunk == lastChunk())
        setFileLengthForLastChunk(bytesFollow);
    headerDirty = true;
}

bool FormattedStream::canGrowAtEnd(const FSChunk* chunk, long long newSize) const
{
    return chunk->size > 0 && chunk == lastChunk() && !m_released.overlaps(chunk->end(), newSize - chunk->size);
}

void FormattedStream::growChunk(FSChunk* chunk, long long newSize)
{
    if (chunk->size > 0) {
        FreeBlockPosition behind = searchFreeblockOffset(chunk->end());
        if (behind != freeBlocks.end() && chunk->size + behind->second >= newSize) {
            freeBlocks.takeFront(behind, newSize - chunk->size);
            return;
        }
        if (canGrowAtEnd(chunk, newSize))
            return;
    }
    FreeBlockPosition block = searchFreeblockMinsize(newSize);
    if (block != freeBlocks.end())
        moveChunkToFreeBlock(chunk, block, newSize);
    else
        placeBehindData(chunk, newSize);
}

void FormattedStream::truncateChunk(FSChunk* chunk, long long newSize)
{
    FSBlock region { chunk->offset + newSize, chunk->size - newSize };
    if (newSize == 0)
        relocate(chunk, 0);
    releaseRegion(region.offset, region.size);
    headerDirty = true;
}

void FormattedStream::moveChunkToEnd(FSChunk* chunk)
{
    placeBehindData(chunk, chunk->size);
}

// Places the chunk, about to hold `size` bytes, behind the last chunk; the last chunk itself
// stays where it is when it can grow there.
void FormattedStream::placeBehindData(FSChunk* chunk, long long size)
{
    if (chunk->size > 0 && chunk == lastChunk() && !m_released.overlaps(chunk->end(), size - chunk->size))
        return;
    FSBlock old { chunk->offset, chunk->size };
    long long gapStart = dataEnd();
    long long target = appendOffset(size, true);
    if (target == old.offset)
        return;
    relocate(chunk, target);
    releaseRegion(old.offset, old.size);
    releaseGap(gapStart, target);
    moveBlock(old.offset, target, old.size);
    headerDirty = true;
}

// The bytes between the old end of the data and a chunk placed behind it, apart from the
// released space among them, are no one's: they become free blocks.
void FormattedStream::releaseGap(long long start, long long end)
{
    // The pieces are found first: releasing one may change the released regions.
    std::vector<FSBlock> pieces;
    const FSRegionSet::Regions& released = m_released.regions();
    auto region = released.upper_bound(start);
    if (region != released.begin() && std::prev(region)->second > start)
        --region;
    for (; region != released.end() && region->first < end; ++region) {
        if (region->first > start)
            pieces.push_back({ start, region->first - start });
        start = std::max(start, region->second);
    }
    if (start < end)
        pieces.push_back({ start, end - start });
    for (const FSBlock& piece : pieces)
        releaseRegion(piece.offset, piece.size);
}

void FormattedStream::moveChunkToFreeBlock(FSChunk* chunk, FreeBlockPosition block, long long newSize)
{
    FSBlock old { chunk->offset, chunk->size };
    long long target = block->first;
    relocate(chunk, target);
    freeBlocks.takeFront(block, newSize);
    dropTrailingFreeBlocks();
    if (old.size != 0 && old.offset != 0)
        releaseRegion(old.offset, old.size);
    moveBlock(old.offset, target, old.size);
    headerDirty = true;
}

void FormattedStream::releaseRegion(long long offset, long long size)
{
    if (size <= 0 || offset == 0)
        return;
    if (m_saved.overlaps(offset, size))
        m_released.add(offset, size);
    else
        createFreeBlock(offset, size);
    // The last chunk may have changed: blocks behind it are no longer free blocks.
    dropTrailingFreeBlocks();
}

void FormattedStream::createFreeBlock(long long offset, long long size)
{
    FSChunk* last = lastChunk();
    if (!last || size == 0 || offset == 0 || offset >= last->offset)
        return;
    freeBlocks.insert({ offset, size });
    unionFreeBlock({ offset, size });
    headerDirty = true;
}

void FormattedStream::unionFreeBlock(FSBlock block)
{
    FreeBlockPosition merged = freeBlocks.merge(block.offset);
    if (merged == freeBlocks.end())
        return;
    FSChunk* last = lastChunk();
    if (!last || merged->first >= last->offset)
        freeBlocks.erase(merged);
}

// Free space behind the last chunk is no free block: the file simply ends there.
void FormattedStream::dropTrailingFreeBlocks()
{
    FSChunk* last = lastChunk();
    freeBlocks.eraseFrom(last ? last->offset : 0);
}

void FormattedStream::setFileLengthForLastChunk(bool bytesFollow)
{
    FSChunk* last = lastChunk();
    if (!last)
        return;
    long long length = std::max(last->end(), m_saved.end());
    if (length == m_fileLength || (bytesFollow && length > m_fileLength))
        return;
    file->setSize(length);
    m_fileLength = length;
}

FormattedStream::FreeBlockPosition FormattedStream::searchFreeblockOffset(long long offset)
{
    return freeBlocks.searchOffset(offset);
}

FormattedStream::FreeBlockPosition FormattedStream::searchFreeblockMinsize(long long size)
{
    return freeBlocks.searchMinsize(size);
}

FormattedStream::FreeBlockPosition FormattedStream::searchFreeblockMinsizeBefore(long long limit, long long size)
{
    return freeBlocks.searchMinsizeBefore(limit, size);
}

// Moves only go towards the front of the file or behind all data, and never onto their own
// source, so a front-to-back copy never overwrites bytes it still has to read.
void FormattedStream::moveBlock(long long from, long long to, long long size)
{
    if (from == to || size <= 0)
        return;
    m_moveBuffer.resize(moveBufferSize);
    for (long long done = 0; done < size;) {
        long long piece = std::min(size - done, (long long)moveBufferSize);
        seekFile(from + done);
        long long got = std::max(file->read(m_moveBuffer.data(), piece), 0LL);
        // Bytes behind the file's end read as zeros, as they would after a seek past the end.
        std::memset(m_moveBuffer.data() + got, 0, size_t(piece - got));
        writeFile(to + done, m_moveBuffer.data(), piece);
        done += piece;
    }
}

bool FormattedStream::compress()
{
    if (compressTimeBudget <= 0 || flatList.empty() || freeBlocks.isEmpty() || m_refusesWrites)
        return true;
    double start = Timer::timeStamp();
    auto candidate = flatList.end();
    while (candidate != flatList.begin()) {
        --candidate;
        if (Timer::timeStamp() - start >= compressTimeBudget)
            return false;
        FSChunk* chunk = *candidate;
        if (chunk->size > 0) {
            FreeBlockPosition hole = searchFreeblockMinsizeBefore(chunk->offset, chunk->size);
            if (hole != freeBlocks.end()) {
                moveChunkToFreeBlock(chunk, hole, chunk->size);
                candidate = flatList.end();
                continue;
            }
        }
    }
    return true;
}

bool FormattedStream::checkTables(std::string* problem) const
{
    auto fail = [&](const char* what) {
        if (problem)
            *problem = what;
        return false;
    };
    size_t chunkCount = 0;
    bool keptPlaceFound = false;
    for (const FSChunkTypeNode& node : chunkTypes) {
        if (node.chunkList.empty())
            return fail("a chunk type has no chunk");
        for (const FSChunk& chunk : node.chunkList) {
            ++chunkCount;
            if (!flatList.count(const_cast<FSChunk*>(&chunk)))
                return fail("a chunk is missing from the flat list");
            if (chunk.size < 0 || (chunk.size == 0) != (chunk.offset == 0))
                return fail("an empty chunk has a place, or a chunk with bytes has none");
            if (chunk.size > 0 && chunk.offset < firstChunkByte)
                return fail("a chunk starts inside the file header");
            const FSChunkIDIndex::Entry* entry = node.idIndexes.entry(chunk.id);
            if (entry && &*entry->position == &chunk && !entry->holdsPlaceOf(chunk))
                return fail("a chunk's index entry gives another place");
            if (&chunk == m_placeOf) {
                if (m_place.offset != chunk.offset || m_place.size != chunk.size)
                    return fail("the place kept for the open chunk is not its own");
                keptPlaceFound = true;
            }
        }
    }
    if (m_placeOf && !keptPlaceFound)
        return fail("a place is kept for a chunk that is gone");
    if (chunkCount != flatList.size())
        return fail("the flat list holds chunks of no type");

    const FSChunk* previous = nullptr;
    for (const FSChunk* chunk : flatList) {
        if (chunk->size == 0)
            continue;
        if (previous && previous->end() > chunk->offset)
            return fail("two chunks overlap");
        if (m_released.overlaps(chunk->offset, chunk->size))
            return fail("a chunk lies in released space");
        previous = chunk;
    }

    const FSChunk* last = lastChunk();
    std::vector<FSBlock> blocks = freeBlocks.list();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const FSBlock& block = blocks[i];
        if (block.size <= 0 || block.offset < firstChunkByte)
            return fail("a free block is empty or inside the file header");
        if (i > 0 && blocks[i - 1].end() >= block.offset)
            return fail("free blocks touch or overlap");
        if (!last || block.offset >= last->offset)
            return fail("a free block lies behind the last chunk");
        if (m_released.overlaps(block.offset, block.size))
            return fail("a free block lies in released space");
        auto behind = std::find_if(flatList.begin(), flatList.end(),
            [&](const FSChunk* chunk) { return chunk->size > 0 && chunk->end() > block.offset; });
        if (behind != flatList.end() && (*behind)->offset < block.end())
            return fail("a free block overlaps a chunk");
    }
    if (m_fileLength != file->size())
        return fail("the file's length is not the one the container keeps");
    if (last && m_fileLength < last->end())
        return fail("the file ends inside the last chunk");
    if (currentChunk && !flatList.count(currentChunk))
        return fail("the open chunk is not in the container");
    return true;
}

} // namespace orvel
