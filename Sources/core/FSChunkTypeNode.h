#pragma once

#include "core/FSChunk.h"
#include "core/FSChunkIDIndex.h"
#include "core/String.h"

#include <cstdint>
#include <list>
#include <map>

namespace orvel {

// All chunks of one chunk type, with their indexes by id and by name. The list owns the
// chunks; list positions stay valid while other chunks come and go, so the indexes keep them.
class FSChunkTypeNode {
public:
    using ChunkList = std::list<FSChunk>;
    using ChunkPosition = ChunkList::iterator;
    using NameIndexes = std::map<String, ChunkPosition, StringLess>;
    using IDIndexes = FSChunkIDIndex;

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
