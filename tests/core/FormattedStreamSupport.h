/*
 * Gives tests two ways to make a container: through FormattedStream itself, with putChunk(), or as
 * raw file bytes, with containerBytes(), which can describe layouts the stream would not write.
 * readChunk() and contentsOf() bring the content back as plain vectors and maps that compare
 * directly, and tablesProblem() turns the container's own check into a printable string.
 */
#pragma once

// Helpers shared by the chunk container tests.

#include "core/Data.h"
#include "core/FormattedStream.h"

#include <algorithm>
#include <cstring>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvel::testing {

using Bytes = std::vector<uint8_t>;
using ChunkKey = std::pair<uint32_t, int32_t>;
using ContainerContents = std::map<ChunkKey, Bytes>;

inline Bytes patternBytes(size_t count, uint32_t seed)
{
    // The generator's sequence is fixed by the C++ standard, so a test can make the expected bytes
    // again from the same count and seed. With one seed, a shorter pattern is the beginning of a
    // longer one.
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

inline void putChunk(FormattedStream& container, uint32_t type, int32_t id, const Bytes& bytes)
{
    container.openChunk(type, id);
    // Emptying the chunk first keeps the tail of longer old content from surviving the write.
    container.setSize(0);
    container.write(bytes.data(), (long long)bytes.size());
    container.closeChunk();
}

inline Bytes readChunk(FormattedStream& container, uint32_t type, int32_t id)
{
    container.openChunk(type, id);
    Bytes bytes(size_t(container.size()));
    container.setPosition(0, StreamFromStart);
    // A short read yields two marker bytes, so that a comparison with the expected content fails
    // instead of matching a partly filled buffer.
    if (!bytes.empty() && container.read(bytes.data(), (long long)bytes.size()) != (long long)bytes.size())
        bytes.assign({ 0xDE, 0xAD });
    container.closeChunk();
    return bytes;
}

// Every chunk with its content, read through the container's own operations.
inline ContainerContents contentsOf(FormattedStream& container)
{
    // The keys are collected first, so no chunk is opened while the container's own lists are
    // being walked.
    std::vector<ChunkKey> keys;
    for (const FSChunkTypeNode& node : container.chunkTypeList()) {
        for (const FSChunk& chunk : node.chunkList)
            keys.push_back({ node.type, chunk.id });
    }
    ContainerContents contents;
    for (const ChunkKey& key : keys)
        contents[key] = readChunk(container, key.first, key.second);
    return contents;
}

// Header bytes written by hand, to give the loader exactly the input of a case.
struct HeaderChunk {
    uint32_t type;
    int32_t id;
    long long offset;
    long long size;
    std::string name;
    int compression;
};

// Declared ahead for containerBytes(). The default argument stands here and must not be repeated
// at the definition.
inline Bytes headerDataBytes(int format, const std::vector<HeaderChunk>& chunks, const std::vector<FSBlock>& blocks,
    long long typeCountOverride = -1);

// A container of `dataLength` bytes with its header written behind them.
inline Bytes containerBytes(int format, long long dataLength, const std::vector<HeaderChunk>& chunks,
    const std::vector<FSBlock>& blocks, long long typeCountOverride = -1)
{
    Bytes header = headerDataBytes(format, chunks, blocks, typeCountOverride);
    Bytes bytes(size_t(dataLength), 0);
    // The 16-byte file header is four zero bytes, "ORV" with the format digit, and then the
    // header's offset with the highest byte first. A dataLength of 216 puts 216 into byte 15 and
    // zeros into bytes 8 to 14. These bytes are stored by index, so dataLength must be at least
    // 16.
    const char word[8] = { 0, 0, 0, 0, 'O', 'R', 'V', char('0' + format) };
    std::memcpy(bytes.data(), word, 8);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = uint8_t(dataLength >> (56 - 8 * i));
    for (long long i = 16; i < dataLength; ++i)
        bytes[size_t(i)] = uint8_t(i * 7);
    bytes.insert(bytes.end(), header.begin(), header.end());
    return bytes;
}

inline Bytes headerDataBytes(int format, const std::vector<HeaderChunk>& chunks, const std::vector<FSBlock>& blocks,
    long long typeCountOverride)
{
    Data header;
    header.mode = StreamModeBinary;
    std::vector<uint32_t> types;
    for (const HeaderChunk& chunk : chunks) {
        if (std::find(types.begin(), types.end(), chunk.type) == types.end())
            types.push_back(chunk.type);
    }
    // An override changes the count alone. The types written after it stay the real ones, so the
    // header can claim more than it holds.
    header << (typeCountOverride >= 0 ? typeCountOverride : (long long)types.size());
    for (uint32_t type : types) {
        long long count = std::count_if(chunks.begin(), chunks.end(), [&](auto& c) { return c.type == type; });
        header << type << count;
        for (const HeaderChunk& chunk : chunks) {
            if (chunk.type != type)
                continue;
            header << chunk.id << chunk.offset << chunk.size;
            // Names exist from format 2 and the compression field from format 3; writing them for
            // an older format would shift all fields behind them.
            if (format >= 2)
                String(chunk.name.c_str()).serialize(header);
            if (format >= 3)
                header << chunk.compression;
        }
    }
    header << (long long)blocks.size();
    for (const FSBlock& block : blocks)
        header << block.offset << block.size;

    return Bytes(header.bytes(), header.bytes() + header.size());
}

inline std::string tablesProblem(const FormattedStream& container)
{
    // An empty result means the tables are consistent. Comparing it with "" makes a failing test
    // print the problem.
    std::string problem;
    return container.checkTables(&problem) ? std::string() : problem;
}

} // namespace orvel::testing
