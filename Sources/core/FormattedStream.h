#pragma once

#include "core/FSBlock.h"
#include "core/FSBufferedChunk.h"
#include "core/FSChunk.h"
#include "core/FSChunkTypeNode.h"
#include "core/FSFreeBlocks.h"
#include "core/FSRegionSet.h"
#include "core/NodePool.h"
#include "core/Stream.h"
#include "core/String.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvel {

struct FSHeaderImage;

// A container of many growable byte streams, the chunks, inside one stream (normally a disk
// file). A chunk has a four-character type, an id unique within its type and optionally a name;
// the container itself is a Stream whose reads and writes go to the one open chunk. The table of
// chunks and free blocks, the header, lives in the file itself (an empty header path) or in a side
// file.
//
// What is on disk always describes a whole container: space that the saved header still gives
// to a chunk is not reused until the next header save has replaced that header, and whole
// contents (imports, copies, compressed chunks) are written to fresh space rather than over the
// saved bytes. A crash thus reopens the container as of its last completed header save. A
// header that fails validation loads nothing and makes the container refuse every write, so
// that a damaged file is never overwritten; refusesWrites() tells. Writes into the existing
// bytes of a chunk are made in place, as in any file: a crash during one may leave that chunk
// part old, part new.
//
// Not thread-safe: its user serialises all access, and nothing else may use the underlying
// stream while the container is alive. The container does not own that stream.
class FormattedStream : public Stream {
public:
    using ChunkPosition = FSChunkTypeNode::ChunkPosition;
    using FreeBlockPosition = FSFreeBlocks::Position;

    struct FlatOrder {
        bool operator()(const FSChunk* a, const FSChunk* b) const
        {
            return a->offset != b->offset ? a->offset < b->offset : a->serial < b->serial;
        }
    };
    // Every chunk in offset order; the empty ones, at offset 0, first.
    using FlatList = std::pmr::set<FSChunk*, FlatOrder>;

    static constexpr uint32_t headerChunkType = fourCC("0HDR");
    static constexpr int32_t headerChunkID = int32_t(fourCC("0HID"));
    static constexpr long long firstChunkByte = 16;

    FormattedStream(Stream* file, String headerPath);
    ~FormattedStream() override;

    FormattedStream(const FormattedStream&) = delete;
    FormattedStream& operator=(const FormattedStream&) = delete;

    // The open chunk's bytes.
    long long read(void* bytes, long long count) override;
    long long write(const void* bytes, long long count) override;
    void setPosition(long long offset, StreamRelative relative) override;
    long long position() const override;
    long long size() const override;
    void setSize(long long size) override;

    // Opens the chunk, creating it (and its type) when missing; the position is 0.
    virtual void openChunk(uint32_t type, int32_t id);
    // The same by name; a new chunk gets the type's smallest free id. `id` (when not null)
    // receives the chunk's id, or -1 when no chunk could be opened.
    virtual void openChunk(uint32_t type, String name, int32_t* id);
    virtual void closeChunk();
    virtual void deleteChunk(uint32_t type, int32_t id);
    // The destination (created when missing) receives a copy of the source and stays open.
    virtual void duplicateChunk(uint32_t sourceType, int32_t sourceID, uint32_t destinationType, int32_t destinationID);
    // Replaces the chunk's content by the next `count` bytes of `in` (fewer when `in` ends first).
    virtual void importChunk(Stream* in, long long count, uint32_t type, int32_t id);
    // Appends the chunk's whole content to `out`.
    virtual void exportChunk(uint32_t type, int32_t id, Stream* out);
    // Switches a chunk between plain (0) and compressed storage, converting its content.
    virtual void setChunkCompression(uint32_t type, int32_t id, int compression);
    // Push and pop the open chunk and its position, so that chunks can be worked on nested.
    virtual void storeStreamContext();
    virtual void restoreStreamContext();

    virtual FSChunkTypeNode* getChunkTypeNode(uint32_t type);
    virtual FSChunk* getChunk(FSChunkTypeNode* node, int32_t id);
    virtual FSChunk* getChunk(FSChunkTypeNode* node, const String& name);
    FSChunk* getChunkIterator(FSChunkTypeNode* node, int32_t id, ChunkPosition& position);
    virtual int32_t getUniqueChunkid(uint32_t type);
    virtual int32_t getUniqueChunkid(uint32_t type, int32_t start);
    // Gives the chunk a new name (the name index then points at it).
    void renameChunk(uint32_t type, int32_t id, const String& name);

