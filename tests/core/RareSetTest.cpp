/*
 * Takes a RareSet through inserts, erasures, copies and assignments, holding its state against
 * plain vectors and std::set. Entries are read from begin() to end(), so their order counts as
 * well as their values. The empty state, reached by a last erase, by clear() or by assigning an
 * emptied set, must read like that of a new one.
 */
#include "core/RareSet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

std::vector<int> entriesOf(const RareSet<int>& set) { return { set.begin(), set.end() }; }

} // namespace

TEST(RareSetTest, ReadsAsTheSetOfItsEntriesThroughInsertsAndErasures)
{
    struct Step {
        bool insert;
        int value;
        std::vector<int> after;
    };
    const Step steps[] = {
        { true, 5, { 5 } },
        { true, 2, { 2, 5 } },
        { true, 5, { 2, 5 } },
        { false, 7, { 2, 5 } },
        { false, 2, { 5 } },
        // The last one gone: empty again, and a later insert starts anew.
        { false, 5, {} },
        { false, 5, {} },
        { true, 9, { 9 } },
    };
    RareSet<int> set;
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    for (const Step& step : steps) {
        if (step.insert)
            set.insert(step.value);
        else
            set.erase(step.value);
        EXPECT_EQ(entriesOf(set), step.after) << step.value;
        EXPECT_EQ(set.size(), step.after.size());
        EXPECT_EQ(set.empty(), step.after.empty());
        // The flag serves as the expected answer because an insert leaves the value in and an
        // erase leaves it out, even when 5 is inserted twice or an absent 7 is erased.
        EXPECT_EQ(set.contains(step.value), step.insert) << step.value;
        EXPECT_EQ(static_cast<const std::set<int>&>(set), std::set<int>(step.after.begin(), step.after.end()));
    }
}

TEST(RareSetTest, CopiesAreIndependentAndEqualWhenTheirEntriesAre)
{
    RareSet<int> original;
    original.insert(1);
    original.insert(3);
    RareSet<int> copy = original;
    copy.insert(4);
    // Both sides change after the copy, so entries shared in either direction would show in the
    // next two checks.
    original.erase(1);
    EXPECT_EQ(entriesOf(original), std::vector<int>({ 3 }));
    EXPECT_EQ(entriesOf(copy), std::vector<int>({ 1, 3, 4 }));

    RareSet<int> emptied;
    emptied.insert(8);
    emptied.erase(8);
    EXPECT_TRUE(emptied == RareSet<int>()) << "one made empty equals one never made";
    copy = emptied;
    EXPECT_TRUE(copy.empty());
    copy = std::set<int> { 2, 6 };
    EXPECT_EQ(entriesOf(copy), std::vector<int>({ 2, 6 }));
    EXPECT_FALSE(copy == original);
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.count(2), 0u);
}
