/*
 * Checks Dictionary as a reference-counted map from string keys to objects. The tests follow the
 * retain counts through setting, replacing, removing and cloning, and check the key order, the
 * conversions of the typed getters and the text form. The last test serializes one dictionary in a
 * second thread while the first thread changes it. Most values are handed over straight from new,
 * so the dictionary holds their one reference; where a test needs a value to outlive its entry, it
 * retains the value first.
 */
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

using namespace orvel;

TEST(Dictionary, SetObjectRetainsReplacesAndRemoves)
{
    Dictionary dictionary;
    auto* first = new Integer(1);
    auto* second = new Integer(2);
    // The test's own reference keeps both objects alive after the dictionary lets go of them, so
    // their counts can still be read. In a count of 2, one is the test's and one the dictionary's.
    first->retain();
    second->retain();

    dictionary.setObject("k", first);
    // Setting the object a key already holds must neither add a reference nor free the object: the
    // count stays 2.
    dictionary.setObject("k", first);
    EXPECT_EQ(first->retainCount(), 2);

    dictionary.setObject("k", second);
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(second->retainCount(), 2);

    // object() hands out a reference of its own, which raises the count from 2 to 3, and the
    // caller has to release it.
    Object* handedOut = dictionary.object("k");
    EXPECT_EQ(handedOut, second);
    EXPECT_EQ(second->retainCount(), 3);
    handedOut->release();
    EXPECT_EQ(dictionary.object("missing"), nullptr);

    // A null value removes the key and gives up the dictionary's reference, which leaves the
    // test's.
    dictionary.setObject("k", nullptr);
    EXPECT_FALSE(dictionary.keyExists("k"));
    EXPECT_EQ(second->retainCount(), 1);
    dictionary.remove("absent");
    first->release();
    second->release();
}

TEST(Dictionary, KeysAreInCodeUnitOrder)
{
    Dictionary dictionary;
    for (const char* key : { "a", "ab", "B", "é", "A" })
        dictionary.setObject(key, new Integer(0));
    // keyList() appends to the vector: "front" stays in place and the five keys follow it, six in
    // all.
    std::vector<String> keys { "front" };
    dictionary.keyList(keys);
    ASSERT_EQ(keys.size(), 6u);
    // Capitals come before small letters, a prefix before the longer key, and "é" last, because
    // its first code unit is above the ASCII ones.
    const char* expected[] = { "front", "A", "B", "a", "ab", "é" };
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], expected[i]) << i;
    EXPECT_EQ(dictionary.length(), 5);
}

