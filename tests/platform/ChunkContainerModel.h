/*
 * Produces random operations on a chunk container and carries out each one twice: on a plain map
 * of bytes, which says what the container should hold, and on the container itself if one is
 * given. RandomOperations::apply draws an operation, a key and the data from one generator,
 * changes the ChunkModel and repeats the change through FormattedStream. The caller compares the
 * two afterwards; apply itself checks just the restored stream context. Random draws must depend
 * on the model and the generator alone, never on the container, or a replay would drift away from
 * the first run.
 */
#pragma once

// An in-memory model of a chunk container and random operations applied to both, for the
// randomized and the crash tests. Operations are drawn from the model alone, so that a replay
// with the same seed and no container gives the same sequence of states.

#include "core/FormattedStreamSupport.h"

#include "core/Data.h"
#include "core/FormattedStream.h"

#include <random>

namespace orvel::testing {

// Both maps have the same keys: an operation that creates a chunk also gives it a compression
// flag, and a deletion erases both entries.
struct ChunkModel {
    ContainerContents contents;
    std::map<ChunkKey, bool> compressed;
};

enum class OperationSet {
    // Everything, including writes over existing bytes.
    All,
    // Only operations that never write over bytes that the saved header gives to a chunk: after
    // a crash the container must come back as it was saved.
    CrashSafe,
};

class RandomOperations {
public:
    RandomOperations(uint32_t seed, OperationSet set)
        : m_random(seed)
        , m_set(set)
    {
    }

