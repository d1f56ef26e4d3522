/*
 * Runs one table of dates through CompactDate and checks that each reads back as it went in. The
 * first test takes the rows one at a time and also checks the choice between the packed and the
 * wide form. The second takes each ordered pair of rows, so that copying, moving and reassigning
 * cross from either form to either. The rows stand on both sides of the packed form's limits: a
 * signed byte for each field but the year, and 16 signed bits for the year.
 */
#include "core/CompactDate.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace orvel;

namespace {

struct Case {
    const char* name;
    Date date;
    bool packed;
};

const std::vector<Case>& cases()
{
    // The fields run day, month, year, seconds, minutes, hours, so 59, 30, 23 is 23:30:59.
    static const std::vector<Case> all {
        { "zero", Date {}, true },
        { "a camera's", Date { 28, 12, 2026, 59, 30, 23 }, true },
        { "fields not given", Date { -1, -1, 2008, -1, -1, -1 }, true },
        { "a leap second", Date { 31, 12, 2016, 60, 59, 23 }, true },
        { "the widest packed", Date { 127, -128, INT16_MAX, 127, -128, 127 }, true },
        { "the lowest packed year", Date { 1, 1, INT16_MIN, 0, 0, 0 }, true },
        { "a year past 16 bits", Date { 1, 1, INT16_MAX + 1, 0, 0, 0 }, false },
        { "a year below 16 bits", Date { 1, 1, INT16_MIN - 1, 0, 0, 0 }, false },
        { "seconds counted in one field", Date { 0, 0, 0, 1'234'567'890, 0, 0 }, false },
        { "a day past a byte", Date { 128, 1, 2000, 0, 0, 0 }, false },
        { "a minute below a byte", Date { 1, 1, 2000, 0, -129, 0 }, false },
        { "every field at its limit", Date { INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX }, false },
    };
    return all;
}

} // namespace

// Every date reads back as it was given, packed where its fields fit and whole where they do not.
TEST(CompactDate, EveryDateReadsBackAsGiven)
{
    for (const Case& test : cases()) {
        CompactDate compact(test.date);
        EXPECT_EQ(compact.date(), test.date) << test.name;
        EXPECT_EQ(compact.isWide(), !test.packed) << test.name;
    }
}

// Copies, moves and reassignments between packed and wide dates keep each holder's own date.
TEST(CompactDate, CopiesMovesAndReassignmentsKeepEachHoldersDate)
{
    for (const Case& from : cases()) {
        for (const Case& to : cases()) {
            CompactDate source(from.date);
            CompactDate target(to.date);
            target = source;
            EXPECT_EQ(target.date(), from.date) << from.name << " over " << to.name;
            EXPECT_EQ(source.date(), from.date) << from.name << " over " << to.name;

            CompactDate reassigned(to.date);
            reassigned = from.date;
            EXPECT_EQ(reassigned.date(), from.date) << from.name << " over " << to.name;

            CompactDate moved(to.date);
            moved = std::move(source);
            EXPECT_EQ(moved.date(), from.date) << from.name << " moved over " << to.name;
            CompactDate constructed(std::move(moved));
            EXPECT_EQ(constructed.date(), from.date) << from.name;
            // A holder that was moved from must read as the empty date, whichever form it had.
            EXPECT_EQ(moved.date(), Date {}) << from.name;

            // An assignment that dropped its old date before copying would lose it here, where
            // source and target are one object.
            CompactDate& self = reassigned;
            reassigned = self;
            EXPECT_EQ(reassigned.date(), from.date) << from.name;
        }
    }
}