TEST(Dictionary, TypedGettersConvert)
{
    Dictionary dictionary;
    dictionary.setObject("double", new Double(2.9));
    dictionary.setObject("negative", new Double(-2.9));
    dictionary.setObject("huge", new Double(1e300));
    dictionary.setObject("notANumber", new Double(std::numeric_limits<double>::quiet_NaN()));
    dictionary.setObject("wide", new Integer((1LL << 32) + 5));
    dictionary.setObject("digits", new String("12abc"));
    dictionary.setObject("letters", new String("abc"));
    dictionary.setObject("decimal", new String(" 0.25"));
    dictionary.setObject("big", new String("99999999999"));
    dictionary.setObject("list", new List);

    struct Case {
        const char* key;
        int asInt;
        long long asLong;
        double asDouble;
    };
    // Doubles lose their fraction towards zero, so -2.9 gives -2, and clamp at the type's limits,
    // while an Integer too wide for int keeps its low 32 bits: 2^32 + 5 gives 5. Strings convert
    // by their leading number, so "12abc" gives 12 and "abc" gives 0. The default of -1 comes back
    // for a missing key and for a value with no number form, such as a list.
    const Case cases[] = {
        { "double", 2, 2, 2.9 },
        { "negative", -2, -2, -2.9 },
        { "huge", std::numeric_limits<int>::max(), std::numeric_limits<long long>::max(), 1e300 },
        { "wide", 5, (1LL << 32) + 5, double((1LL << 32) + 5) },
        { "digits", 12, 12, 12 },
        { "letters", 0, 0, 0 },
        { "decimal", 0, 0, 0.25 },
        { "big", std::numeric_limits<int>::max(), 99999999999, 99999999999.0 },
        { "list", -1, -1, -1 },
        { "missing", -1, -1, -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dictionary.objectAsInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(dictionary.objectAsLongInt(c.key, -1), c.asLong) << c.key;
        EXPECT_DOUBLE_EQ(dictionary.objectAsDouble(c.key, -1), c.asDouble) << c.key;
    }
    // This value stays out of the table because NaN compares unequal to itself, so the double
    // column could not check it.
    EXPECT_EQ(dictionary.objectAsInt("notANumber", -1), 0);

    EXPECT_EQ(dictionary.objectAsString("wide", "x"), "4294967301");
    EXPECT_EQ(dictionary.objectAsString("digits", "x"), "12abc");
    EXPECT_EQ(dictionary.objectAsString("missing", "x"), "x");
}

TEST(Dictionary, GettersLeaveTheRetainCountAlone)
{
    Dictionary dictionary;
    auto* value = new Integer(3);
    dictionary.setObject("k", value);
    dictionary.objectAsInt("k", 0);
    dictionary.objectAsString("k", "");
    // The remaining reference is the dictionary's own. A getter that retained the value without
    // releasing it would leave 2 here.
    EXPECT_EQ(value->retainCount(), 1);
}

TEST(Dictionary, RectanglesAreListsOfFourDoubles)
{
    Dictionary dictionary;
    const Rectangle fallback { -1, -1, -1, -1 };
    // These numbers are exact in binary floating point, so they survive the way from float to
    // double and back, and their 15 decimals can be compared as text.
    const Rectangle frame { 1.5f, 2.25f, 640.125f, 480.f };
    dictionary.setRectangle("frame", frame);
    EXPECT_EQ(dictionary.objectAsRectangle("frame", fallback), frame);
    EXPECT_EQ(dictionary.objectAsString("frame", ""),
        "[1.500000000000000, 2.250000000000000, 640.125000000000000, 480.000000000000000]");

    // None of these values is taken for a rectangle: a list one element short, a list whose fourth
    // element is a String, and a String that merely reads like four numbers. No element is
    // converted, and the whole fallback comes back.
    auto* three = new List;
    for (int i = 0; i < 3; ++i)
        three->add(new Double(i));
    dictionary.setObject("three", three);
    auto* mixed = new List;
    for (int i = 0; i < 3; ++i)
        mixed->add(new Double(i));
    mixed->add(new String("4"));
    dictionary.setObject("mixed", mixed);
    dictionary.setObject("text", new String("1 2 3 4"));

    for (const char* key : { "three", "mixed", "text", "missing" })
        EXPECT_EQ(dictionary.objectAsRectangle(key, fallback), fallback) << key;
}

TEST(Dictionary, CloneAndCopyKeysShareTheValues)
{
    Dictionary dictionary;
    auto* shared = new Integer(1);
    dictionary.setObject("a", shared);
    dictionary.setObject("b", new Integer(2));

    auto* copy = static_cast<Dictionary*>(dictionary.clone());
    // The value is changed through the original pointer and seen through the clone, which shows
    // that clone() shares values instead of copying them.
    shared->setValue(10);
    EXPECT_EQ(copy->objectAsInt("a", 0), 10);
    EXPECT_EQ(shared->retainCount(), 2);

    Dictionary target;
    target.setObject("c", new Integer(3));
    target.setObject("a", new Integer(0));
    // Key "a" is replaced, "b" is added and "c" stays, which makes 3 entries. The shared value now
    // has three holders: the dictionary, its clone and the target.
    copy->copyKeysTo(&target);
    EXPECT_EQ(target.length(), 3);
    EXPECT_EQ(target.objectAsInt("a", 0), 10);
    EXPECT_EQ(target.objectAsInt("c", 0), 3);
    EXPECT_EQ(shared->retainCount(), 3);

    target.removeAll();
    EXPECT_EQ(target.length(), 0);
    EXPECT_EQ(shared->retainCount(), 2);
    copy->release();
}

TEST(Dictionary, AsStringListsTheEntriesInOrder)
{
    Dictionary dictionary;
    EXPECT_EQ(dictionary.asString(), "{}");
    dictionary.setObject("b", new Integer(2));
    dictionary.setObject("a", new String("x"));
    EXPECT_EQ(dictionary.asString(), "{a->x, b->2}");
    EXPECT_EQ(dictionary.typeAsString(), "dictionary");
    EXPECT_EQ(dictionary.typeAsID(), 0x44494354u);
}

TEST(Dictionary, RegisteredUnderItsNameAndCode)
{
    for (Object* created : { Object::newByType("dictionary"), Object::newByType(Dictionary::classTypeAsID()) }) {
        ASSERT_NE(dynamic_cast<Dictionary*>(created), nullptr);
        deleteObject(created);
    }
}

TEST(Dictionary, IsWrittenWhileOtherThreadsChangeIt)
{
    Dictionary dictionary;
    std::atomic<bool> allSound { true };
    std::thread writer([&] {
        for (int round = 0; round < 100; ++round) {
            Data stream;
            stream.mode = round % 2 ? StreamModeXML : StreamModeBinary;
            dictionary.serialize(stream);
            stream.setPosition(0, StreamFromStart);
            Dictionary copy;
            copy.deserialize(stream);
            // hasFailed() reports whether the written bytes could be read back in full; a
            // dictionary caught halfway through a change would not parse. One thread writes this
            // flag, and it is checked after join().
            allSound = allSound && !stream.hasFailed();
        }
    });
    for (int i = 0; i < 3000; ++i) {
        // Fifty keys are used in turn while every third step removes. As 50 and 3 have no common
        // factor, each key is set at some steps and removed at others.
        String key(std::to_string(i % 50).c_str());
        if (i % 3)
            dictionary.setObject(key, new Integer(i));
        else
            dictionary.remove(key);
        dictionary.objectAsInt(key, 0);
    }
    writer.join();
    EXPECT_TRUE(allSound);
}