    // Ends all chunk work and saves the header now.
    virtual void writeHeader();
    // The same for a run of saves that reach the disk together: a side header is put in place
    // without waiting for the disk, so that it outlives the program but not a power cut, and the
    // space that any header saved since the last `writeHeader` gives to chunks stays unused until
    // the next one. A header in the file itself is saved as by `writeHeader`.
    void writeHeaderForNow();
    // True after `writeHeaderForNow` until a header is saved to the disk.
    bool awaitsDiskSave() const { return m_awaitsDiskSave; }
    virtual void rebuildFlatList();
    // Moves chunks into free blocks in front of them, for at most compressTimeBudget seconds:
    // true when nothing is left to move, false when the time ran out.
    virtual bool compress();

    // State, for the users and for checking.
    bool refusesWrites() const { return m_refusesWrites; }
    // Why the header was refused, in words; empty when it was not.
    const std::string& loadProblem() const { return m_loadProblem; }
    // Why the last save of a side header failed; empty after a successful one.
    const std::string& saveProblem() const { return m_saveProblem; }
    bool isHeaderDirty() const { return headerDirty; }
    FSChunk* openedChunk() const { return currentChunk; }
    const std::list<FSChunkTypeNode>& chunkTypeList() const { return chunkTypes; }
    const FlatList& flatChunks() const { return flatList; }
    std::vector<FSBlock> freeBlockList() const { return freeBlocks.list(); }
    // Space freed since the last header save; reusable once the next save has replaced the
    // header that still refers to it.
    const FSRegionSet& releasedSinceSave() const { return m_released; }
    long long fileLength() const { return m_fileLength; }
    // Checks the tables' rules; false, with the first broken rule in `problem`, when one fails.
    bool checkTables(std::string* problem) const;

    // Seconds one compaction may take; 0 turns compaction off.
    double compressTimeBudget { 4.0 };
    // 1, 2 or 3 as read from the file; 3 for a new container; -1 for an unknown file.
    int format { 3 };

protected:
    virtual void openFormatstream();
    virtual void saveHeader();
    // Writes the header data at the stream's position; false when not all of it was written.
    virtual bool saveHeaderData(Stream* out);
    virtual void loadHeader();
    virtual void purgeLoadedHeader();
    virtual void gotoHeader();
    virtual void deleteChunktype(FSChunkTypeNode* node);
    virtual void truncateChunk(FSChunk* chunk, long long size);
    virtual void moveChunkToEnd(FSChunk* chunk);
    virtual void createFreeBlock(long long offset, long long size);
    virtual void moveChunkToFreeBlock(FSChunk* chunk, FreeBlockPosition block, long long size);
    virtual void flushBufferChunk();
    virtual void initBufferChunk();
    virtual FSChunkTypeNode* createChunktype(uint32_t type);
    virtual FSChunk* createChunk(FSChunkTypeNode* node, int32_t id);
    virtual FlatList::iterator findFlatiterator(FSChunk* chunk);
    virtual FreeBlockPosition searchFreeblockMinsize(long long size);
    virtual FreeBlockPosition searchFreeblockMinsizeBefore(long long limit, long long size);
    virtual FreeBlockPosition searchFreeblockOffset(long long offset);
    virtual void unionFreeBlock(FSBlock block);
    virtual void moveBlock(long long from, long long to, long long size);
    virtual void updateChknameFMNames(FSChunkTypeNode* node, ChunkPosition position, const String& newName);
    virtual void removeChknameFMNames(FSChunkTypeNode* node, ChunkPosition position);

