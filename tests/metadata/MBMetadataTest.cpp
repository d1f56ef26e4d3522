/*
 * Checks how metadata records store text as interned keys and turn two text fields, orientation
 * and rating, into numbers. Most tests build a record with recordWith, which interns one text and
 * files its key under a field ID, then call the method under test and turn keys back into text
 * where the wording matters. The key table is shared by the whole process, so the keys a text gets
 * depend on what was interned before it. The orientation tests also need a media server fixture,
 * because a changed orientation is passed on to a live media.
 */
#include "media/MediaChangeListener.h"
#include "media/MediaTestSupport.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"

#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace {

MBMetadata recordWith(int fieldID, const char* text)
{
    MBMetadata record;
    record.fields[fieldID] = MBMetadata::stringToKey(text);
    return record;
}

// Runs first: nothing else in this program interns before it.
TEST(MBMetadataInterningTest, KeysCountFromOneAndAreStable)
{
    long long first = MBMetadata::stringToKey("Canon");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(MBMetadata::stringToKey("Canon"), first);
    EXPECT_EQ(MBMetadata::stringToKey("canon"), first + 1);
    EXPECT_EQ(MBMetadata::keyToString(first), "Canon");
    EXPECT_EQ(MBMetadata::keyToString(first + 1), "canon");
}

TEST(MBMetadataInterningTest, EmptyTextIsARealKeyAndUnknownKeysAreEmpty)
{
    // Empty text gets a key of its own, at least 1, so a stored empty value stays distinct from
    // key 0. Reading back cannot tell them apart: zero, negative and never-issued keys all give
    // empty text as well.
    long long empty = MBMetadata::stringToKey("");
    EXPECT_GE(empty, 1);
    EXPECT_EQ(MBMetadata::stringToKey(""), empty);
    EXPECT_EQ(MBMetadata::keyToString(empty), "");
    EXPECT_EQ(MBMetadata::keyToString(0), "");
    EXPECT_EQ(MBMetadata::keyToString(-5), "");
    EXPECT_EQ(MBMetadata::keyToString(1LL << 40), "");
}

