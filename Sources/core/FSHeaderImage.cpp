/*
 * Turns a container's header into tables in two passes. read() parses types, their chunks and the
 * free blocks, with each count checked before memory is set aside for it; validate() then compares
 * the result with the file's length and tidies it. It relies on the tables that read() filled, so
 * it runs second. The first problem found ends either pass with false.
 */
#include "core/FSHeaderImage.h"

#include "core/Stream.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr long long firstChunkByte = 16;
constexpr long long typeRecordSize = 4 + 8;
constexpr long long freeBlockRecordSize = 8 + 8;

bool fail(std::string* problem, const char* what)
{
    if (problem)
        *problem = what;
    return false;
}

} // namespace

long long FSHeaderImage::chunkRecordSize(int format)
{
    // 20 bytes in format 1, 24 in format 2 and 28 in format 3. As the name's bytes are left out,
    // this is the least a record can take, which is what the count check in read() needs.
    long long size = 4 + 8 + 8;
    if (format >= 2)
        size += 4; // the name's byte count
    if (format >= 3)
        size += 4; // compression
    return size;
}

bool FSHeaderImage::read(Stream& in, long long end, int format, std::string* problem)
{
    types.clear();
    freeBlocks.clear();
    in.clearFailure();
    auto bytesLeft = [&] { return end - in.position(); };
    auto damaged = [&] { return in.hasFailed() || bytesLeft() < 0; };

    // A read that leaves the variable untouched is still rejected, because -1 fails the check
    // below.
    long long typeCount = -1;
    in >> typeCount;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 120 bytes
    // left, at most 10 type records of 12 bytes fit. This must come before the resize, or a
    // damaged count could ask for huge memory.
    if (damaged() || typeCount < 0 || typeCount > bytesLeft() / typeRecordSize)
        return fail(problem, "the count of chunk types does not fit the header");
    types.resize(size_t(typeCount));
    for (Type& type : types) {
        long long chunkCount = -1;
        in >> type.type >> chunkCount;
        if (damaged() || chunkCount < 0 || chunkCount > bytesLeft() / chunkRecordSize(format))
            return fail(problem, "the count of chunks does not fit the header");
        type.chunks.resize(size_t(chunkCount));
        for (Chunk& chunk : type.chunks) {
            in >> chunk.id >> chunk.offset >> chunk.size;
            if (format >= 2)
                chunk.name.deserialize(in);
            if (format >= 3)
                in >> chunk.compression;
            // Names vary in length, so the count check alone cannot show that each record fits.
            if (damaged())
                return fail(problem, "a chunk record is cut short");
        }
    }

    long long blockCount = -1;
    in >> blockCount;
    if (damaged() || blockCount < 0 || blockCount > bytesLeft() / freeBlockRecordSize)
        return fail(problem, "the count of free blocks does not fit the header");
    freeBlocks.resize(size_t(blockCount));
    for (FSBlock& block : freeBlocks)
        in >> block.offset >> block.size;
    if (damaged())
        return fail(problem, "the free blocks are cut short");
    return true;
}

bool FSHeaderImage::validate(long long fileLength, std::string* problem)
{
    std::vector<FSBlock> placed;
    for (Type& type : types) {
        for (Chunk& chunk : type.chunks) {
            if (chunk.size < 0 || chunk.offset < 0)
                return fail(problem, "a chunk has a negative offset or size");
            if (chunk.size == 0) {
                chunk.offset = 0;
                continue;
            }
            // Subtracting after the offset is known to lie within the file avoids overflow in
            // offset + size. With a length of 100, a chunk at 90 of size 20 fails because 20 > 10.
            if (chunk.offset < firstChunkByte || chunk.offset > fileLength || chunk.size > fileLength - chunk.offset)
                return fail(problem, "a chunk lies outside the container file");
            placed.push_back({ chunk.offset, chunk.size });
        }
    }
    std::sort(placed.begin(), placed.end());
    // Comparing neighbours is enough, since the list is sorted and each size in it is positive.
    for (size_t i = 1; i < placed.size(); ++i) {
        if (placed[i - 1].end() > placed[i].offset)
            return fail(problem, "two chunks overlap");
    }

    std::vector<FSBlock> blocks;
    for (const FSBlock& block : freeBlocks) {
        if (block.size < 0 || block.offset < firstChunkByte || block.offset > fileLength
            || block.size > fileLength - block.offset)
            return fail(problem, "a free block lies outside the container file");
        if (!blocks.empty() && blocks.back().end() > block.offset)
            return fail(problem, "the free blocks are not sorted and disjoint");
        if (block.size == 0)
            continue;
        if (!blocks.empty() && blocks.back().end() == block.offset)
            blocks.back().size += block.size;
        else
            blocks.push_back(block);
    }

    // Both lists are sorted: walk them together.
    size_t chunk = 0;
    for (const FSBlock& block : blocks) {
        // The index never moves back: a chunk that ends before this block also ends before the
        // later ones.
        while (chunk < placed.size() && placed[chunk].end() <= block.offset)
            ++chunk;
        if (chunk < placed.size() && placed[chunk].offset < block.end())
            return fail(problem, "a free block overlaps a chunk");
    }

    // With no placed chunk this is 0, so every free block is dropped.
    long long lastChunkOffset = placed.empty() ? 0 : placed.back().offset;
    std::erase_if(blocks, [&](const FSBlock& block) { return block.offset >= lastChunkOffset; });
    // On failure freeBlocks stays as read, though some empty chunks may already have lost their
    // offset.
    freeBlocks = std::move(blocks);
    return true;
}

} // namespace orvel
