/*
 * Checks the reference counts when one list of retained items replaces another. begin takes over
 * the old list and its keys, adopt and adoptAll claim the entries of the new one, and finish gives
 * back what was not claimed. One handover object serves the whole table, so finish must leave it
 * ready for the next begin.
 */
#include "browser/RetainedItemsHandover.h"
#include "catalog/MediaBrowserFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

// Whatever keys the lists give, right, stale, shared or missing, each item ends with one
// reference for each time the new list holds it, and the old list's are all given back.
TEST(RetainedItemsHandoverTest, EachItemKeepsAReferenceForEachPlaceInTheNewList)
{
    // The test holds a reference of its own to each item, so an item that drops out of a list
    // stays alive and can be counted.
    std::vector<MediaBrowserFile*> items;
    for (int index = 0; index < 5; ++index) {
        auto* item = new MediaBrowserFile;
        item->retain();
        items.push_back(item);
    }
    MediaBrowserFile *a = items[0], *b = items[1], *c = items[2], *d = items[3], *e = items[4];
    struct Entry {
        MediaBrowserFile* item;
        int key;
    };
    struct Case {
        const char* what;
        std::vector<Entry> old;
        bool oldKeyed;
        std::vector<Entry> now;
    };
    // In the second case a, b and c are old and b and d are new: a and c end at their starting
    // count, b and d one above it. In the sixth, c is held once and listed twice, so one reference
    // is carried over, one is added, and it ends two above.
    const Case cases[] = {
        { "the same items under their keys", { { a, 1 }, { b, 2 } }, true, { { a, 1 }, { b, 2 } } },
        { "some kept, some new, some gone", { { a, 1 }, { b, 2 }, { c, 3 } }, true, { { b, 2 }, { d, 4 } } },
        { "an item under another key now", { { a, 1 }, { b, 2 } }, true, { { a, 2 }, { b, 1 } } },
        { "another item under a kept key", { { a, 1 } }, true, { { e, 1 } } },
        { "two old items under one key", { { a, 1 }, { b, 1 } }, true, { { a, 1 }, { b, 1 } } },
        { "an item twice in the new list", { { c, 3 } }, true, { { c, 3 }, { c, 3 } } },
        { "negative and far keys", { { a, -4 }, { b, 1 << 30 } }, true, { { a, -4 }, { b, 1 << 30 } } },
        { "an old list without keys", { { a, 1 }, { d, 4 } }, false, { { a, 1 }, { d, 4 } } },
        { "nothing new", { { a, 1 }, { b, 2 } }, true, { } },
    };
    RetainedItemsHandover handover;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<int> before;
        // Counted before the old list takes its references, so these must be gone again at the
        // end.
        for (MediaBrowserFile* item : items)
            before.push_back(item->retainCount());
        std::vector<MediaBrowserFile*> old;
        std::vector<int> keys;
        for (const Entry& entry : test.old) {
            entry.item->retain();
            old.push_back(entry.item);
            keys.push_back(entry.key);
        }
        // An empty key list stands for an old list whose keys are not known; the items must still
        // be matched.
        handover.begin(old, test.oldKeyed ? keys : std::vector<int> { });
        // begin empties the caller's vector; the items can then be read through the handover.
        EXPECT_TRUE(old.empty());
        EXPECT_EQ(handover.items().size(), test.old.size());
        std::vector<MediaBrowserFile*> now;
        std::vector<int> nowKeys;
        for (const Entry& entry : test.now) {
            now.push_back(entry.item);
            nowKeys.push_back(entry.key);
        }
        // The first one alone, the rest as a list.
        if (!now.empty())
            handover.adopt(now.front(), nowKeys.front());
        // Starts at index 1 because the first entry was adopted above. In the last case the new
        // list is empty and 1 lies past its end, which must do nothing.
        handover.adoptAll(now, nowKeys, 1);
        handover.finish();
        for (size_t index = 0; index < items.size(); ++index) {
            int held = int(std::count(now.begin(), now.end(), items[index]));
            EXPECT_EQ(items[index]->retainCount(), before[index] + held) << "item " << index;
        }
        // The new list's references now belong to the test, which returns them so that they do not
        // pile up from case to case.
        for (MediaBrowserFile* item : now)
            item->release();
    }
    for (MediaBrowserFile* item : items)
        item->release();
}

} // namespace
