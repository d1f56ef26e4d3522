/*
 * Pins down the two forms a Stream reads and writes, big-endian binary and indented XML elements,
 * and how it behaves on damaged or missing input. Most tests run on MemoryStream, which keeps its
 * bytes in a string, so that the exact output can be compared and any input can be supplied. The
 * helpers written and readBack each use a new stream for one direction. Probe and its factory
 * supply an object type for the tests of writeObject and readObject, and a few tests use Data or
 * the bare Stream instead.
 */
#include "support/TestPrerequisite.h"
#include "core/Data.h"
#include "core/Date.h"
#include "core/Object.h"
#include "core/Stream.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Bytes in memory, with the positions of a file: reads stop at the end, the position does not.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    // The position starts at 0, so a write to a stream made with bytes overwrites them from the
    // front rather than appending.
    explicit MemoryStream(std::string bytes, int mode = StreamModeXML)
        : m_bytes(std::move(bytes))
    {
        this->mode = mode;
    }

    long long read(void* to, long long count) override
    {
        // A read past the end gives what is left: with 3 bytes stored, a request for 4 returns 3,
        // and the next one returns 0. The stream's failure mark depends on this short count.
        long long available = std::clamp<long long>(static_cast<long long>(m_bytes.size()) - m_position, 0, count);
        std::memcpy(to, m_bytes.data() + m_position, size_t(available));
        m_position += available;
        return available;
    }
    long long write(const void* from, long long count) override
    {
        // Grows the storage only by what reaches past its end. The position never exceeds the
        // size, so no gap can arise.
        if (m_position + count > static_cast<long long>(m_bytes.size()))
            m_bytes.resize(size_t(m_position + count));
        std::memcpy(m_bytes.data() + m_position, from, size_t(count));
        m_position += count;
        return count;
    }
    void setPosition(long long offset, StreamRelative relative) override
    {
        long long base = relative == StreamFromEnd ? size() : relative == StreamFromCurrent ? m_position : 0;
        // An offset from the end counts backwards: with 10 bytes, 3 from the end is position 7.
        // The clamp keeps the position between 0 and the size, which read and write rely on.
        m_position = std::clamp(relative == StreamFromEnd ? base - offset : base + offset, 0LL, size());
    }
    long long position() const override { return m_position; }
    long long size() const override { return static_cast<long long>(m_bytes.size()); }

    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    long long m_position { 0 };
};

// A serialisable class of this test alone: one int as its payload, in XML its own element.
class Probe : public Object {
public:
    void serialize(Stream& stream) const override
    {
        // The element name here and the code in typeAsID must match what ProbeFactory registers,
        // or readObject could not find the type again.
        if (stream.mode == StreamModeXML)
            stream.writeXMLBlock("probe", std::to_string(value).c_str());
        else
            stream << value;
    }
    void deserialize(Stream& stream) override
    {
        // The element's name is not wanted, hence the null. A text without digits gives 0 from
        // atoi.
        if (stream.mode == StreamModeXML)
            value = std::atoi(stream.readXMLBlock(nullptr).asCString().c_str());
        else
            stream >> value;
    }
    String typeAsString() const override { return "probe"; }
    ObjectTypeID typeAsID() const override { return fourCC("PRBE"); }

    int value { 0 };
};

class ProbeFactory : public ObjectTypeFactory {
public:
    ProbeFactory()
        : ObjectTypeFactory("probe", fourCC("PRBE"))
    {
    }
    Object* newObject() override { return new Probe; }
};

// Nothing refers to this object by name. Its construction before the tests run is what makes the
// type known, so that readObject can create a Probe.
ProbeFactory probeFactory;

// Builds the string one byte at a time because a literal converted to std::string would end at its
// first zero byte.
std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (int value : values)
        result += char(value);
    return result;
}

// Gives exactly the bytes the writer produced, since the stream starts empty. The depth matters
// for XML, where each level adds one tab.
std::string written(int mode, const std::function<void(Stream&)>& writer, int depth = 0)
{
    MemoryStream stream("", mode);
    stream.xmlDepth = depth;
    writer(stream);
    return stream.bytes();
}

template<typename T> T readBack(const std::string& bytes, int mode)
{
    MemoryStream stream(bytes, mode);
    // The value starts at zero, so input that holds nothing reads as 0, as the empty XML text
    // further down expects.
    T value {};
    stream >> value;
    return value;
}

} // namespace