    // One operation on the model and, when given, on the container. A read-back that disagrees
    // with the model is reported in `mismatch`.
    void apply(ChunkModel& model, FormattedStream* container, std::string* mismatch = nullptr)
    {
        // The order matters. The first seven are the crash-safe ones, picked with pick(7), and
        // those from Shrink on need a chunk that exists. A new operation has to be placed with
        // both limits in mind.
        enum { Append, Put, Import, Delete, Compact, Shrink, Duplicate, WriteOver, Switch, Nested };
        int kind = pick(m_set == OperationSet::All ? 10 : 7);
        if (kind >= Shrink && model.contents.empty())
            return;
        // Delete can draw a key that is not in the model, so deleting an absent chunk is tried
        // too. Compact draws a key and ignores it.
        ChunkKey key = kind >= Shrink ? existingKey(model) : randomKey();
        // emplace leaves an existing flag alone, so writing to a compressed chunk does not mark it
        // as uncompressed.
        if (kind <= Import || kind == WriteOver)
            model.compressed.emplace(key, false);
        // Drawn whether or not a container is given, so that a replay stays in step.
        bool closeAfterwards = pick(2) == 0;
        // About half of these operations leave their chunk open, so the next one also meets a
        // container with an open chunk.
        auto maybeClose = [&](FormattedStream& opened) {
            if (closeAfterwards)
                opened.closeChunk();
        };
        Bytes none;
        // The lookup creates an empty entry for a new key, which Delete and Compact must not do,
        // so they get a dummy. The reference stays valid when Duplicate or Nested adds keys, as
        // std::map does not move its elements.
        Bytes& content = kind == Delete || kind == Compact ? none : model.contents[key];
        switch (kind) {
        case Append: {
            Bytes more = randomBytes(1 + pick(6000));
            content.insert(content.end(), more.begin(), more.end());
            if (container) {
                container->openChunk(key.first, key.second);
                container->setPosition(0, StreamFromEnd);
                container->write(more.data(), (long long)more.size());
                maybeClose(*container);
            }
            break;
        }
        case Put: {
            bool compress = pick(2) == 0;
            // May be empty, as the length runs from 0 to 8999. Half of the compressed chunks get
            // repetitive bytes, the others get noise that hardly shrinks.
            content = randomBytes(pick(9000), compress && pick(2) == 0);
            if (compress)
                model.compressed[key] = true;
            if (container) {
                container->openChunk(key.first, key.second);
                // Emptied first, so that compression is switched on before the new bytes are
                // written and shorter content leaves no old tail.
                container->setSize(0);
                if (compress)
                    container->setChunkCompression(key.first, key.second, 1);
                container->write(content.data(), (long long)content.size());
                container->closeChunk();
            }
            break;
        }
        case Import: {
            Bytes bytes = randomBytes(pick(7000));
            Data source(bytes.data(), (long long)bytes.size(), false);
            // Half of the imports take the whole source. The others take a random count from 0 up
            // to and including its full size.
            long long count = pick(2) == 0 ? (long long)bytes.size() : pick(int(bytes.size()) + 1);
            content.assign(bytes.begin(), bytes.begin() + long(count));
            if (container)
                container->importChunk(&source, count, key.first, key.second);
            break;
        }
        case Delete:
            model.contents.erase(key);
            model.compressed.erase(key);
            if (container)
                container->deleteChunk(key.first, key.second);
            break;
        // Compacting must not change what a reader sees, so the model stays as it is.
        case Compact:
            if (container)
                container->compress();
            break;
        case Shrink: {
            // The new size is below the old one: 100 bytes shrink to between 0 and 99. An empty
            // chunk stays empty.
            size_t size = content.empty() ? 0 : size_t(pick(int(content.size())));
            content.resize(size);
            if (container) {
                container->openChunk(key.first, key.second);
                container->setSize((long long)size);
                maybeClose(*container);
            }
            break;
        }
        case Duplicate: {
            ChunkKey destination = randomKey();
            // Copying a chunk onto itself is skipped. Another existing destination is replaced,
            // contents and flag alike.
            if (destination == key)
                break;
            model.contents[destination] = model.contents[key];
            model.compressed[destination] = model.compressed[key];
            if (container)
                container->duplicateChunk(key.first, key.second, destination.first, destination.second);
            break;
        }
        case WriteOver: {
            size_t at = content.empty() ? 0 : size_t(pick(int(content.size())));
            Bytes bytes = randomBytes(1 + pick(3000));
            // The write starts inside the old content but may run past its end: 50 bytes at 90 in
            // a chunk of 100 make it 140 long. A shorter write keeps the bytes behind it.
            content.resize(std::max(content.size(), at + bytes.size()));
            std::copy(bytes.begin(), bytes.end(), content.begin() + long(at));
            if (container) {
                container->openChunk(key.first, key.second);
                container->setPosition((long long)at, StreamFromStart);
                container->write(bytes.data(), (long long)bytes.size());
                maybeClose(*container);
            }
            break;
        }
        case Switch: {
            // Flips the flag and keeps the bytes, so the container has to convert stored data
            // without changing its content.
            bool compress = !model.compressed[key];
            model.compressed[key] = compress;
            if (container)
                container->setChunkCompression(key.first, key.second, compress ? 1 : 0);
            break;
        }
        case Nested: {
            ChunkKey other = randomKey();
            if (other == key)
                break;
            Bytes bytes = randomBytes(pick(4000));
            model.contents[other] = bytes;
            model.compressed.emplace(other, false);
            long long at = content.empty() ? 0 : pick(int(content.size()));
            if (container) {
                container->openChunk(key.first, key.second);
                container->setPosition(at, StreamFromStart);
                // The context is stored before putChunk works on the other chunk and restored
                // afterwards. The first chunk must then be current again, at the same position and
                // with its full size.
                container->storeStreamContext();
                putChunk(*container, other.first, other.second, bytes);
                container->restoreStreamContext();
                bool restored = container->position() == at && container->size() == (long long)content.size();
                if (!restored && mismatch)
                    *mismatch = "a restored context lost its chunk or position";
            }
            break;
        }
        }
    }

private:
    // A count of 0 or less gives 0 without a draw. This does not upset a replay, because the
    // counts come from the model or from earlier draws.
    int pick(int count) { return count <= 0 ? 0 : int(m_random() % uint32_t(count)); }
    // The model must not be empty, which apply ensures. The map is sorted, so the same draw on the
    // same model finds the same key.
    ChunkKey existingKey(const ChunkModel& model)
    {
        auto entry = model.contents.begin();
        std::advance(entry, pick(int(model.contents.size())));
        return entry->first;
    }
    // Two types with ten numbers each give just 20 keys, so operations soon hit chunks that
    // already exist.
    ChunkKey randomKey() { return { pick(3) == 0 ? fourCC("META") : fourCC("PREV"), int32_t(pick(10)) }; }
    // Compressible data repeats one value and moves to the next with a chance of 1 in 16, giving
    // runs of about 16 bytes. Either way, each byte costs one draw.
    Bytes randomBytes(size_t count, bool compressible = false)
    {
        Bytes bytes(count);
        uint8_t value = uint8_t(m_random());
        for (uint8_t& byte : bytes)
            byte = compressible ? (m_random() % 16 == 0 ? ++value : value) : uint8_t(m_random());
        return bytes;
    }

    // The seed and the number of draws so far fix its state, so one draw more or less changes all
    // later operations.
    std::mt19937 m_random;
    OperationSet m_set;
};

} // namespace orvel::testing
