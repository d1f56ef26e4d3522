/*
 * Checks how the core objects are written to and read from a Data stream in binary and XML form,
 * against exact bytes and by round trips. The helpers offer two paths: framed and readBack go
 * through writeObject and readObject, which deal with a whole object and its type header or XML
 * document, while payload and readPayload call the object's own serialize and deserialize. The
 * second path needs the mode set on the stream first and a target of the right class. Fixed
 * examples pin the layout, handmade input covers unknown and damaged content, and a seeded
 * generator supplies graphs to write, read and write again.
 */
#include "core/Data.h"
#include "core/Date.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Copies by size rather than up to a terminator, because binary payloads are full of zero bytes.
std::string bytesOf(const Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

// The result includes what writeObject puts around the payload: String "ab" in binary takes 14
// bytes here, 8 of type header and 6 of payload.
std::string framed(const Object& object, int mode)
{
    Data stream;
    stream.mode = mode;
    stream.writeObject(&object);
    return bytesOf(stream);
}

// The depth sets the XML indentation the object starts at, so a depth of 1 puts one tab before its
// opening tag.
std::string payload(const Object& object, int mode, int depth = 0)
{
    Data stream;
    stream.mode = mode;
    stream.xmlDepth = depth;
    object.serialize(stream);
    return bytesOf(stream);
}

// Reads one whole object; the result is owned by the caller.
Object* readBack(const std::string& bytes)
{
    Data stream(bytes.data(), (long long)bytes.size(), false);
    return stream.readObject();
}

// Reads a payload of the given form into `object`; answers whether the stream stayed sound.
bool readPayload(Object& object, const std::string& bytes, int mode)
{
    Data stream(bytes.data(), (long long)bytes.size(), false);
    // A bare payload has no header naming its form, so the mode must be set before deserialize
    // runs.
    stream.mode = mode;
    object.deserialize(stream);
    return !stream.hasFailed();
}

// The body brings its own final newline; the one added here then makes the blank line before the
// closing tag.
std::string xmlDocument(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n" + body + "\n</OrvelStruct>\n";
}

// The caller owns the result. Compression is switched off so that the expected text can spell out
// the raw bytes.
Data* uncompressedData(std::vector<uint8_t> bytes)
{
    auto* data = new Data(bytes.data(), (long long)bytes.size(), false);
    data->compressOnSerialize = false;
    return data;
}

const std::string xmlHeader = xmlDocument("").substr(0, 68);

} // namespace

TEST(Payload, BinaryExamples)
{
    // Lengths are big-endian, four bytes for a string. The literal is split after \x02 because
    // "ab" would otherwise be read as more hex digits, and the explicit 14 keeps the zero bytes
    // from ending the string.
    EXPECT_EQ(framed(String("ab"), StreamModeBinary), std::string("OBHESTRI\0\0\0\x02" "ab", 14));
    EXPECT_EQ(framed(Dictionary(), StreamModeBinary), std::string("OBHEDICT", 8) + std::string(8, '\0'));
    EXPECT_EQ(payload(List(), StreamModeBinary), std::string(8, '\0'));

    List list;
    list.add(new Integer(5));
    list.add(new Double(0.5));
    list.add(new Object);
    // An eight-byte count comes first, then a four-letter type code before each element: 8 + (4 +
    // 8) + (4 + 8) + 4 = 36 bytes. A plain Object is its code alone, and 0.5 is its IEEE bit
    // pattern, 3fe0 followed by zeros.
    EXPECT_EQ(payload(list, StreamModeBinary),
        std::string("\0\0\0\0\0\0\0\x03"
                    "INTE\0\0\0\0\0\0\0\x05"
                    "DBLE\x3f\xe0\0\0\0\0\0\0"
                    "NULL",
            36));

    Dictionary dictionary;
    dictionary.setObject("k", new String("é"));
    // A key has a four-byte length but no type code, since it is always a string. The length of
    // "é" is 2 because UTF-8 bytes are counted, not characters: 8 + 4 + 1 + 4 + 4 + 2 = 23.
    EXPECT_EQ(payload(dictionary, StreamModeBinary),
        std::string("\0\0\0\0\0\0\0\x01"
                    "\0\0\0\x01k"
                    "STRI\0\0\0\x02\xc3\xa9",
            23));
}