TEST(StreamTest, BinaryValuesAreBigEndianWithTheWidthsOfTheForm)
{
    struct Case {
        const char* what;
        std::function<void(Stream&)> write;
        std::string expected;
    };
    // Some widths are not obvious: a bool takes two bytes, and int and int32_t both take four. A
    // type code comes out as its letters in reading order.
    const Case cases[] = {
        { "bool", [](Stream& s) { s << true; }, bytes({ 0, 1 }) },
        { "char", [](Stream& s) { s << 'A'; }, "A" },
        { "short", [](Stream& s) { s << short(-2); }, bytes({ 0xFF, 0xFE }) },
        { "unsigned short", [](Stream& s) { s << (unsigned short)(0x1234); }, bytes({ 0x12, 0x34 }) },
        { "int", [](Stream& s) { s << 1; }, bytes({ 0, 0, 0, 1 }) },
        { "int32_t", [](Stream& s) { s << int32_t(-1); }, bytes({ 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "type code", [](Stream& s) { s << fourCC("STRI"); }, "STRI" },
        { "long long", [](Stream& s) { s << 5LL; }, bytes({ 0, 0, 0, 0, 0, 0, 0, 5 }) },
        { "float", [](Stream& s) { s << 1.0f; }, bytes({ 0x3F, 0x80, 0, 0 }) },
        { "double", [](Stream& s) { s << -2.0; }, bytes({ 0xC0, 0, 0, 0, 0, 0, 0, 0 }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(StreamModeBinary, c.write), c.expected) << c.what;
}

TEST(StreamTest, BinaryValuesReadBack)
{
    auto binary = StreamModeBinary;
    EXPECT_TRUE(readBack<bool>(bytes({ 0, 1 }), binary));
    EXPECT_EQ(readBack<short>(bytes({ 0xFF, 0xFE }), binary), -2);
    EXPECT_EQ(readBack<unsigned int>(bytes({ 0xFF, 0xFF, 0xFF, 0xFE }), binary), 4294967294u);
    // The bytes are the smallest 64-bit value plus one. The expected value is put together in
    // steps because 9223372036854775808 does not fit a long long literal.
    EXPECT_EQ(readBack<long long>(bytes({ 0x80, 0, 0, 0, 0, 0, 0, 1 }), binary), (-9223372036854775807LL - 1) + 1);
    EXPECT_EQ(readBack<double>(bytes({ 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 }), binary), 0.5);
    EXPECT_EQ(readBack<float>(bytes({ 0x3F, 0x80, 0, 0 }), binary), 1.0f);
}

TEST(StreamTest, DateIsSixIntsFromSecondToYear)
{
    Date date;
    date.day = 9;
    date.month = 3;
    date.year = 2008;
    date.hour = 14;
    date.minute = 5;
    date.second = 7;
    std::string binary = written(StreamModeBinary, [&](Stream& s) { s << date; });
    // The fields were set in another order on purpose of nothing but the stream's order counting
    // here: 7 seconds come first and the year last, as 0x07D8 = 7 * 256 + 216 = 2008.
    EXPECT_EQ(binary, bytes({ 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 14, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0x07, 0xD8 }));
    EXPECT_EQ(readBack<Date>(binary, StreamModeBinary), date);

    std::string xml = written(StreamModeXML, [&](Stream& s) { s << date; });
    // One such line has 21 characters, so the first 42 are the seconds and the minutes.
    EXPECT_EQ(xml.substr(0, 42), "<integer>7</integer>\n<integer>5</integer>\n");
    EXPECT_EQ(readBack<Date>(xml, StreamModeXML), date);
}

TEST(StreamTest, XMLValuesAreOneIndentedElementEach)
{
    struct Case {
        const char* what;
        std::function<void(Stream&)> write;
        int depth;
        std::string expected;
    };
    // Integers narrower than 64 bits share the signed 32-bit text form, so the unsigned 4294967295
    // is written as -1. Floating-point values get 15 decimals, zeros included.
    const Case cases[] = {
        { "int", [](Stream& s) { s << 5; }, 0, "<integer>5</integer>\n" },
        { "indented", [](Stream& s) { s << 5; }, 2, "\t\t<integer>5</integer>\n" },
        { "bool", [](Stream& s) { s << true; }, 0, "<integer>1</integer>\n" },
        { "signed char", [](Stream& s) { s << char(-1); }, 0, "<integer>-1</integer>\n" },
        { "unsigned char", [](Stream& s) { s << (unsigned char)(255); }, 0, "<integer>255</integer>\n" },
        { "unsigned as signed", [](Stream& s) { s << 4294967295u; }, 0, "<integer>-1</integer>\n" },
        { "long long", [](Stream& s) { s << -9000000000LL; }, 0, "<integer>-9000000000</integer>\n" },
        { "double", [](Stream& s) { s << 0.5; }, 0, "<double>0.500000000000000</double>\n" },
        { "float", [](Stream& s) { s << 0.25f; }, 1, "\t<double>0.250000000000000</double>\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(StreamModeXML, c.write, c.depth), c.expected) << c.what;
}

TEST(StreamTest, XMLValuesReadBackAndIntegersSaturateTo32Bits)
{
    auto xml = StreamModeXML;
    // The counterpart of writing 4294967295 as -1: converted back to unsigned, -1 gives the
    // original value.
    EXPECT_EQ(readBack<unsigned int>("<integer>-1</integer>\n", xml), 4294967295u);
    EXPECT_EQ(readBack<int>("\t\t<integer> +42x</integer>", xml), 42);
    EXPECT_EQ(readBack<int>("<integer>99999999999</integer>", xml), 2147483647);
    EXPECT_EQ(readBack<int>("<integer>-99999999999</integer>", xml), -2147483647 - 1);
    // This text is above the signed maximum, so it saturates to 2147483647 even though the target
    // is unsigned. Large unsigned values survive only in their negative spelling.
    EXPECT_EQ(readBack<unsigned int>("<integer>4294967295</integer>", xml), 2147483647u);
    // A char is not saturated but cut to its low byte: 321 is 0x141, which leaves 0x41, the letter
    // A.
    EXPECT_EQ(readBack<char>("<integer>321</integer>", xml), char(321 & 0xFF));
    EXPECT_EQ(readBack<long long>("<integer>-9000000000</integer>", xml), -9000000000LL);
    EXPECT_TRUE(readBack<bool>("<integer>2</integer>", xml));
    EXPECT_EQ(readBack<double>("<double>1e-16</double>", xml), 1e-16);
    // Reading understands an exponent, but writing has just 15 decimals, so 1e-16 becomes all
    // zeros and comes back as 0.
    EXPECT_EQ(readBack<double>(written(xml, [](Stream& s) { s << 1e-16; }), xml), 0.0);
    EXPECT_EQ(readBack<float>("<double>0.5</double>", xml), 0.5f);
    EXPECT_EQ(readBack<int>("", xml), 0);
}

TEST(StreamTest, XMLNumbersIgnoreTheLocale)
{
    // The name is copied into a string because the next setlocale call may overwrite the storage
    // the returned pointer refers to.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    REQUIRE_PREREQUISITE(std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8"),
        "a locale with a decimal comma (de_DE.UTF-8)");
    std::string text = written(StreamModeXML, [](Stream& s) { s << 0.5; });
    double back = readBack<double>(text, StreamModeXML);
    // The locale belongs to the whole process, so it is put back before the checks and before any
    // other test runs.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "<double>0.500000000000000</double>\n");
    EXPECT_EQ(back, 0.5);
}

TEST(StreamTest, OtherModesTransferNothing)
{
    // 7 is neither of the two modes. Writes must leave the bytes alone, and the read must leave
    // both the position and the variable, still -3, untouched.
    MemoryStream stream("<integer>5</integer>", 7);
    Probe probe;
    stream << 1 << 2.0 << true;
    stream.writeObject(&probe);
    int value = -3;
    stream >> value;
    EXPECT_EQ(value, -3);
    EXPECT_EQ(stream.position(), 0);
    EXPECT_EQ(stream.bytes(), "<integer>5</integer>");
}

TEST(StreamTest, XMLBlockTextsEscapeMarkup)
{
    EXPECT_EQ(written(StreamModeXML, [](Stream& s) { s.writeXMLBlock("string", "a/b<c>"); }),
        "<string>a%2fb%3cc%3e</string>\n");
    // "&", quotes, spaces, line feeds and non-ASCII bytes stand as they are.
    EXPECT_EQ(written(StreamModeXML, [](Stream& s) { s.writeXMLBlock("string", "& \"é\"\n"); }, 1),
        "\t<string>& \"é\"\n</string>\n");

    // The text "%41" must come back as it is and not as "A", which works only if the percent sign
    // itself is escaped on writing.
    const char* texts[] = { "a/b<c>", "", "100%", "%41", "</string>", "é ü\t" };
    for (const char* text : texts) {
        MemoryStream stream;
        stream.writeXMLBlock("string", text);
        stream.setPosition(0, StreamFromStart);
        String name;
        EXPECT_EQ(stream.readXMLBlock(&name), text) << text;
        EXPECT_EQ(name, "string");
    }
}

TEST(StreamTest, ReadXMLBlockTakesTheTextUpToItsOwnClosingTag)
{
    MemoryStream stream("junk <key>%41</key><a>1>2</a><list><list>x</list></list>");
    String name;
    // The text before the first element is passed over, and the escape %41 is decoded to "A".
    EXPECT_EQ(stream.readXMLBlock(&name), "A");
    EXPECT_EQ(name, "key");
    EXPECT_EQ(stream.readXMLBlock(&name), "1>2");
    EXPECT_EQ(name, "a");
    // The first closing tag of the element's own name ends it, nested or not.
    EXPECT_EQ(stream.readXMLBlock(&name), "<list>x");
    EXPECT_EQ(name, "list");

    // What is left, "</list>", never closes: the end of the stream leaves the name unchanged.
    name = "unchanged";
    EXPECT_EQ(stream.readXMLBlock(&name), "");
    EXPECT_EQ(name, "unchanged");
    // The closing tag is cut short, so the element counts as unclosed: the answer is empty and the
    // name keeps its earlier value.
    MemoryStream unclosed("<string>abc</strin");
    EXPECT_EQ(unclosed.readXMLBlock(&name), "");
    EXPECT_EQ(name, "unchanged");
}

TEST(StreamTest, FindNextXMLBlockTypePeeksOrConsumes)
{
    MemoryStream stream("\n\t<dictionary>\n</dictionary>");
    // With false the position stays at 0 and the answer can be had again; with true the stream
    // moves past the tag. A closing tag is reported with its slash.
    EXPECT_EQ(stream.findNextXMLBlockType(false), "dictionary");
    EXPECT_EQ(stream.findNextXMLBlockType(false), "dictionary");
    EXPECT_EQ(stream.position(), 0);
    EXPECT_EQ(stream.findNextXMLBlockType(true), "dictionary");
    EXPECT_EQ(stream.findNextXMLBlockType(true), "/dictionary");
    EXPECT_EQ(stream.findNextXMLBlockType(true), "");

    // Without a ">" the tag is incomplete and gives an empty name.
    MemoryStream cut("<?xml version=\"1.0\"");
    EXPECT_EQ(cut.findNextXMLBlockType(false), "");
}

TEST(StreamTest, WriteObjectFramesBothForms)
{
    Probe probe;
    // 258 is 0x0102, so its two low bytes differ and a wrong byte order would show.
    probe.value = 258;
    EXPECT_EQ(written(StreamModeBinary, [&](Stream& s) { s.writeObject(&probe); }),
        "OBHEPRBE" + bytes({ 0, 0, 1, 2 }));

    std::string xml = written(StreamModeXML, [&](Stream& s) { s.writeObject(&probe); });
    EXPECT_EQ(xml,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n"
        "<probe>258</probe>\n"
        "\n</OrvelStruct>\n");
}

TEST(StreamTest, ReadObjectDetectsTheForm)
{
    for (int mode : { StreamModeBinary, StreamModeXML }) {
        Probe probe;
        probe.value = -77;
        MemoryStream stream("", mode);
        stream.writeObject(&probe);
        stream.setPosition(0, StreamFromStart);
        // The two modes are 0 and 1, so this sets the wrong one. readObject must go by the bytes
        // and correct the mode, which the check below confirms.
        stream.mode = 1 - mode;

        Object* object = stream.readObject();
        ASSERT_NE(object, nullptr) << mode;
        EXPECT_EQ(stream.mode, mode);
        EXPECT_EQ(object->typeAsID(), fourCC("PRBE"));
        EXPECT_EQ(static_cast<Probe*>(object)->value, -77);
        deleteObject(object);
    }
}

TEST(StreamTest, ReadObjectPassesOverWhatStandsBeforeTheRootAndUnknownElements)
{
    MemoryStream stream("<?xml version=\"1.0\"?><note>hi</note><OrvelStruct version=\"1.0\">"
                        "<unknown><probe>1</probe></unknown><!-- c --><empty/><probe>9</probe></OrvelStruct>");
    Object* object = stream.readObject();
    ASSERT_NE(object, nullptr);
    // The probe with value 1 lies inside an unknown element, which is passed over together with
    // its content. The 9 shows that the search went on to the next known element.
    EXPECT_EQ(static_cast<Probe*>(object)->value, 9);
    deleteObject(object);
}

TEST(StreamTest, ReadObjectAnswersNullWithoutAnObject)
{
    // These cover input that is empty, shorter than a tag, without a known object inside the root,
    // without the right root, unclosed, or cut within the type code.
    const std::string inputs[] = {
        "",
        "OB",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n\n</OrvelStruct>\n",
        "<?xml version=\"1.0\"?><other/>",
        "<OrvelStruct><unknown>",
        "OBHEPRB",
    };
    for (const std::string& input : inputs) {
        MemoryStream stream(input);
        EXPECT_EQ(stream.readObject(), nullptr) << input;
    }

    MemoryStream unregistered("OBHEZZZZ" + bytes({ 0, 0, 0, 1 }));
    EXPECT_EQ(unregistered.readObject(), nullptr);
    // The 8 bytes of "OBHE" and the type code are consumed, but the 4 after them stay unread,
    // because without a factory nothing knows how to read them.
    EXPECT_EQ(unregistered.position(), 8);
}

TEST(StreamTest, AShortBinaryReadMarksTheStreamFailed)
{
    MemoryStream stream(bytes({ 0, 0, 1 }), StreamModeBinary);
    int value = 5;
    stream >> value;
    EXPECT_TRUE(stream.hasFailed());
    // The three bytes fill the upper places and the missing fourth counts as zero: 00 00 01 00 is
    // 256. The earlier 5 does not survive a failed read.
    EXPECT_EQ(value, 0x000001 << 8);

    // A payload cut short is damage: readObject answers null rather than a half-read object.
    MemoryStream truncated("OBHEPRBE" + bytes({ 0, 0 }));
    EXPECT_EQ(truncated.readObject(), nullptr);
    EXPECT_TRUE(truncated.hasFailed());
}

TEST(StreamTest, AWriteTheDataCannotHoldMarksItFailed)
{
    // The first int takes 4 of the 6 bytes. The second needs 4 where 2 are left, and the size must
    // stay at 6.
    unsigned char buffer[6] = { };
    Data wrapped(buffer, sizeof buffer, true);
    wrapped.mode = StreamModeBinary;
    wrapped << 1;
    EXPECT_FALSE(wrapped.hasFailed());
    wrapped << 2;
    EXPECT_TRUE(wrapped.hasFailed());
    EXPECT_EQ(wrapped.size(), 6);
}

TEST(StreamTest, CountsAreCheckedAgainstTheBytesLeft)
{
    MemoryStream stream("abcdef");
    stream.setPosition(2, StreamFromStart);
    EXPECT_EQ(stream.bytesLeft(), 4);
    EXPECT_TRUE(stream.expectBytes(4));
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_FALSE(stream.expectBytes(5));
    EXPECT_TRUE(stream.hasFailed());
    // The mark stays set until it is cleared. Without this line the last check would pass on the
    // failure left by the count of 5.
    stream.clearFailure();
    EXPECT_FALSE(stream.expectBytes(-1));
    EXPECT_TRUE(stream.hasFailed());
}

TEST(StreamTest, ReadNestingIsBounded)
{
    MemoryStream stream;
    // Each call holds its own nesting guard until it returns. Levels 0 to maxReadNesting - 1 are
    // let in, and the next guard tests false, so the level returned equals the limit. The
    // std::function lets the lambda call itself.
    std::function<int(int)> descend = [&](int level) -> int {
        Stream::ReadNesting nesting(stream);
        if (!nesting)
            return level;
        return descend(level + 1);
    };
    EXPECT_EQ(descend(0), Stream::maxReadNesting);
    EXPECT_TRUE(stream.hasFailed());

    // The count is back at zero once the readers have returned.
    stream.clearFailure();
    // A guard that did not give its level back would make this second descent stop earlier.
    EXPECT_EQ(descend(0), Stream::maxReadNesting);
}

TEST(StreamTest, TheBaseStreamHasNoStorage)
{
    Stream stream;
    // The buffer is real, so the counts of 0 come from the base class and not from a missing
    // argument.
    char byte = 'x';
    EXPECT_EQ(stream.write(&byte, 1), 0);
    EXPECT_EQ(stream.read(&byte, 1), 0);
    stream.setPosition(5, StreamFromStart);
    EXPECT_EQ(stream.position(), 0);
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.mode, StreamModeXML);
    EXPECT_EQ(stream.xmlDepth, 0);
    EXPECT_EQ(stream.readObject(), nullptr);
}
