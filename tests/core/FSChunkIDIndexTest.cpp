/*
 * Checks FSChunkIDIndex, which finds a chunk's position in a list by its id and keeps in each
 * entry a copy of the chunk's offset, size and compression state. One test follows that copy
 * through a change and a refresh(), and one covers the empty index. The last drives the index and
 * a std::map with the same random steps and compares them through expectSameAs().
 */
#include "core/FSChunkIDIndex.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <map>
#include <vector>
#include <algorithm>
#include <climits>
#include <random>

using namespace orvel;

namespace {

// Every id of `model` found at its position, and no other id of `ids` found.
void expectSameAs(const FSChunkIDIndex& index, const std::map<int32_t, FSChunkIDIndex::Position>& model,
    const std::vector<int32_t>& ids)
{
    // Equal sizes rule out entries under ids that the loop below does not ask for.
    EXPECT_EQ(index.size(), int(model.size()));
    for (int32_t id : ids) {
        auto expected = model.find(id);
        const FSChunkIDIndex::Position* found = index.find(id);
        if (expected == model.end()) {
            EXPECT_EQ(found, nullptr) << id;
        } else {
            // A failed ASSERT leaves this helper before the null pointer is read, but the calling
            // test goes on.
            ASSERT_NE(found, nullptr) << id;
            EXPECT_TRUE(*found == expected->second) << id;
            EXPECT_TRUE(index.entry(id)->holdsPlaceOf(*expected->second)) << id;
        }
    }
}

void place(FSChunk& chunk, long long offset, long long size, int compression)
{
    // The chunk is changed behind the index's back, so an entry made earlier keeps the old place
    // until it is refreshed.
    chunk.offset = offset;
    chunk.size = size;
    chunk.compression = compression;
}

} // namespace

TEST(FSChunkIDIndexTest, AnEntryTakesItsChunksPlaceWhenRefreshed)
{
    std::list<FSChunk> chunks(2);
    FSChunkIDIndex index;
    index.set(5, chunks.begin());
    index.set(6, std::next(chunks.begin()));
    place(chunks.front(), 4096, 300, 1);
    EXPECT_FALSE(index.entry(5)->holdsPlaceOf(chunks.front()));
    index.refresh(5);
    const FSChunkIDIndex::Entry* entry = index.entry(5);
    EXPECT_EQ(entry->offset, 4096);
    EXPECT_EQ(entry->size, 300);
    EXPECT_TRUE(entry->compressed);
    EXPECT_TRUE(index.entry(6)->holdsPlaceOf(chunks.back()));
    // Refreshing an id that is not held adds no entry.
    index.refresh(7);
    EXPECT_EQ(index.size(), 2);
}

TEST(FSChunkIDIndexTest, AnEmptyIndexFindsNothingAndErasesNothing)
{
    FSChunkIDIndex index;
    EXPECT_EQ(index.find(0), nullptr);
    EXPECT_FALSE(index.contains(-1));
    index.erase(7);
    EXPECT_EQ(index.size(), 0);
}

// Chunks come and go in any order: ids from a narrow range (long probe runs that wrap around the
// table, erasures inside them) and from the whole range, negative ones included.
TEST(FSChunkIDIndexTest, AgreesWithAnOrderedMapThroughInsertionsReplacementsAndErasures)
{
    std::list<FSChunk> chunks(64);
    std::vector<FSChunkIDIndex::Position> positions;
    for (auto position = chunks.begin(); position != chunks.end(); ++position) {
        // Places that tell the chunks apart, so that an entry carrying another's shows.
        long long i = (long long)positions.size();
        place(*position, 16 + 100 * i, i, int(i % 2));
        positions.push_back(position);
    }

    // The steps between ids are 1, 1 and 500, which gives 81, 601 and 401 ids besides the two
    // extremes. With 20000 steps each id comes up many times, so sets replace entries and erasures
    // meet both held and absent ids.
    for (int32_t range : { 40, 300, 100000 }) {
        std::mt19937 random { uint32_t(range) };
        FSChunkIDIndex index;
        std::map<int32_t, FSChunkIDIndex::Position> model;
        std::vector<int32_t> ids;
        for (int32_t id = -range; id <= range; id += std::max(1, range / 200))
            ids.push_back(id);
        ids.push_back(INT32_MIN);
        ids.push_back(INT32_MAX);
        for (int step = 0; step < 20000; ++step) {
            int32_t id = ids[random() % ids.size()];
            if (random() % 3 == 0) {
                index.erase(id);
                model.erase(id);
            } else {
                auto position = positions[random() % positions.size()];
                index.set(id, position);
                model[id] = position;
            }
            // Comparing every id is slow next to one step, so it is done every 997 steps and once
            // more after the loop.
            if (step % 997 == 0)
                expectSameAs(index, model, ids);
        }
        expectSameAs(index, model, ids);
        // Emptying the index id by id shows that earlier erasures left no entry out of reach; the
        // model is empty afterwards, so the size must be 0.
        for (int32_t id : ids) {
            index.erase(id);
            model.erase(id);
        }
        expectSameAs(index, model, ids);
    }
}