TEST(Payload, XMLExamples)
{
    // The slash is escaped along with the angle brackets, so text can never look like a closing
    // tag.
    EXPECT_EQ(payload(String("a/b<c>"), StreamModeXML), "<string>a%2fb%3cc%3e</string>\n");
    EXPECT_EQ(payload(Double(0.5), StreamModeXML, 1), "\t<double>0.500000000000000</double>\n");
    EXPECT_EQ(payload(Integer(-7), StreamModeXML), "<integer>-7</integer>\n");
    EXPECT_EQ(payload(List(), StreamModeXML), "<list>\n</list>\n");
    EXPECT_EQ(framed(Integer(1), StreamModeXML), xmlDocument("<integer>1</integer>\n"));

    auto* inner = new List;
    inner->add(new Integer(1));
    auto* middle = new Dictionary;
    middle->setObject("l", inner);
    List outer;
    outer.add(middle);
    outer.add(uncompressedData({ 0x01, 0x02, 0xff }));
    // Nested data repeats the indentation inside its own element: a tab before the eight-digit hex
    // length and another before the line of bytes. At depth 0 both tabs disappear.
    EXPECT_EQ(payload(outer, StreamModeXML),
        "<list>\n"
        "\t<dictionary>\n"
        "\t\t<key>l</key>\n"
        "\t\t<list>\n"
        "\t\t\t<integer>1</integer>\n"
        "\t\t</list>\n"
        "\t</dictionary>\n"
        "\t<data>\t00000003\n\t0102ff</data>\n"
        "</list>\n");
}

TEST(Payload, DictionaryKeysAreWrittenInCodeUnitOrderAndEscaped)
{
    Dictionary dictionary;
    for (const char* key : { "a", "B", "ab", "x/</key>%41" })
        dictionary.setObject(key, new Integer(0));
    // "B" (0x42) sorts before "a" (0x61), and a prefix before the longer key. The percent sign of
    // "%41" becomes %25, giving %2541; without that the key would read back with "A" in place of
    // "%41".
    EXPECT_EQ(payload(dictionary, StreamModeXML),
        "<dictionary>\n"
        "\t<key>B</key>\n\t<integer>0</integer>\n"
        "\t<key>a</key>\n\t<integer>0</integer>\n"
        "\t<key>ab</key>\n\t<integer>0</integer>\n"
        "\t<key>x%2f%3c%2fkey%3e%2541</key>\n\t<integer>0</integer>\n"
        "</dictionary>\n");

    for (int mode : { StreamModeBinary, StreamModeXML }) {
        Dictionary copy;
        ASSERT_TRUE(readPayload(copy, payload(dictionary, mode), mode));
        std::vector<String> keys;
        copy.keyList(keys);
        ASSERT_EQ(keys.size(), 4u);
        EXPECT_EQ(keys[3], "x/</key>%41");
    }

    // Keys of files that were written unescaped read as they always did.
    Dictionary old;
    ASSERT_TRUE(readPayload(old, "<dictionary>\n<key>a%2fb</key>\n<integer>1</integer>\n</dictionary>\n", StreamModeXML));
    EXPECT_EQ(old.objectAsInt("a/b", 0), 1);
}

TEST(Payload, StringsReadBack)
{
    String text;
    ASSERT_TRUE(readPayload(text, "<string>%41</string>", StreamModeXML));
    EXPECT_EQ(text, "A");
    // The length says three bytes, but the zero in the middle ends the text, so "b" is dropped and
    // the stream still counts as sound.
    ASSERT_TRUE(readPayload(text, std::string("\0\0\0\x03" "a\0b", 7), StreamModeBinary));
    EXPECT_EQ(text, "a");

    for (int mode : { StreamModeBinary, StreamModeXML }) {
        // Mixes the escaped characters with a newline, a two-byte character and a four-byte one,
        // which needs a surrogate pair in UTF-16.
        String original("100% <b>/é\n & \xF0\x9F\x98\x80");
        String copy;
        ASSERT_TRUE(readPayload(copy, payload(original, mode), mode));
        EXPECT_EQ(copy, original) << mode;
    }
}