    FSChunk* currentChunk { nullptr };
    Stream* file;
    std::shared_ptr<FSBufferedChunk> bufferedChunk;
    bool headerDirty { false };
    std::list<FSChunkTypeNode> chunkTypes;
    // A chunk's node is made again each time the chunk moves, by whichever thread writes it.
    NodePool m_flatNodes;
    FlatList flatList { &m_flatNodes };
    FSFreeBlocks freeBlocks;
    String headerPath;
    std::vector<FMTStreamContext> contextStack;

private:
    // Placement
    void resizePlainChunk(FSChunk* chunk, long long size, bool bytesFollow = false);
    void growChunk(FSChunk* chunk, long long size);
    bool canGrowAtEnd(const FSChunk* chunk, long long size) const;
    void relocate(FSChunk* chunk, long long offset);
    // The last chunk that has a place in the file, or null.
    FSChunk* lastChunk() const;
    // Where the data ends: behind the last chunk, or behind the file header.
    long long dataEnd() const;
    // Where `size` bytes placed behind the last chunk start: the first place there that keeps
    // clear of the space the saved header may still need; `pageAligned` lets a chunk of a page
    // or more start on a page or a 16 KB boundary.
    long long appendOffset(long long size, bool pageAligned = false) const;
    void placeBehindData(FSChunk* chunk, long long size);
    void releaseGap(long long start, long long end);
    void releaseRegion(long long offset, long long size);
    void dropTrailingFreeBlocks();
    // The file's length follows the last chunk; `bytesFollow` when a write is about to extend
    // the file to that end anyway.
    void setFileLengthForLastChunk(bool bytesFollow = false);
    long long writeFile(long long position, const void* bytes, long long count);

    // Plain chunk access
    void seekFile(long long position);
    long long readPlain(void* bytes, long long count);
    long long writePlain(const void* bytes, long long count);
    void replaceContent(const void* bytes, long long count);
    void storeCompressed(FSChunk* chunk, const FSBufferedChunk& content);
    bool loadCompressed(FSChunk* chunk, FSBufferedChunk& content);

    // Header
    // True when a save would only write what the file already reads back as: nothing.
    bool hasNothingToSave() const;
    bool isUnfinishedNewContainer();
    void loadInFileHeader();
    void loadSideHeader();
    bool adoptHeader(Stream& in, long long end, long long fileLength);
    void buildTables(const FSHeaderImage& image);
    void saveInFileHeader();
    void saveSideHeader();
    void writeFileHeader(long long headerOffset);
    long long headerDataSize(const std::vector<FSBlock>& blocks) const;
    std::vector<FSBlock> freeBlocksAfterSave(bool keepTrailing = false) const;
    void headerSaved();
    void headerSavedForNow();
    void markSavedRegions();
    void deleteHeaderChunk();
    bool isUnused(FSBlock region) const;

    FSChunkTypeNode* findTypeNode(uint32_t type) const;
    void forgetContextsOf(const FSChunk* chunk);
    // Every change of a chunk's offset, size or compression ends here: its index entry and the
    // open chunk's place follow it.
    void placeChanged(FSChunk* chunk);
    // The open chunk's offset and size, from the place taken when it was opened when that is
    // the chunk's own.
    long long openOffset() const { return currentChunk == m_placeOf ? m_place.offset : currentChunk->offset; }
    long long openSize() const { return currentChunk == m_placeOf ? m_place.size : currentChunk->size; }

    long long m_position { 0 };
    // The underlying stream's length, kept here: asking a file for it costs system calls, and
    // nothing else changes the stream while the container lives.
    long long m_fileLength { 0 };
    bool m_refusesWrites { false };
    // Made empty by this object and never saved since: its file header alone reads back empty.
    bool m_madeEmpty { false };
    // The header being saved waits for no disk; one was saved so since the last on the disk.
    bool m_savingForNow { false };
    bool m_awaitsDiskSave { false };
    std::string m_loadProblem;
    std::string m_saveProblem;
    uint64_t m_nextSerial { 1 };
    // Regions that the header on disk gives to chunks (any header saved since the last one
    // synced to it as well), and space freed that overlaps them.
    FSRegionSet m_saved;
    FSRegionSet m_released;
    std::vector<uint8_t> m_moveBuffer;
    // The place of the chunk last opened by id, as its index entry gave it, so that reading it
    // does not touch the chunk itself; null when none is kept.
    FSChunk* m_placeOf { nullptr };
    FSBlock m_place;
};

} // namespace orvel
