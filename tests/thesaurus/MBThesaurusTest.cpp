/*
 * Checks how the thesaurus numbers texts, finds entries by path, announces changes and shares its
 * default instance. Text keys belong to the whole process and not to one thesaurus, so the key
 * tests depend on their order: the first expects numbering to begin at 1, and the second throws
 * the numbering away and starts it again. The path tests share a small imported tree, while the
 * change tests build a thesaurus of their own.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "core/List.h"
#include "core/Listener.h"
#include "core/Message.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Runs first in this process: no key has been handed out yet.
TEST(MBThesaurusKeys, StartAtOneMatchTextsExactlyAndComeBackAsTheirTexts)
{
    // A text asked for again returns its old key, while a difference in case or accent takes the
    // next number.
    EXPECT_EQ(MBThesaurus::stringToKey("Paris"), 1);
    EXPECT_EQ(MBThesaurus::stringToKey("Paris"), 1);
    EXPECT_EQ(MBThesaurus::stringToKey("paris"), 2);
    EXPECT_EQ(MBThesaurus::stringToKey("Pâris"), 3);
    EXPECT_EQ(MBThesaurus::stringToKey(""), 4);
    EXPECT_EQ(MBThesaurus::keyToString(3).asCString(), std::string("Pâris"));
    EXPECT_TRUE(MBThesaurus::keyToString(4).isEmpty());
    EXPECT_TRUE(MBThesaurus::keyToString(0).isEmpty());
    EXPECT_TRUE(MBThesaurus::keyToString(-1).isEmpty());
    static int runs = 0;
    // The counter makes the text new on each run of this test in one process, so its key is the
    // highest so far and the number after it is still unused.
    int newest = MBThesaurus::stringToKey(("a text nobody asked for before, run " + std::to_string(++runs)).c_str());
    EXPECT_TRUE(MBThesaurus::keyToString(newest + 1).isEmpty());
}

TEST(MBThesaurusKeys, ForgottenKeysStartAgainAtOne)
{
    int rome = MBThesaurus::stringToKey("Rome");
    MBThesaurus::stringToKey("Oslo");
    MBThesaurus::forgetKeysForTesting();
    EXPECT_TRUE(MBThesaurus::keyToString(rome).isEmpty());
    // Oslo was asked for second before the reset and first after it, so its number follows the
    // order of asking alone.
    EXPECT_EQ(MBThesaurus::stringToKey("Oslo"), 1);
    EXPECT_EQ(MBThesaurus::stringToKey("Rome"), 2);
    EXPECT_EQ(MBThesaurus::keyToString(2).asCString(), std::string("Rome"));
}

TEST(MBThesaurusKeys, ThreadsAskingTogetherGetOneKeyPerText)
{
    constexpr int threadCount = 8;
    constexpr int textCount = 200;
    std::vector<std::vector<int>> keys(threadCount, std::vector<int>(textCount));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < textCount; ++i) {
                // Each thread starts 37 texts further on, thread 3 at text 111, and wraps round at
                // 200. All threads cover all texts, but ask for different ones at the same moment.
                int text = (i + t * 37) % textCount;
                // Each thread writes only to its own inner vector, so the results need no lock.
                keys[size_t(t)][size_t(text)] = MBThesaurus::stringToKey(("shared " + std::to_string(text)).c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<int> distinct;
    for (int i = 0; i < textCount; ++i) {
        for (int t = 1; t < threadCount; ++t)
            EXPECT_EQ(keys[size_t(t)][size_t(i)], keys[0][size_t(i)]);
        distinct.insert(keys[0][size_t(i)]);
        EXPECT_EQ(MBThesaurus::keyToString(keys[0][size_t(i)]).asCString(), "shared " + std::to_string(i));
    }
    // As many different keys as texts: no two texts were given the same number.
    EXPECT_EQ(distinct.size(), size_t(textCount));
}

class MBThesaurusPathTest : public testing::Test {
protected:
    MBThesaurusPathTest()
    {
        // The piece before the leading comma is skipped, so the last line makes a top-level entry.
        TextData text("World,Europe,France\nWorld,Europe,Italy\nWorld,Asia\n,Untitled top\n");
        thesaurus.commaDeserializeFromStream(text, false, false);
        MBThesaurusEntry* europe = childNamed(childNamed(thesaurus.root(), "World"), "Europe");
        new MBThesaurusEntry("", europe);
    }

    // Wraps each found word in angle brackets, in list order, so that an entry found twice shows
    // twice. The list is released here; its entries are read without taking references.
    std::string named(const char* path)
    {
        List* entries = thesaurus.pathToEntryList(path);
        std::string words;
        for (int i = 0; i < entries->length(); ++i)
            words += std::string(i ? " " : "") + "<" + entries->objectAtPosNoRetain(i)->asString().asCString() + ">";
        entries->release();
        return words;
    }

    MBThesaurus thesaurus;
};

TEST_F(MBThesaurusPathTest, PathsNameEntriesLevelByLevelWithCaseAndAccentsFolded)
{
    struct Case {
        const char* path;
        const char* entries;
    };
    // Semicolons name several words on one level: there a missing word is left out and a repeated
    // one gives its entry again. A missing word further up, such as Atlantis, ends the walk with
    // an empty list.
    const Case cases[] = {
        { "World/Europe/France;Italy", "<France> <Italy>" },
        { "World/Europe", "<Europe>" },
        { "world/EUROPE/france", "<France>" },
        { "wörld/europe", "<Europe>" },
        { "WÖRLD/Europe", "" },
        { "World/Atlantis/France", "" },
        { "World/Europe/Spain;France;France", "<France> <France>" },
        { "World/Europe/", "<>" },
        { "", "" },
        { "World/Europe/France/", "" },
        { "Untitled top", "<Untitled top>" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(named(test.path), test.entries) << test.path;
}

TEST_F(MBThesaurusPathTest, AWalkThatFindsNothingLeavesTheTreeLockFree)
{
    EXPECT_EQ(named("World/Atlantis/France"), "");
    std::atomic<bool> written { false };
    // The lock is asked for on another thread because one left held by the walk would belong to
    // this thread, which might be let in again.
    std::thread writer([&] {
        if (thesaurus.treeLock.writeLock(true)) {
            written = true;
            thesaurus.treeLock.writeUnlock();
        }
    });
    writer.join();
    EXPECT_TRUE(written);
}

class CountingListener : public Listener {
public:
    void handle(Message* message) override { ids.push_back(message->id()); }
    std::vector<int> ids;
};

TEST(MBThesaurusChanges, EverySetDirtyReachesTheListenersBeforeItReturns)
{
    MBThesaurus thesaurus;
    CountingListener listener;
    thesaurus.registerListener(&listener);
    EXPECT_FALSE(thesaurus.isDirty());
    thesaurus.setDirty();
    // Nothing runs between the call and the check, so a message queued for later would be missing
    // here.
    EXPECT_EQ(listener.ids, std::vector<int>({ -13 }));
    thesaurus.setDirty();
    EXPECT_EQ(listener.ids, std::vector<int>({ -13, -13 }));
    EXPECT_TRUE(thesaurus.isDirty());
    // The listener is declared after the thesaurus and so destroyed first; it leaves the
    // broadcaster while both still exist.
    listener.removeFromAllBroadcasters();
}

TEST(MBThesaurusChanges, TheDefaultThesaurusIsOneInstance)
{
    MBThesaurus* first = MBThesaurus::defaultThesaurus();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MBThesaurus::defaultThesaurus(), first);
    EXPECT_EQ(first->root()->word().length(), 0);
    EXPECT_EQ(first->root()->parent(), nullptr);
}

} // namespace