TEST(Payload, NullObjectsSurviveOnlyTheBinaryForm)
{
    Dictionary dictionary;
    dictionary.setObject("gone", new Object);
    dictionary.setObject("kept", new Integer(1));

    Dictionary binary;
    ASSERT_TRUE(readPayload(binary, payload(dictionary, StreamModeBinary), StreamModeBinary));
    EXPECT_EQ(binary.length(), 2);
    // object() hands out a reference that must be released, unlike objectAtPosNoRetain. The null
    // entry comes back as a real plain Object, not as a null pointer.
    Object* value = binary.object("gone");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->typeAsID(), Object::classTypeAsID());
    value->release();

    // In XML the entry with the null value is lost together with its key, so one of the two
    // remains.
    Dictionary xml;
    ASSERT_TRUE(readPayload(xml, payload(dictionary, StreamModeXML), StreamModeXML));
    EXPECT_EQ(xml.length(), 1);
    EXPECT_TRUE(xml.keyExists("kept"));

    EXPECT_EQ(framed(Object(), StreamModeBinary), "OBHENULL");
    EXPECT_EQ(readBack(framed(Object(), StreamModeXML)), nullptr);
}

TEST(Payload, DataInBothFormsAndBothLayouts)
{
    // The repeating pattern 0 to 4 makes the 300-byte case compress well; sizes 0 and 3 cover
    // empty and very short data.
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 5);

    for (int mode : { StreamModeBinary, StreamModeXML }) {
        for (size_t size : { size_t(0), size_t(3), size_t(300) }) {
            for (bool compress : { true, false }) {
                Data original(bytes.data(), (long long)size, false);
                original.compressOnSerialize = compress;
                Data copy;
                ASSERT_TRUE(readPayload(copy, payload(original, mode), mode)) << mode << " " << size;
                EXPECT_EQ(bytesOf(copy), bytesOf(original)) << mode << " " << size << " " << compress;
            }
        }
    }

    Data zipped(bytes.data(), 300, false);
    std::string zippedPayload = payload(zipped, StreamModeBinary);
    // Compressed layout: a four-byte 1, an eight-byte size of the packed block, then the block,
    // which opens with PMOC and the unpacked size, 0x012c = 300.
    EXPECT_EQ(zippedPayload.substr(0, 4), std::string("\0\0\0\x01", 4));
    EXPECT_EQ(zippedPayload.substr(12, 8), std::string("PMOC\0\0\x01\x2c", 8));
    // The last two of the eight size bytes are enough for a block this small. The mask is needed
    // because char may be signed and a byte above 0x7f would count as negative.
    EXPECT_EQ((long long)zippedPayload.size(), 12 + (zippedPayload[10] & 0xff) * 256 + (zippedPayload[11] & 0xff));
    EXPECT_EQ(payload(zipped, StreamModeXML).substr(0, 14), "<data>ZIP.0000");

    // Sixteen bytes fill one line exactly and must not start an empty second one; the seventeenth
    // goes on a line of its own.
    std::unique_ptr<Data> sixteen(uncompressedData(std::vector<uint8_t>(16, 0xab)));
    EXPECT_EQ(payload(*sixteen, StreamModeXML), "<data>00000010\nabababababababababababababababab</data>\n");
    std::unique_ptr<Data> seventeen(uncompressedData(std::vector<uint8_t>(17, 0xab)));
    EXPECT_EQ(payload(*seventeen, StreamModeXML), "<data>00000011\nabababababababababababababababab\nab</data>\n");
}

TEST(Payload, RectanglesRoundTrip)
{
    // These fractions are exact in binary floating point, so the comparison needs no tolerance
    // even after passing through text.
    const Rectangle frame { 10.5f, -20.25f, 300.f, 400.125f };
    Dictionary dictionary;
    dictionary.setRectangle("frame", frame);
    for (int mode : { StreamModeBinary, StreamModeXML }) {
        Dictionary copy;
        ASSERT_TRUE(readPayload(copy, payload(dictionary, mode), mode));
        EXPECT_EQ(copy.objectAsRectangle("frame", {}), frame) << mode;
    }
}

