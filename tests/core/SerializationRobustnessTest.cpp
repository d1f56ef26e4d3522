/*
 * Builds one dictionary of mixed values, writes it in binary or XML form and reads damaged copies
 * of those bytes back through Data. The parameterised tests share the seed that SetUp makes for
 * the mode under test, while the plain tests after them put their input together by hand from
 * four-letter codes and big-endian counts. Most checks go through readsBack, which reduces a read
 * to whether an object came back and frees that object.
 */
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Stream.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Damaged input of both forms, cut short or mutated, must give null or a partial result, never
// a crash, a hang or a huge allocation. CI runs this under AddressSanitizer.

using namespace orvel;

namespace {

using Bytes = std::string;

// Deterministic, so that a failing input can be found again.
class Random {
public:
    uint32_t next()
    {
        // Unsigned overflow wraps, so the state runs modulo 2^64. The low bits of such a generator
        // repeat soon; the shift by 33 drops them and leaves 31 bits.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(m_state >> 33);
    }
    // A bound of 0 gives 0 without a division by zero and without advancing the state.
    size_t below(size_t bound) { return bound ? next() % bound : 0; }

private:
    uint64_t m_state { 0x5EED };
};

// The caller owns the result and frees it with deleteObject. TheSeedReadsBack expects exactly six
// keys, so a key added here needs that number changed too.
Dictionary* seedObject()
{
    auto* inner = new List;
    inner->add(new Integer(-5));
    inner->add(new Double(0.25));
    inner->add(new String("a/b<c> é"));
    inner->add(new Object);

    auto* dictionary = new Dictionary;
    dictionary->setObject("list", inner);
    dictionary->setObject("text", new String("%41 & \"quoted\""));
    // 2^40 does not fit in 32 bits, so a reader or writer that narrows the number would lose it.
    dictionary->setObject("number", new Integer(1LL << 40));
    std::string zeros(300, 'z');
    dictionary->setObject("zipped", new Data(zeros.data(), static_cast<long long>(zeros.size()), false));
    auto* plain = new Data("0123456789abcdefXYZ", 19, false);
    plain->compressOnSerialize = false;
    dictionary->setObject("plain", plain);
    dictionary->setObject("empty", new Dictionary);
    return dictionary;
}

Bytes serialized(const Object& object, int mode)
{
    Data data;
    data.mode = mode;
    data.writeObject(&object);
    return Bytes(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

// Reads one object from the bytes; true when an object came back.
bool readsBack(const Bytes& bytes)
{
    // No mode is set, because readObject finds the form from the bytes themselves; one helper thus
    // serves binary and XML input.
    Data data(bytes.data(), static_cast<long long>(bytes.size()), false);
    Object* object = data.readObject();
    if (!object)
        return false;
    deleteObject(object);
    return true;
}

Bytes bigEndian32(uint32_t value)
{
    // The list of four chars fixes the length at four, zero bytes included: 12 becomes 00 00 00
    // 0C.
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

Bytes repeated(const Bytes& piece, int count)
{
    Bytes result;
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

class SerializationRobustnessTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        Dictionary* seed = seedObject();
        m_seed = serialized(*seed, GetParam());
        deleteObject(seed);
    }

    Bytes m_seed;
};

} // namespace

TEST_P(SerializationRobustnessTest, TheSeedReadsBack)
{
    // If the undamaged seed did not read back, the truncation test would find no objects for the
    // wrong reason.
    Data data(m_seed.data(), static_cast<long long>(m_seed.size()), false);
    Object* object = data.readObject();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->typeAsID(), Dictionary::classTypeAsID());
    EXPECT_EQ(static_cast<Dictionary*>(object)->length(), 6);
    EXPECT_FALSE(data.hasFailed());
    deleteObject(object);
}

TEST_P(SerializationRobustnessTest, EveryTruncationIsSurvived)
{
    int objects = 0;
    // The loop stops one byte short of the whole seed, which would read back and spoil the
    // expected count of 0.
    for (size_t length = 0; length < m_seed.size(); ++length)
        objects += readsBack(m_seed.substr(0, length));
    // A binary input cut anywhere is damaged; an XML one may still give a partial dictionary.
    if (GetParam() == StreamModeBinary) {
        EXPECT_EQ(objects, 0);
    }
}

TEST_P(SerializationRobustnessTest, MutatedInputsAreSurvived)
{
    Random random;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = m_seed;
        int edits = 1 + int(random.below(4));
        // The edits add up on one copy, so its length is taken anew each time, and the check for
        // empty keeps the index valid after erasures.
        for (int edit = 0; edit < edits && !bytes.empty(); ++edit) {
            size_t at = random.below(bytes.size());
            switch (random.below(4)) {
            case 0:
                bytes[at] = char(random.next());
                break;
            case 1:
                bytes[at] = char(bytes[at] ^ (1 << random.below(8)));
                break;
            case 2:
                bytes.erase(at, 1 + random.below(8));
                break;
            default:
                // Markup and the high bytes of counts are where damage hurts most.
                bytes.insert(at, 1, "<>/\xFF\x7F%"[random.below(6)]);
            }
        }
        // The answer is ignored, since a mutated input may still hold a readable object; what
        // counts is that the call returns.
        readsBack(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, SerializationRobustnessTest, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? "Binary" : "XML"; });

TEST(SerializationRobustness, CountsBeyondTheInputAreRefused)
{
    // Read as signed 32-bit numbers, 0xFFFFFFF0 is -16 and 0xFFFFFFFF is -1, while 0x7FFFFFFF is
    // the largest positive value. The inputs thus try negative as well as huge counts, with only a
    // few bytes behind them.
    const Bytes inputs[] = {
        "OBHESTRI" + bigEndian32(0xFFFFFFF0) + "abc",
        "OBHEDATA" + bigEndian32(0) + bigEndian32(0x7FFFFFFF) + bigEndian32(0xFFFFFFFF) + "abc",
        "OBHEDATA" + bigEndian32(1) + bigEndian32(0) + bigEndian32(12) + "PMOC" + bigEndian32(0xFFFFFFFF) + "xxxx",
        "OBHELIST" + bigEndian32(0) + bigEndian32(0xFFFFFFFF) + "NULLNULL",
        "OBHEDICT" + bigEndian32(0) + bigEndian32(0xFFFFFFFF),
    };
    for (const Bytes& input : inputs)
        EXPECT_FALSE(readsBack(input)) << input;
}

TEST(SerializationRobustness, AnUnknownTypeInsideABinaryContainerIsDamage)
{
    // The count promises two elements: a good integer with the 8-byte value 1, then the unknown
    // code. The good element must not save the list.
    Bytes list = "OBHELIST" + bigEndian32(0) + bigEndian32(2) + "INTE" + Bytes(7, '\0') + "\x01" + "ZZZZ";
    EXPECT_FALSE(readsBack(list));
    Bytes dictionary = "OBHEDICT" + bigEndian32(0) + bigEndian32(1) + bigEndian32(1) + "k" + "ZZZZ";
    EXPECT_FALSE(readsBack(dictionary));
}

TEST(SerializationRobustness, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // Only the outermost list carries the leading "OBHE"; each further one is the single element
    // of the list around it.
    Bytes binary = "OBHELIST" + repeated(bigEndian32(0) + bigEndian32(1) + "LIST", 100000);
    EXPECT_FALSE(readsBack(binary));

    Bytes xml = "<OrvelStruct>" + repeated("<list>\n", 100000);
    EXPECT_FALSE(readsBack(xml));
    Bytes dictionaries = "<OrvelStruct>" + repeated("<dictionary><key>k</key>", 100000);
    EXPECT_FALSE(readsBack(dictionaries));

    // Nesting within the limit is read whole.
    Bytes shallow = "<OrvelStruct>" + repeated("<list>", 100) + repeated("</list>", 100) + "</OrvelStruct>";
    EXPECT_TRUE(readsBack(shallow));
}

TEST(SerializationRobustness, AnXMLTextFullOfMarkupIsReadInLinearTime)
{
    // Every ">" ends a candidate for the closing tag; a quadratic search would take minutes.
    Bytes xml = "<OrvelStruct><string>" + Bytes(1'000'000, '>') + "</string></OrvelStruct>";
    Data data(xml.data(), static_cast<long long>(xml.size()), false);
    Object* object = data.readObject();
    ASSERT_NE(object, nullptr);
    // The full length shows that a bare ">" is kept as text and does not end the element.
    EXPECT_EQ(static_cast<String*>(object)->length(), 1'000'000);
    deleteObject(object);
}
