/*
 * Reads stored objects through a Data limited by setReadableTypes() and checks that a bare Object,
 * which ReadableTypes::values() leaves out, is refused and named in refusedTypeError(). The bytes
 * come from a writing Data or from XML made by hand, and a separate Data reads them, so limit and
 * error belong to the reader alone. The last test covers expectFinite(), which also puts the Data
 * in a failed state when a number is refused.
 */
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/ReadableTypes.h"
#include "core/Stream.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace orvel;

namespace {

// A dictionary holding a value and a bare Object ("null"), a class plain values never include.
std::string storedWithObject(int mode)
{
    auto* list = new List;
    list->add(new Integer(7));
    // Binary mode stores the Object itself. XML mode stores an Integer 8 to hold its place, and
    // the element is swapped once the text exists.
    if (mode == StreamModeBinary)
        list->add(new Object);
    else
        list->add(new Integer(8));
    Dictionary dictionary;
    dictionary.setObject("list", list);
    dictionary.setObject("text", new String("kept"));
    Data data;
    data.mode = mode;
    data.writeObject(&dictionary);
    // The length is passed along because the binary form may contain zero bytes, which would end a
    // C string early.
    std::string bytes(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
    // The XML form of an Object has no element of its own: it is written in by hand.
    size_t eight = bytes.find("<integer>8</integer>");
    if (eight != std::string::npos)
        bytes.replace(eight, std::strlen("<integer>8</integer>"), "<null></null>");
    return bytes;
}

bool namesTheObjectClass(const String& error)
{
    std::string text = error.asCString();
    // Upper and lower case both count. The quotes are part of the search, so the word null
    // elsewhere in the message does not.
    return text.find("\"NULL\"") != std::string::npos || text.find("\"null\"") != std::string::npos;
}

} // namespace

TEST(ReadableTypes, ARefusedClassIsNamedAndNeverBuilt)
{
    struct Case {
        int mode;
        bool objectComesBack;
    };
    // The XML form passes the refused element over; the binary form cannot know its length.
    for (Case c : { Case { StreamModeXML, true }, Case { StreamModeBinary, false } }) {
        std::string bytes = storedWithObject(c.mode);
        Data data(bytes.data(), static_cast<long long>(bytes.size()), false);
        data.setReadableTypes(&ReadableTypes::values());
        Object* object = data.readObject();
        EXPECT_EQ(object != nullptr, c.objectComesBack) << c.mode;
        EXPECT_TRUE(namesTheObjectClass(data.refusedTypeError())) << data.refusedTypeError().asCString();
        if (auto* dictionary = dynamic_cast<Dictionary*>(object)) {
            Object* stored = dictionary->object("list");
            auto* list = dynamic_cast<List*>(stored);
            // Only the 7 is left: a refused element adds no entry, not even a null one, so the
            // length is 1 and not 2.
            EXPECT_TRUE(list && list->length() == 1);
            if (stored)
                stored->release();
            EXPECT_EQ(dictionary->objectAsString("text", String()), String("kept"));
        }
        if (object)
            deleteObject(object);

        // Without a limit, and on the next read, nothing is refused.
        Data open(bytes.data(), static_cast<long long>(bytes.size()), false);
        Object* whole = open.readObject();
        ASSERT_NE(whole, nullptr);
        EXPECT_TRUE(open.refusedTypeError().isEmpty());
        deleteObject(whole);
    }
}

TEST(ReadableTypes, ARefusedRootGivesNothing)
{
    Object root;
    Data binary;
    binary.mode = StreamModeBinary;
    binary.writeObject(&root);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<null></null>\n</OrvelStruct>\n";
    std::string forms[] { std::string(reinterpret_cast<const char*>(binary.bytes()), size_t(binary.size())), xml };
    for (const std::string& bytes : forms) {
        Data data(bytes.data(), static_cast<long long>(bytes.size()), false);
        data.setReadableTypes(&ReadableTypes::values());
        EXPECT_EQ(data.readObject(), nullptr);
        EXPECT_TRUE(namesTheObjectClass(data.refusedTypeError())) << bytes;
    }
}

TEST(ReadableTypes, NumbersFromTheInputMustBeFiniteAndInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double number;
        bool sound;
    };
    for (Case c : { Case { 0.0, true }, Case { -100.0, true }, Case { 100.0, true }, Case { 100.5, false },
             Case { -1e300, false }, Case { nan, false }, Case { infinity, false }, Case { -infinity, false } }) {
        // A new Data for each case, since a failure left by one would make hasFailed() true for
        // the next.
        Data data;
        // The bad number stands second, behind a sound 1.0, so a check of the first alone would
        // not do. The limit is inclusive and applies to both signs: -100.0 and 100.0 pass, 100.5
        // does not. NaN needs care because it compares false with everything, so a plain "greater
        // than the limit" would let it through.
        EXPECT_EQ(data.expectFinite({ 1.0, c.number }, 100.0), c.sound) << c.number;
        EXPECT_EQ(data.hasFailed(), !c.sound) << c.number;
    }
}
