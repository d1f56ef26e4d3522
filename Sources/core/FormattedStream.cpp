/*
 * Presents the chunks kept in one underlying stream as streams of their own: a chunk is opened by
 * type and id or name, and reads, writes and moves then apply to it. A plain chunk is read and
 * written in the file at its offset; a compressed one is unpacked into a memory buffer and, if
 * changed, packed again when closed. Changes to the chunk tables set headerDirty, which makes the
 * destructor save the header. Stored contexts park the buffer on its chunk, so that nested users
 * of a chunk share one content.
 */
#include "core/FormattedStream.h"

#include <algorithm>

namespace orvel {

FormattedStream::FormattedStream(Stream* underlying, String sideHeaderPath)
    : file(underlying)
    , headerPath(std::move(sideHeaderPath))
{
    file->mode = StreamModeBinary;
    mode = StreamModeBinary;
    openFormatstream();
}

FormattedStream::~FormattedStream()
{
    // Comes before the header is saved, since storing the buffer can change the chunk's place and
    // size.
    flushBufferChunk();
    if ((headerDirty || m_awaitsDiskSave) && !m_refusesWrites) {
        currentChunk = nullptr;
        bufferedChunk.reset();
        compress();
        saveHeader();
    }
    file->flushBuffer();
}

// Lookups

FSChunkTypeNode* FormattedStream::findTypeNode(uint32_t type) const
{
    for (const FSChunkTypeNode& node : chunkTypes) {
        if (node.type == type)
            return const_cast<FSChunkTypeNode*>(&node);
    }
    return nullptr;
}

FSChunkTypeNode* FormattedStream::getChunkTypeNode(uint32_t type)
{
    return findTypeNode(type);
}

FSChunk* FormattedStream::getChunk(FSChunkTypeNode* node, int32_t id)
{
    if (!node)
        return nullptr;
    const ChunkPosition* position = node->idIndexes.find(id);
    // The index yields a pointer to a list iterator: the first star gives the iterator, the second
    // the chunk.
    return position ? &**position : nullptr;
}

FSChunk* FormattedStream::getChunk(FSChunkTypeNode* node, const String& name)
{
    if (!node)
        return nullptr;
    auto entry = node->nameIndexes.find(name);
    return entry == node->nameIndexes.end() ? nullptr : &*entry->second;
}

FSChunk* FormattedStream::getChunkIterator(FSChunkTypeNode* node, int32_t id, ChunkPosition& position)
{
    if (!node)
        return nullptr;
    const ChunkPosition* found = node->idIndexes.find(id);
    if (!found) {
        // A miss sets the position to the list's end; without a type node it is left untouched.
        position = node->chunkList.end();
        return nullptr;
    }
    position = *found;
    return &*position;
}

int32_t FormattedStream::getUniqueChunkid(uint32_t type)
{
    return getUniqueChunkid(type, 0);
}

int32_t FormattedStream::getUniqueChunkid(uint32_t type, int32_t start)
{
    FSChunkTypeNode* node = getChunkTypeNode(type);
    if (!node)
        return start;
    int32_t id = start;
    // Takes the first gap from `start` on: with 0, 1 and 3 in use and a start of 0, the result is
    // 2.
    while (node->idIndexes.contains(id))
        ++id;
    return id;
}

// Table maintenance

FSChunkTypeNode* FormattedStream::createChunktype(uint32_t type)
{
    chunkTypes.emplace_back(type);
    headerDirty = true;
    return &chunkTypes.back();
}

void FormattedStream::deleteChunktype(FSChunkTypeNode* node)
{
    chunkTypes.remove_if([node](const FSChunkTypeNode& candidate) { return &candidate == node; });
    headerDirty = true;
}

FSChunk* FormattedStream::createChunk(FSChunkTypeNode* node, int32_t id)
{
    FSChunk& chunk = node->chunkList.emplace_back();
    chunk.id = id;
    chunk.serial = m_nextSerial++;
    ChunkPosition position = std::prev(node->chunkList.end());
    flatList.insert(&chunk);
    node->idIndexes.set(id, position);
    // Indexed at once under the name it starts with. The newest chunk of a name takes the entry
    // over from an older one.
    node->nameIndexes[chunk.name] = position;
    headerDirty = true;
    return &chunk;
}

// Must run before the chunk's own name changes, because the old entry is looked up by
// position->name.
void FormattedStream::updateChknameFMNames(FSChunkTypeNode* node, ChunkPosition position, const String& newName)
{
    removeChknameFMNames(node, position);
    node->nameIndexes[newName] = position;
}

void FormattedStream::removeChknameFMNames(FSChunkTypeNode* node, ChunkPosition position)
{
    auto entry = node->nameIndexes.find(position->name);
    // The entry may by now belong to another chunk of the same name, and then it has to stay.
    if (entry != node->nameIndexes.end() && entry->second == position)
        node->nameIndexes.erase(entry);
}

void FormattedStream::renameChunk(uint32_t type, int32_t id, const String& name)
{
    FSChunkTypeNode* node = getChunkTypeNode(type);
    ChunkPosition position;
    if (m_refusesWrites || !getChunkIterator(node, id, position))
        return;
    updateChknameFMNames(node, position, name);
    position->name = name;
    headerDirty = true;
}

FormattedStream::FlatList::iterator FormattedStream::findFlatiterator(FSChunk* chunk)
{
    return flatList.find(chunk);
}

void FormattedStream::rebuildFlatList()
{
    flatList.clear();
    for (FSChunkTypeNode& node : chunkTypes) {
        for (FSChunk& chunk : node.chunkList)
            flatList.insert(&chunk);
    }
    headerDirty = true;
}

// Opening and closing

void FormattedStream::openChunk(uint32_t type, int32_t id)
{
    // Closing comes before the lookup: storing the previous content can change the place recorded
    // for a chunk, perhaps the very one being opened.
    closeChunk();
    FSChunkTypeNode* node = getChunkTypeNode(type);
    const FSChunkIDIndex::Entry* entry = node ? node->idIndexes.entry(id) : nullptr;
    if (entry) {
        // The entry tells all that a read needs; the chunk itself stays untouched.
        currentChunk = &*entry->position;
        m_position = 0;
        // m_place is a copy of the offset and size, which placeChanged renews when this chunk is
        // moved or resized.
        m_placeOf = currentChunk;
        m_place = { entry->offset, entry->size };
        if (entry->compressed)
            initBufferChunk();
        return;
    }
    // A container that refuses writes makes nothing, not even an empty chunk.
    if (m_refusesWrites)
        return;
    if (!node)
        node = createChunktype(type);
    currentChunk = createChunk(node, id);
    m_position = 0;
}

void FormattedStream::openChunk(uint32_t type, String name, int32_t* id)
{
    closeChunk();
    FSChunkTypeNode* node = getChunkTypeNode(type);
    FSChunk* chunk = getChunk(node, name);
    if (!chunk && !m_refusesWrites) {
        int32_t newID = getUniqueChunkid(type);
        if (!node)
            node = createChunktype(type);
        chunk = createChunk(node, newID);
        // createChunk has indexed the chunk under its starting name; this moves the entry to the
        // name asked for, and only then is the name itself set.
        updateChknameFMNames(node, std::prev(node->chunkList.end()), name);
        chunk->name = name;
    }
    // The caller gets -1 when the name is unknown and the container refuses writes.
    if (id)
        *id = chunk ? chunk->id : -1;
    if (!chunk)
        return;
    currentChunk = chunk;
    m_position = 0;
    if (chunk->compression)
        initBufferChunk();
}

void FormattedStream::closeChunk()
{
    // Needs currentChunk to know where the content goes, so the chunk is cleared afterwards.
    flushBufferChunk();
    currentChunk = nullptr;
}

// The open chunk as a stream

long long FormattedStream::read(void* bytes, long long count)
{
    if (!currentChunk)
        return 0;
    if (bufferedChunk)
        return bufferedChunk->read(bytes, count);
    return readPlain(bytes, count);
}

long long FormattedStream::write(const void* bytes, long long count)
{
    if (!currentChunk || m_refusesWrites)
        return 0;
    if (bufferedChunk)
        return bufferedChunk->write(bytes, count);
    return writePlain(bytes, count);
}

void FormattedStream::setPosition(long long offset, StreamRelative relative)
{
    if (!currentChunk)
        return;
    if (bufferedChunk) {
        bufferedChunk->setPosition(offset, relative);
        return;
    }
    long long target = m_position;
    switch (relative) {
    case StreamFromStart:
        target = offset;
        break;
    case StreamFromEnd:
        // Counts back from the end: an offset of 10 in a chunk of 100 bytes gives position 90.
        target = openSize() - offset;
        break;
    case StreamFromCurrent:
        target = m_position + offset;
        break;
    }
    // A target outside the chunk lands on its nearer edge; a move does not lengthen the chunk.
    m_position = std::clamp(target, 0LL, openSize());
}

long long FormattedStream::position() const
{
    if (!currentChunk)
        return 0;
    return bufferedChunk ? bufferedChunk->position() : m_position;
}

long long FormattedStream::size() const
{
    if (!currentChunk)
        return 0;
    return bufferedChunk ? bufferedChunk->size() : openSize();
}

void FormattedStream::setSize(long long newSize)
{
    if (!currentChunk || m_refusesWrites)
        return;
    newSize = std::max(newSize, 0LL);
    if (bufferedChunk) {
        bufferedChunk->setSize(newSize);
        return;
    }
    resizePlainChunk(currentChunk, newSize);
    m_position = std::min(m_position, newSize);
}

// The file's position is not trusted between calls: moves and header saves change it.
void FormattedStream::seekFile(long long position)
{
    if (file->position() != position)
        file->setPosition(position, StreamFromStart);
}

long long FormattedStream::readPlain(void* bytes, long long count)
{
    // All or nothing: asking for 20 bytes with 10 left reads none and leaves the position where it
    // was.
    if (count <= 0 || count > openSize() - m_position)
        return 0;
    seekFile(openOffset() + m_position);
    long long got = file->read(bytes, count);
    m_position += std::max(got, 0LL);
    return got;
}

long long FormattedStream::writePlain(const void* bytes, long long count)
{
    if (count <= 0)
        return 0;
    // Grows to the write's end: growing by the whole count would leave unwritten bytes inside.
    if (m_position + count > currentChunk->size)
        resizePlainChunk(currentChunk, m_position + count, true);
    // The offset is read after any resize, so that a chunk given a new place is written there.
    // Writing 5 bytes at position 8 of a 10-byte chunk makes it 13 bytes long.
    long long put = writeFile(currentChunk->offset + m_position, bytes, count);
    m_position += put;
    return put;
}

long long FormattedStream::writeFile(long long position, const void* bytes, long long count)
{
    // A chunk aligned behind the file's end starts beyond it: the stream is lengthened first, as
    // not every stream keeps a gap that a write leaves.
    if (position > m_fileLength) {
        file->setSize(position);
        m_fileLength = position;
    }
    seekFile(position);
    // A negative result counts as nothing written, so neither the position nor the known length
    // goes backwards.
    long long put = std::max(file->write(bytes, count), 0LL);
    // A write inside the file leaves the length alone; 10 bytes at 128 in a file of 128 make it
    // 138.
    m_fileLength = std::max(m_fileLength, position + put);
    return put;
}

// Compressed chunks

void FormattedStream::initBufferChunk()
{
    FSChunk* chunk = currentChunk;
    if (!chunk)
        return;
    // Carries the position over, so that a chunk switched to a buffer midway goes on from the same
    // place.
    long long position = bufferedChunk ? bufferedChunk->position() : m_position;
    // A parked buffer may hold changes not yet stored, so it is shared instead of reading the
    // older form from the file.
    if (chunk->parkedBuffer) {
        bufferedChunk = chunk->parkedBuffer;
    } else {
        flushBufferChunk();
        currentChunk = chunk;
        auto content = std::make_shared<FSBufferedChunk>();
        if (chunk->size > 0)
            loadCompressed(chunk, *content);
        // Clears any mark that loading left, so that a chunk only read is not packed and stored
        // again on closing.
        content->changed = false;
        bufferedChunk = std::move(content);
    }
    bufferedChunk->setPosition(position, StreamFromStart);
}

// Reads the stored form: a plain chunk's bytes as they are, a compressed chunk's Data payload
// unpacked. A payload that cannot be unpacked leaves the buffer empty and the stored bytes as
// they are, unless the content is written again.
bool FormattedStream::loadCompressed(FSChunk* chunk, FSBufferedChunk& content)
{
    // The stored form is read through this stream's own position, which is put back at the end.
    // bufferedChunk must be empty meanwhile, or the >> reads would go to the buffer.
    long long saved = m_position;
    m_position = 0;
    bool loaded = false;
    if (!chunk->compression) {
        content.Data::setSize(chunk->size);
        loaded = content.size() == chunk->size && readPlain(content.bytes(), chunk->size) == chunk->size;
    } else {
        // Both start with values that the check below refuses, so a read that leaves them
        // untouched cannot pass.
        unsigned int zippedFlag = 1;
        long long count = -1;
        // An earlier failure must not decide this check, and a chunk that fails to load must not
        // leave the stream marked as failed.
        clearFailure();
        *this >> zippedFlag >> count;
        Data block;
        // The flag and count take 12 bytes before the payload, so a chunk of 112 bytes can hold a
        // count of at most 100.
        if (!hasFailed() && zippedFlag == 0 && count >= 0 && count <= chunk->size - 12) {
            block.setSize(count);
            loaded = block.size() == count && readPlain(block.bytes(), count) == count && content.assignZipped(&block);
        }
        clearFailure();
    }
    if (!loaded)
        content.Data::setSize(0);
    content.setPosition(0, StreamFromStart);
    m_position = saved;
    return loaded;
}

void FormattedStream::flushBufferChunk()
{
    if (!currentChunk || !bufferedChunk)
        return;
    // Moving the pointer out empties bufferedChunk, so that the writes in storeCompressed reach
    // the file and not this buffer.
    std::shared_ptr<FSBufferedChunk> content = std::move(bufferedChunk);
    // A parked buffer is not stored yet: a saved context still refers to it. Once the last such
    // context is restored, closing the chunk stores it.
    if (currentChunk->parkedBuffer || !content->changed || m_refusesWrites)
        return;
    storeCompressed(currentChunk, *content);
}

// The compressed form goes to fresh space, never over the saved bytes.
void FormattedStream::storeCompressed(FSChunk* chunk, const FSBufferedChunk& content)
{
    resizePlainChunk(chunk, 0);
    // Empty content stays a chunk of size 0, which initBufferChunk opens as empty without
    // unpacking anything.
    if (content.size() == 0)
        return;
    Data zipped;
    if (!content.zipTo(&zipped)) {
        // Contents of 1 to 3 bytes: zipTo keeps to three times the size, which they exceed.
        constexpr long long headerSize = 8;
        // Leaves 64 bytes beyond the content for the packing's own overhead: 3 bytes get a room of
        // 67 and, with the header, a block of 75.
        long long room = content.size() + 64;
        zipped.setSize(headerSize + room);
        if (Data::compress(content.bytes(), content.size(), zipped.bytes() + headerSize, room) != 0)
            return;
        const uint8_t magic[4] = { 'P', 'M', 'O', 'C' };
        std::copy(magic, magic + 4, zipped.bytes());
        auto count = uint32_t(content.size());
        // The count is written with its highest byte first: 3 becomes 00 00 00 03.
        for (int i = 0; i < 4; ++i)
            zipped.bytes()[4 + i] = uint8_t(count >> (24 - 8 * i));
        zipped.setSize(headerSize + room);
    }
    // The bytes are packed already and must be written as they are, in the form loadCompressed
    // accepts.
    zipped.compressOnSerialize = false;
    // Adds the 12 bytes of flag and count, so a packed block of 100 bytes takes 112.
    resizePlainChunk(chunk, zipped.size() + 12);
    FSChunk* open = currentChunk;
    long long position = m_position;
    // Points the stream at this chunk for the one write, then returns to whatever was open before.
    currentChunk = chunk;
    m_position = 0;
    *this << static_cast<const Object&>(zipped);
    currentChunk = open;
    m_position = position;
}

// Stream contexts

void FormattedStream::storeStreamContext()
{
    // The chunk stays open after this call. Its buffer is shared with the parked pointer, so later
    // changes show in both.
    contextStack.push_back({ currentChunk, position() });
    if (currentChunk) {
        currentChunk->parkedBuffer = bufferedChunk;
        ++currentChunk->parkCount;
    }
}

void FormattedStream::restoreStreamContext()
{
    if (contextStack.empty())
        return;
    FMTStreamContext context = contextStack.back();
    // If the same chunk is still open, only its position is restored; otherwise the open chunk is
    // closed, and so stored if changed, before the saved one returns.
    if (context.chunk != currentChunk) {
        if (currentChunk)
            closeChunk();
        currentChunk = context.chunk;
        m_position = 0;
        if (currentChunk) {
            // Taken before the parked pointer is released below, which keeps the content alive.
            bufferedChunk = currentChunk->parkedBuffer;
            if (currentChunk->compression && !bufferedChunk)
                initBufferChunk();
        }
    }
    if (currentChunk)
        setPosition(context.position, StreamFromStart);
    contextStack.pop_back();
    // Counts the contexts still holding the chunk: after two stores, the first restore leaves 1
    // and keeps the buffer parked, the second reaches 0 and releases it.
    if (context.chunk && --context.chunk->parkCount <= 0) {
        context.chunk->parkCount = 0;
        context.chunk->parkedBuffer.reset();
    }
}

void FormattedStream::forgetContextsOf(const FSChunk* chunk)
{
    for (FMTStreamContext& context : contextStack) {
        // The entry is blanked, not removed, so that stores and restores still pair up; restoring
        // it leaves no chunk open.
        if (context.chunk == chunk)
            context = {};
    }
}

void FormattedStream::placeChanged(FSChunk* chunk)
{
    // Must be called after the new offset and size are set, as both this copy and the index entry
    // are renewed from the chunk.
    if (chunk == m_placeOf)
        m_place = { chunk->offset, chunk->size };
    for (FSChunkTypeNode& node : chunkTypes) {
        const ChunkPosition* position = node.idIndexes.find(chunk->id);
        // Different types may use the same id, so the chunk is recognised by its address.
        if (position && &**position == chunk) {
            node.idIndexes.refresh(chunk->id);
            return;
        }
    }
}

} // namespace orvel
