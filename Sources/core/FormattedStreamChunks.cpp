// Whole-chunk operations of the container: deletion, copies, import and export, compression.
#include "core/FormattedStream.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr long long copyPieceSize = 2048;

} // namespace

void FormattedStream::deleteChunk(uint32_t type, int32_t id)
{
    FSChunkTypeNode* node = getChunkTypeNode(type);
    ChunkPosition position;
    FSChunk* chunk = getChunkIterator(node, id, position);
    if (!chunk || m_refusesWrites)
        return;
    if (chunk == currentChunk) {
        currentChunk = nullptr;
        bufferedChunk.reset();
    }
    forgetContextsOf(chunk);
    if (chunk == m_placeOf)
        m_placeOf = nullptr;
    FSBlock region { chunk->offset, chunk->size };

    flatList.erase(chunk);
    node->idIndexes.erase(chunk->id);
    String name = chunk->name;
    auto nameEntry = node->nameIndexes.find(name);
    bool hadNameEntry = nameEntry != node->nameIndexes.end() && nameEntry->second == position;
    if (hadNameEntry)
        node->nameIndexes.erase(nameEntry);
    node->chunkList.erase(position);
    if (hadNameEntry) {
        auto other = std::find_if(node->chunkList.begin(), node->chunkList.end(),
            [&](const FSChunk& candidate) { return candidate.name == name; });
        if (other != node->chunkList.end())
            node->nameIndexes[name] = other;
    }
    if (node->chunkList.empty())
        deleteChunktype(node);
    if (region.size > 0)
        releaseRegion(region.offset, region.size);
    headerDirty = true;
}

// Replaces the open chunk's content. The old bytes are released first, so that the new ones go
// to fresh space and a crash leaves the saved content whole.
void FormattedStream::replaceContent(const void* bytes, long long count)
{
    setSize(0);
    if (count > 0)
        write(bytes, count);
}

void FormattedStream::duplicateChunk(uint32_t sourceType, int32_t sourceID, uint32_t destinationType,
    int32_t destinationID)
{
    FSChunk* source = getChunk(getChunkTypeNode(sourceType), sourceID);
    if (!source || m_refusesWrites || (sourceType == destinationType && sourceID == destinationID))
        return;

    if (source->compression) {
        openChunk(sourceType, sourceID);
        Data content(bufferedChunk->bytes(), bufferedChunk->size(), false);
        int compression = source->compression;
        openChunk(destinationType, destinationID);
        setSize(0);
        setChunkCompression(destinationType, destinationID, compression);
        write(content.bytes(), content.size());
        return;
    }

    long long count = source->size;
    openChunk(destinationType, destinationID);
    FSChunk* destination = currentChunk;
    if (destination->compression) {
        // The old content is replaced whole: nothing of it needs converting.
        bufferedChunk.reset();
        destination->parkedBuffer.reset();
        destination->compression = 0;
        placeChanged(destination);
    }
    resizePlainChunk(destination, 0);
    resizePlainChunk(destination, count);
    // The source's place is looked up only now: the destination's growth never moves it.
    moveBlock(source->offset, destination->offset, count);
    m_position = 0;
    headerDirty = true;
}

void FormattedStream::exportChunk(uint32_t type, int32_t id, Stream* out)
{
    if (!out || out == this)
        return;
    openChunk(type, id);
    if (!currentChunk)
        return;
    setPosition(0, StreamFromStart);
    uint8_t piece[copyPieceSize];
    for (long long left = size(); left > 0;) {
        long long count = std::min(left, copyPieceSize);
        if (read(piece, count) != count || out->write(piece, count) != count)
            return;
        left -= count;
    }
}

void FormattedStream::importChunk(Stream* in, long long count, uint32_t type, int32_t id)
{
    if (!in || in == this || m_refusesWrites)
        return;
    openChunk(type, id);
    if (!currentChunk)
        return;
    setSize(0);
    // Bounded by what the source holds, so that a wrong count cannot ask for the impossible.
    count = std::min(count, in->bytesLeft());
    uint8_t piece[copyPieceSize];
    for (long long left = count; left > 0;) {
        long long wanted = std::min(left, copyPieceSize);
        long long got = in->read(piece, wanted);
        if (got <= 0)
            break;
        write(piece, got);
        left -= got;
    }
    setPosition(0, StreamFromStart);
}

void FormattedStream::setChunkCompression(uint32_t type, int32_t id, int compression)
{
    FSChunk* chunk = getChunk(getChunkTypeNode(type), id);
    if (!chunk || m_refusesWrites)
        return;
    bool compressing = compression != 0;
    if (compressing == (chunk->compression != 0)) {
        if (chunk->compression != compression) {
            chunk->compression = compression;
            placeChanged(chunk);
            headerDirty = true;
        }
        return;
    }

    storeStreamContext();
    if (chunk != currentChunk)
        openChunk(type, id);
    if (compressing) {
        // The plain bytes become the buffer, written back compressed when the chunk closes.
        initBufferChunk();
        chunk->compression = compression;
        placeChanged(chunk);
        bufferedChunk->changed = true;
    } else {
        // The buffer's bytes are written back plain.
        if (!bufferedChunk)
            initBufferChunk();
        std::shared_ptr<FSBufferedChunk> content = bufferedChunk;
        bufferedChunk.reset();
        chunk->parkedBuffer.reset();
        chunk->compression = 0;
        placeChanged(chunk);
        long long position = content->position();
        replaceContent(content->bytes(), content->size());
        m_position = std::min(position, chunk->size);
    }
    headerDirty = true;
    restoreStreamContext();
}

} // namespace orvel