TEST(MBMetadataInterningTest, ThreadsInterningTheSameTextsAgree)
{
    constexpr int textCount = 200;
    // Every row is sized before the threads start, and each thread writes only its own row, so the
    // results need no lock.
    std::vector<std::vector<long long>> keys(4, std::vector<long long>(textCount));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < keys.size(); ++t) {
        threads.emplace_back([&keys, t] {
            for (int i = 0; i < textCount; ++i) {
                // Odd threads count up and even ones count down, so they meet the texts in
                // different orders: at i = 0 thread 0 interns "shared 199" and thread 1 "shared
                // 0". Storing by text number rather than by i keeps the rows comparable.
                int text = int(t % 2 ? i : textCount - 1 - i);
                keys[t][text] = MBMetadata::stringToKey(String(("shared " + std::to_string(text)).c_str()));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 1; t < keys.size(); ++t)
        EXPECT_EQ(keys[t], keys[0]);
    // Equal rows alone would also pass if every text got the same key, so the keys must be
    // distinct too.
    std::set<long long> distinct(keys[0].begin(), keys[0].end());
    EXPECT_EQ(distinct.size(), size_t(textCount));
    EXPECT_EQ(MBMetadata::keyToString(keys[0][17]), "shared 17");
}

TEST(MBMetadataTest, DuplicateIsAnIndependentCopy)
{
    MBMetadata record = recordWith(StaticMetadata_IPTCCity, "Lyon");
    record.keywords = { 3, 9 };
    record.orientation = 2;
    MBMetadata* copy = record.duplicate();
    EXPECT_TRUE(copy->isFloating());
    EXPECT_EQ(copy->fields, record.fields);
    EXPECT_EQ(copy->keywords, record.keywords);
    EXPECT_EQ(copy->orientation, 2);
    // Changing the copy's map and set after the comparison shows that neither is shared: the
    // original still reads Lyon and still has two keywords.
    copy->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey("Paris");
    copy->keywords.insert(4);
    EXPECT_EQ(MBMetadata::keyToString(record.fields[StaticMetadata_IPTCCity]), "Lyon");
    EXPECT_EQ(record.keywords.size(), 2u);
    delete copy;
}

TEST(MBMetadataTest, OrientationDoesNotMakeARecordNonEmpty)
{
    MBMetadata record;
    record.orientation = 3;
    EXPECT_TRUE(record.isEmpty());
    record.keywords.insert(1);
    EXPECT_FALSE(record.isEmpty());
}

struct OrientationCase {
    const char* text;
    int code;
};

class OrientationTextTest : public testing::TestWithParam<OrientationCase> { };

TEST_P(OrientationTextTest, TextGivesItsCode)
{
    MediaServerFixture server({});
    MBMetadata record = recordWith(StaticMetadata_EXIFOrientation, GetParam().text);
    // 99 is no case's expected code, so a text that maps to 0 must really overwrite the old value.
    // The call still returns false, since the result reports a change to a media, not to the
    // record.
    record.orientation = 99;
    EXPECT_FALSE(record.findOrientationFromMetadata(12345));
    EXPECT_EQ(record.orientation, GetParam().code);
}

// The match is exact: a capital letter, a trailing space or a bare number gives 0, the same code
// as "top, left side".
INSTANTIATE_TEST_SUITE_P(ExifTexts, OrientationTextTest,
    testing::Values(OrientationCase { "top, left side", 0 }, OrientationCase { "top, right side", 4 },
        OrientationCase { "bottom, right side", 2 }, OrientationCase { "bottom, left side", 5 },
        OrientationCase { "left side, top", 6 }, OrientationCase { "right side, top", 1 },
        OrientationCase { "right side, bottom", 7 }, OrientationCase { "left side, bottom", 3 },
        OrientationCase { "Right side, top", 0 }, OrientationCase { "right side, top ", 0 },
        OrientationCase { "6", 0 }));

TEST(MBMetadataOrientationTest, RecordWithoutTheFieldKeepsItsOrientation)
{
    MBMetadata record = recordWith(StaticMetadata_IPTCCity, "Lyon");
    record.orientation = 5;
    EXPECT_FALSE(record.findOrientationFromMetadata(1));
    EXPECT_EQ(record.orientation, 5);
}

class CountingListener : public MediaChangeListener {
public:
    // The count is read straight after the call that causes the change, so the test relies on the
    // notification arriving before that call returns.
    void mediaChanged(Media*) override { ++changes; }
    int changes { 0 };
};

TEST(MBMetadataOrientationTest, ChangeReachesAnExistingMediaOnce)
{
    MediaServerFixture server({ new ExtensionService("still", ".jpg", MediaTypeImage) });
    Media* media = server->getMedia(String("/photos/a.jpg"), 0);
    ASSERT_NE(media, nullptr);
    CountingListener listener;
    media->registerChangeListener(&listener);
    int urlID = media->urlID;

    MBMetadata record = recordWith(StaticMetadata_EXIFOrientation, "right side, top");
    EXPECT_TRUE(record.findOrientationFromMetadata(urlID));
    EXPECT_EQ(media->orientation.load(), TransformRotate90);
    EXPECT_EQ(listener.changes, 1);
    // Only the reference from getMedia is left, so the lookup by URL ID must give back any it
    // takes.
    EXPECT_EQ(media->retainCount(), 1);

    // Unchanged: the media is not told again.
    EXPECT_FALSE(record.findOrientationFromMetadata(urlID));
    EXPECT_EQ(listener.changes, 1);

    // The listener is a local object, so it is unregistered before the test gives up its media
    // reference.
    media->unregisterChangeListener(&listener);
    media->release();
}

struct RateCase {
    const char* text;
    int rate;
};

class RateTextTest : public testing::TestWithParam<RateCase> { };

TEST_P(RateTextTest, TextGivesItsRate)
{
    EXPECT_EQ(recordWith(StaticMetadata_IPTCXapRating, GetParam().text).findRateFromMetadata(), GetParam().rate);
}

// The leading integer is read and clamped to -1 through 5, so "7" gives 5 and "-4" gives -1.
// Leading spaces and a plus sign are accepted, whatever follows the digits is dropped ("2.9" gives
// 2), and numbers too large for an integer end at the nearer limit. Text with no leading number
// gives 0.
INSTANTIATE_TEST_SUITE_P(RatingTexts, RateTextTest,
    testing::Values(RateCase { "3", 3 }, RateCase { "7", 5 }, RateCase { "-4", -1 }, RateCase { "2.9", 2 },
        RateCase { "stars", 0 }, RateCase { "", 0 }, RateCase { "  +4", 4 }, RateCase { "-1", -1 },
        RateCase { "0", 0 }, RateCase { "99999999999999999999", 5 }, RateCase { "-99999999999999999999", -1 },
        RateCase { "--2", 0 }, RateCase { "4 stars", 4 }));

TEST(MBMetadataRateTest, NoRatingFieldGivesZero)
{
    // The rating is read from StaticMetadata_IPTCXapRating alone; a value under
    // StaticMetadata_Rate is ignored.
    EXPECT_EQ(recordWith(StaticMetadata_Rate, "4").findRateFromMetadata(), 0);
}

TEST(MBMetadataRateTest, AnUndoneRatingBringsBackTheFieldAsItWasAndItsRemovalIsWrittenOnce)
{
    MBMetadata unrated = recordWith(StaticMetadata_DCTITLE, "T");
    MBMetadata* rated = unrated.rateToMetadata(4, -1);
    // Null stands for no earlier rating text, so the field is removed rather than set to empty or
    // 0. It stays listed in unwrittenFields because the removal itself still has to be written.
    MBMetadata* restored = rated->rateRestoredToMetadata(nullptr, -1);
    EXPECT_EQ(restored->fields, unrated.fields);
    EXPECT_EQ(restored->unwrittenFields, std::set<int> { StaticMetadata_IPTCXapRating });
    // The removal written (the field absent, key 0), the mark goes.
    MBMetadata* written = restored->withFieldsWritten({ { StaticMetadata_IPTCXapRating, 0 } });
    ASSERT_NE(written, nullptr);
    written->retain();
    EXPECT_TRUE(written->unwrittenFields.empty());

    // A file that held a text of its own gets that text back.
    String ownText("2.5");
    // The text comes back as it was, "2.5", not as the whole number 2 that findRateFromMetadata
    // would read from it.
    MBMetadata* back = rated->rateRestoredToMetadata(&ownText, -1);
    EXPECT_EQ(MBMetadata::keyToString(back->fields.at(StaticMetadata_IPTCXapRating)), String("2.5"));
    for (MBMetadata* record : { rated, restored, written, back })
        record->release();
}

} // namespace