TEST(Payload, OtherModesTransferNothingButEmptyTheContainers)
{
    List list;
    list.add(new Integer(1));
    Dictionary dictionary;
    dictionary.setObject("a", new Integer(1));
    // The list type is spelled out because &list and &dictionary have different pointer types and
    // nothing could be deduced from the braces.
    for (Object* object : std::initializer_list<Object*> { &list, &dictionary }) {
        EXPECT_EQ(payload(*object, 2), "");
        // Reading empties the object before looking at the mode's content, so the old entries go
        // and the valid XML offered adds none. The answer is ignored because only the contents
        // matter here.
        readPayload(*object, "<list>\n<integer>1</integer>\n</list>\n", 2);
    }
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(dictionary.length(), 0);
}

TEST(Payload, XMLReadersPassOverWhatTheyDoNotKnow)
{
    List list;
    ASSERT_TRUE(readPayload(list,
        "<list>\n"
        "<future><integer>9</integer></future>\n"
        "<integer>1</integer>\n"
        "<null></null>\n"
        "<empty/>\n"
        "<!-- note -->\n"
        "<integer>2</integer>\n"
        "</list>\n"
        "<integer>3</integer>\n",
        StreamModeXML));
    // The unknown element is skipped with everything inside it, so 9 is not picked up, and reading
    // stops at the closing list tag, so 3 is not either. The null element does take a position.
    ASSERT_EQ(list.length(), 3);
    EXPECT_EQ(list.objectAtPosNoRetain(0)->asString(), "1");
    EXPECT_EQ(list.objectAtPosNoRetain(1)->typeAsString(), "null");
    EXPECT_EQ(list.objectAtPosNoRetain(2)->asString(), "2");

    Dictionary dictionary;
    ASSERT_TRUE(readPayload(dictionary,
        "<dictionary>\n"
        "<key>lost</key>\n"
        "<key>a</key><future>x</future>\n"
        "<stray>y</stray>\n"
        "<key>b</key><integer>2</integer>\n"
        "<key>last</key>\n"
        "</dictionary>\n",
        StreamModeXML));
    std::vector<String> keys;
    dictionary.keyList(keys);
    // Only a key directly followed by a known value counts: "lost" is replaced by the next key,
    // "a" has an unknown value, the stray element has no key and "last" meets the end.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "b");

    // Cut short: what was read stays.
    List partial;
    readPayload(partial, "<list>\n<integer>1</integer>\n<integer>2", StreamModeXML);
    // At least one, because it is left open whether the integer cut off in the middle is kept.
    ASSERT_GE(partial.length(), 1);
    EXPECT_EQ(partial.objectAtPosNoRetain(0)->asString(), "1");
}

TEST(Payload, DamagedBinaryPayloadsMarkTheStreamFailed)
{
    // The zipped case traced: flag 1, a packed size of 12 that matches PMOC, four size bytes and
    // "abcd", but an unpacked size of 0x7f000000, over two billion bytes, which must be refused.
    const std::string cases[] = {
        std::string("OBHELIST\0\0\0\0\0\0\0\x02" "INTE\0\0\0\0\0\0\0\x01" "ZZZZ", 28),    // unknown type code
        std::string("OBHELIST\0\0\0\0\x7f\xff\xff\xff", 16),                              // count beyond the bytes
        std::string("OBHEDICT\0\0\0\0\0\0\0\x01\0\0\0\x01k" "ZZZZ", 25),                   // unknown value type
        std::string("OBHESTRI\xff\xff\xff\xf0" "ab", 14),                                   // string longer than the input
        std::string("OBHEDATA\0\0\0\0\0\0\0\x10\0\0\0\0" "abc", 23),                       // data longer than the input
        std::string("OBHEDATA\0\0\0\x01\0\0\0\0\0\0\0\x0c" "PMOC\x7f\0\0\0" "abcd", 32),  // zipped block declaring 2 GB
        std::string("OBHEDATA\0\0\0\x01\xff\xff\xff\xff\xff\xff\xff\xff", 20),             // negative size
        std::string("OBHEINTE\0\0\0", 11),                                                  // cut short
    };
    // A damaged object must come back as null, not as a partly filled container.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(readBack(cases[i]), nullptr) << i;
    for (const char* body : { "<data>ZIP.00000005\n0102</data>", "<data>0000000a\n0102</data>", "<data>x</data>" })
        EXPECT_EQ(readBack(xmlDocument(body)), nullptr) << body;
}

namespace {

// Random object graphs of the core classes, the same for every run.
class GraphMaker {
public:
    // The standard fixes the output of mt19937 for a seed but not that of the distributions, so a
    // failing round number is only comparable under the same standard library.
    explicit GraphMaker(uint32_t seed)
        : m_random(seed)
    {
    }

