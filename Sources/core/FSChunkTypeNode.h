#pragma once

#include "core/FSChunk.h"
#include "core/String.h"

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>

namespace orvel {

// All chunks of one chunk type, with their indexes by id and by name. The list owns the
// chunks; list positions stay valid while other chunks come and go, so the indexes keep them.
class FSChunkTypeNode {
public:
    using ChunkList = std::list<FSChunk>;
    using ChunkPosition = ChunkList::iterator;
    using NameIndexes = std::map<String, ChunkPosition, StringLess>;
    // Hashed: every chunk read starts with a lookup by id, and a tree of many chunks costs a
    // cache miss at each of its lower levels.
    using IDIndexes = std::unordered_map<int32_t, ChunkPosition>;

    explicit FSChunkTypeNode(uint32_t chunkType)
        : type(chunkType)
    {
    }

    NameIndexes& getNameIndexes() { return nameIndexes; }
    IDIndexes& getIDIndexes() { return idIndexes; }
    ChunkList& getChunkList() { return chunkList; }
    const ChunkList& getChunkList() const { return chunkList; }

    // One chunk per name: the one named, created or loaded last.
    NameIndexes nameIndexes;
    IDIndexes idIndexes;
    uint32_t type;
    // In creation or load order.
    ChunkList chunkList;
};

} // namespace orvel
