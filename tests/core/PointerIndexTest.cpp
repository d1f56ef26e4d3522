/*
 * Fills a PointerIndex with the addresses of vector elements and looks them up again, once growing
 * from empty and once after reserve(). The vectors are never resized, since that could move the
 * elements and change the keys.
 */
#include "core/PointerIndex.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

TEST(PointerIndexTest, NumbersSurviveGrowthAndTheFirstNumberOfAKeyIsKept)
{
    PointerIndex index;
    std::vector<long long> objects(50000);
    EXPECT_EQ(index.find(&objects[0]), -1) << "empty";

    // Neighbouring addresses, as objects allocated one after the other have, over many growths.
    for (size_t object = 0; object < objects.size(); ++object)
        ASSERT_TRUE(index.emplace(&objects[object], int(object)));
    EXPECT_EQ(index.size(), 50000);
    // A key already present is refused and its number stays 7, which the lookup table below
    // confirms.
    EXPECT_FALSE(index.emplace(&objects[7], 99));
    EXPECT_EQ(index.size(), 50000);

    long long outside = 0;
    struct Case {
        const void* key;
        int number;
    };
    // The last two keys were never added. The one past the end is only compared as an address,
    // never dereferenced.
    const Case cases[] = {
        { &objects[0], 0 },
        { &objects[7], 7 },
        { &objects[31999], 31999 },
        { &objects[49999], 49999 },
        { &outside, -1 },
        { objects.data() + objects.size(), -1 },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(index.find(entry.key), entry.number) << entry.key;
    for (size_t object = 0; object < objects.size(); object += 97)
        EXPECT_EQ(index.find(&objects[object]), int(object));
}

TEST(PointerIndexTest, ReservedRoomHoldsItsKeys)
{
    PointerIndex index;
    index.reserve(1000);
    std::vector<int> objects(1000);
    // Doubled numbers differ from the insertion position, except for the first.
    for (size_t object = 0; object < objects.size(); ++object)
        index.emplace(&objects[object], int(object) * 2);
    for (size_t object = 0; object < objects.size(); ++object)
        ASSERT_EQ(index.find(&objects[object]), int(object) * 2);
}