    Object* make(int depth)
    {
        // Kinds 5 and 6 are the containers. Leaving them out at depth 0 ends the recursion, and
        // since each container passes on depth - 1, make(4) nests at most four of them.
        int kind = pick(depth > 0 ? 7 : 5);
        switch (kind) {
        case 0: return new String(text());
        // Shifting by 0 to 63 bits spreads the values over all magnitudes; unshifted draws would
        // nearly all be huge.
        case 1: return new Integer(std::uniform_int_distribution<long long>(LLONG_MIN, LLONG_MAX)(m_random) >> pick(64));
        // The factor 1e-9 brings in values below 0.001, of which the 15 decimals of the XML form
        // keep only part.
        case 2: return new Double(std::uniform_real_distribution<double>(-1e6, 1e6)(m_random) * (pick(2) ? 1 : 1e-9));
        case 3:
        case 4: return data();
        case 5: {
            auto* list = new List;
            for (int i = pick(6); i > 0; --i)
                list->add(make(depth - 1));
            return list;
        }
        default: {
            auto* dictionary = new Dictionary;
            for (int i = pick(6); i > 0; --i)
                dictionary->setObject(text(), make(depth - 1));
            return dictionary;
        }
        }
    }

    // The day ignores the month, so 31 February can occur; the round trip must return the fields
    // as they were set.
    Date date()
    {
        Date date;
        date.day = 1 + pick(31);
        date.month = 1 + pick(12);
        date.year = 1900 + pick(200);
        date.hour = pick(24);
        date.minute = pick(60);
        date.second = pick(60);
        return date;
    }

private:
    // Answers 0 to count - 1. The count must be at least 1, as the distribution requires its lower
    // bound not to exceed the upper.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    String text()
    {
        // Pieces can join into false escapes, such as "%", "a" and "0" giving "%a0", which survive
        // only if the percent sign is itself escaped. Zero pieces give an empty string, also as a
        // key.
        static const char* const pieces[] = { "a", "Z", "0", " ", "/", "<", ">", "%", "%41", "&", "\n", "\t", "é", "ß", "€", "\xF0\x9F\x98\x80", "key" };
        std::string utf8;
        for (int i = pick(8); i > 0; --i)
            utf8 += pieces[pick(int(std::size(pieces)))];
        return String(utf8.c_str());
    }

    Data* data()
    {
        std::vector<uint8_t> bytes(size_t(pick(300)));
        // Half of the blocks use just three byte values and pack well; the others are random bytes
        // that hardly pack at all.
        bool repetitive = pick(2);
        for (auto& byte : bytes)
            byte = uint8_t(repetitive ? pick(3) : pick(256));
        return new Data(bytes.data(), (long long)bytes.size(), false);
    }

    // Every draw advances this state, so adding or reordering a pick changes all graphs that
    // follow.
    std::mt19937 m_random;
};

} // namespace

TEST(Payload, RandomGraphsRoundTripByteForByte)
{
    GraphMaker maker(20240601);
    for (int round = 0; round < 200; ++round) {
        Object* graph = maker.make(4);
        Date date = maker.date();
        for (int mode : { StreamModeBinary, StreamModeXML }) {
            Data written;
            written.mode = mode;
            written << date;
            written.writeObject(graph);

            Data reading(written.bytes(), written.size(), true);
            reading.mode = mode;
            // Values must be read in the order they were written, the date before the object.
            Date dateRead;
            reading >> dateRead;
            EXPECT_EQ(dateRead, date);
            Object* copy = reading.readObject();
            ASSERT_NE(copy, nullptr) << "round " << round << " mode " << mode;
            EXPECT_EQ(copy->asString(), graph->asString());

            // Writing the copy again compares the whole graph without a deep equality, and also
            // holds for doubles that XML has rounded, since the rounded value prints the same
            // digits.
            Data rewritten;
            rewritten.mode = mode;
            rewritten << dateRead;
            rewritten.writeObject(copy);
            ASSERT_EQ(bytesOf(rewritten), bytesOf(written)) << "round " << round << " mode " << mode;
            deleteObject(copy);
        }
        deleteObject(graph);
    }
}
