/*
 * Writes and reads values and objects in two forms, binary or XML, as `mode` says. The base class
 * moves no bytes itself: its read, write and position methods do nothing, and a derived stream
 * supplies them. The value operators end in a few helpers, one pair for binary values and one for
 * XML elements. On top of them `writeObject` adds the header and type, and `readObject` tells the
 * two forms apart, creates the object and lets it read itself. Damage is noted in the stream's
 * failure state, which decides at the end whether the object is handed out.
 */
#include "core/Stream.h"

#include "core/Date.h"
#include "core/NumberText.h"
#include "core/Object.h"
#include "core/ReadableTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

namespace orvel {

namespace {

constexpr unsigned char binaryMagic[4] = { 'O', 'B', 'H', 'E' };
constexpr std::string_view xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n";
constexpr std::string_view xmlTrailer = "\n</OrvelStruct>\n";
const char* const rootElementName = "OrvelStruct";

// Whether `text` ends with `suffix`, compared from the end: the XML reader tests this after
// every ">", and comparing backwards keeps a damaged text full of ">" from costing quadratic time.
// The type code's four characters, or its number when they are not all printable.
String typeCodeText(ObjectTypeID typeCode)
{
    std::string text;
    // Takes the highest byte first: 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((typeCode >> shift) & 0xff);
        // Bytes from 0x80 upwards are caught whether `char` is signed (they are negative) or not
        // (they are above 0x7e).
        if (c < 0x20 || c > 0x7e)
            return String(std::to_string(typeCode).c_str());
        text += c;
    }
    return String(text.c_str());
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    auto textEnd = text.rbegin();
    for (auto c = suffix.rbegin(); c != suffix.rend(); ++c, ++textEnd) {
        if (*c != *textEnd)
            return false;
    }
    return true;
}

// Tags that stand alone: declarations, comments, closing and empty-element tags.
bool isStandaloneTag(const String& tag)
{
    uint16_t first = tag.unitAt(0);
    return tag.isEmpty() || first == '?' || first == '!' || first == '/' || tag.unitAt(tag.length() - 1) == '/';
}

} // namespace

// Binary values are thus big-endian by default on every machine: the 32-bit number 1 is written as
// 00 00 00 01.
Stream::Stream()
    : swapBytes(std::endian::native == std::endian::little)
{
}

Stream::~Stream() = default;

long long Stream::read(void*, long long)
{
    return 0;
}

long long Stream::write(const void*, long long)
{
    return 0;
}

void Stream::setPosition(long long, StreamRelative)
{
}

long long Stream::position() const
{
    return 0;
}

long long Stream::size() const
{
    return 0;
}

void Stream::setSize(long long)
{
}

void Stream::flushBuffer()
{
}

bool Stream::syncToDisk()
{
    // The base class knows of no disk; it can only flush and report whether the stream has failed.
    flushBuffer();
    return !hasFailed();
}

long long Stream::bytesLeft() const
{
    // A position past the end counts as nothing left, not as a negative number.
    return std::max(0LL, size() - position());
}

bool Stream::expectFinite(std::initializer_list<double> numbers, double limit)
{
    for (double number : numbers) {
        // Written as a negated comparison so that NaN, which compares false with everything, fails
        // too; an infinity fails for any finite limit.
        if (!(std::fabs(number) <= limit)) {
            markFailed();
            return false;
        }
    }
    return true;
}

// Lets a reader check a count from the input before it relies on it: with 12 bytes left, 100 or -1
// marks the stream failed.
bool Stream::expectBytes(long long count)
{
    if (count >= 0 && count <= bytesLeft())
        return true;
    markFailed();
    return false;
}

// Counts one level of nested reading for as long as it lives. At the limit it marks the stream
// failed and leaves the count alone, and the destructor takes back only a level that was really
// added.
Stream::ReadNesting::ReadNesting(Stream& stream)
    : m_stream(stream)
    , m_entered(stream.m_readNesting < maxReadNesting)
{
    if (m_entered)
        ++m_stream.m_readNesting;
    else
        m_stream.markFailed();
}

Stream::ReadNesting::~ReadNesting()
{
    if (m_entered)
        --m_stream.m_readNesting;
}

// Binary values

template<typename T> Stream& Stream::writeBinary(T value)
{
    // Copied into bytes first, so that the order can be reversed without touching `value`.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (swapBytes)
        std::reverse(bytes, bytes + sizeof(T));
    write(bytes, sizeof(T));
    return *this;
}

template<typename T> bool Stream::readBinary(T& value)
{
    // A value cut short by the end of the stream reads as zero bytes rather than as whatever
    // the target held, and marks the input damaged.
    unsigned char bytes[sizeof(T)] = {};
    bool complete = read(bytes, sizeof(T)) == static_cast<long long>(sizeof(T));
    if (!complete)
        markFailed();
    // Mirrors `writeBinary`; both depend on the same `swapBytes`.
    if (swapBytes)
        std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return complete;
}

// Integers of every width share the "integer" element; its text is the signed value.
template<typename T> Stream& Stream::writeInteger(T value)
{
    if (mode == StreamModeBinary)
        return writeBinary(value);
    if (mode == StreamModeXML)
        writeXMLValue("integer", formatInteger(static_cast<long long>(value)));
    // In a mode that is neither binary nor XML nothing is written.
    return *this;
}

template<typename T> Stream& Stream::readInteger(T& value)
{
    if (mode == StreamModeBinary) {
        readBinary(value);
    } else if (mode == StreamModeXML) {
        std::string text = readXMLValueText();
        // Narrower types are parsed as 32 bits and then cast, which undoes the signed text of an
        // unsigned int: "-1" becomes 4294967295 again.
        if constexpr (sizeof(T) == 8)
            value = static_cast<T>(parseInteger64(text));
        else
            value = static_cast<T>(parseInteger32(text));
    }
    return *this;
}

Stream& Stream::operator<<(bool value)
{
    // A bool takes two bytes in the binary form, so the reader must fetch a 16-bit word as well.
    if (mode == StreamModeBinary)
        return writeBinary<uint16_t>(value ? 1 : 0);
    return writeInteger<int>(value ? 1 : 0);
}

Stream& Stream::operator<<(char value)
{
    // Whether plain `char` is signed differs between platforms; the cast makes the byte 0xFF the
    // text "-1" on all of them.
    return writeInteger(static_cast<signed char>(value));
}

Stream& Stream::operator<<(signed char value)
{
    return writeInteger(value);
}

Stream& Stream::operator<<(unsigned char value)
{
    return writeInteger(value);
}

Stream& Stream::operator<<(short value)
{
    return writeInteger(value);
}

Stream& Stream::operator<<(unsigned short value)
{
    return writeInteger(value);
}

Stream& Stream::operator<<(int value)
{
    return writeInteger(value);
}

Stream& Stream::operator<<(unsigned int value)
{
    if (mode == StreamModeBinary)
        return writeBinary(value);
    // The text is the 32 bits read as signed: 4294967295 is "-1".
    return writeInteger(static_cast<int32_t>(value));
}

Stream& Stream::operator<<(long long value)
{
    return writeInteger(value);
}

Stream& Stream::operator<<(float value)
{
    if (mode == StreamModeBinary)
        return writeBinary(value);
    // XML has no element for floats: they share "double", and the reader goes through a double
    // too.
    return *this << static_cast<double>(value);
}

Stream& Stream::operator<<(double value)
{
    if (mode == StreamModeBinary)
        return writeBinary(value);
    if (mode == StreamModeXML)
        writeXMLValue("double", formatFixed15(value));
    return *this;
}

Stream& Stream::operator<<(const Date& date)
{
    // The order of the six fields is part of the format and must match the reading operator.
    return *this << date.second << date.minute << date.hour << date.day << date.month << date.year;
}

Stream& Stream::operator>>(bool& value)
{
    if (mode == StreamModeBinary) {
        uint16_t word = 0;
        readBinary(word);
        // Any word other than 0 reads as true, not just the 1 that is written.
        value = word != 0;
    } else if (mode == StreamModeXML) {
        int number = 0;
        readInteger(number);
        value = number != 0;
    }
    return *this;
}

Stream& Stream::operator>>(char& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(signed char& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(unsigned char& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(short& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(unsigned short& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(int& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(unsigned int& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(long long& value)
{
    return readInteger(value);
}

Stream& Stream::operator>>(float& value)
{
    if (mode == StreamModeBinary) {
        readBinary(value);
    } else if (mode == StreamModeXML) {
        double wide = 0;
        *this >> wide;
        value = static_cast<float>(wide);
    }
    return *this;
}

Stream& Stream::operator>>(double& value)
{
    if (mode == StreamModeBinary)
        readBinary(value);
    else if (mode == StreamModeXML)
        value = parseDouble(readXMLValueText());
    return *this;
}

Stream& Stream::operator>>(Date& date)
{
    return *this >> date.second >> date.minute >> date.hour >> date.day >> date.month >> date.year;
}

// Payloads

Stream& Stream::operator<<(const Object* object)
{
    // Writes the payload alone, without type or header. A null object leaves no trace in the
    // output, so the reader has to know that nothing is there.
    if (object)
        object->serialize(*this);
    return *this;
}

Stream& Stream::operator<<(const Object& object)
{
    object.serialize(*this);
    return *this;
}

Stream& Stream::operator>>(Object* object)
{
    // Fills an object that exists already; for null nothing is consumed from the stream.
    if (object)
        object->deserialize(*this);
    return *this;
}

Stream& Stream::operator>>(Object& object)
{
    object.deserialize(*this);
    return *this;
}

// XML primitives

void Stream::writeXMLIndent()
{
    if (xmlDepth <= 0)
        return;
    std::string tabs(size_t(xmlDepth), '\t');
    write(tabs.data(), static_cast<long long>(tabs.size()));
}

void Stream::writeXMLValue(const char* elementName, const std::string& text)
{
    // The line is put together first and goes out in a single write. The text is not escaped here,
    // so callers must pass it ready: at depth 2, "integer" and "42" give two tabs and
    // <integer>42</integer>.
    std::string line(size_t(std::max(xmlDepth, 0)), '\t');
    line += '<';
    line += elementName;
    line += '>';
    line += text;
    line += "</";
    line += elementName;
    line += ">\n";
    write(line.data(), static_cast<long long>(line.size()));
}

void Stream::writeXMLBlock(String name, const String& value)
{
    writeXMLValue(name.asCString().c_str(), value.asCStringEscape(true));
}

std::string Stream::readXMLValueText()
{
    // The element's name is not compared with an expected one: whichever element comes next
    // supplies the value.
    return readXMLBlock(nullptr).asCString();
}

String Stream::readXMLBlock(String* name)
{
    // Passes over indentation and line ends up to the next tag. If the input ends here or further
    // down, the result is an empty text and `name` is left as it was.
    char c = 0;
    do {
        if (read(&c, 1) != 1)
            return {};
    } while (c != '<');

    std::string tag;
    for (;;) {
        if (read(&c, 1) != 1)
            return {};
        if (c == '>')
            break;
        tag += c;
    }

    // The first occurrence of the element's own closing tag ends it, nested elements included.
    std::string closing = "</" + tag + ">";
    // The closing tag is looked for only after a ">". An element nested in one of the same name
    // ends the outer one early: <a><a>x</a></a> yields "<a>x".
    std::string content;
    do {
        if (read(&c, 1) != 1)
            return {};
        content += c;
    } while (c != '>' || !endsWith(content, closing));
    content.resize(content.size() - closing.size());

    if (name)
        *name = String(tag.c_str());
    String text;
    // Unescaped only after the closing tag was found and cut off, so that escaped characters in
    // the value cannot end the element.
    text.assignCStringUnescape(content);
    return text;
}

String Stream::findNextXMLBlockType(bool consume)
{
    long long start = position();
    char c = 0;
    do {
        if (read(&c, 1) != 1)
            return {};
    } while (c != '<');

    std::string tag;
    for (;;) {
        if (read(&c, 1) != 1)
            return {};
        if (c == '>')
            break;
        tag += c;
    }
    // Going back lets the caller look at a tag and still have the whole element read afterwards.
    // When the input ends before a tag is complete, the position is not put back.
    if (!consume)
        setPosition(start, StreamFromStart);
    return String(tag.c_str());
}

// Framing

void Stream::writeObject(const Object* object)
{
    if (!object)
        return;
    if (mode == StreamModeBinary) {
        // The binary frame is four magic bytes, the four-byte type code and then the payload.
        write(binaryMagic, sizeof binaryMagic);
        *this << static_cast<unsigned int>(object->typeAsID());
        object->serialize(*this);
    } else if (mode == StreamModeXML) {
        write(xmlHeader.data(), static_cast<long long>(xmlHeader.size()));
        object->serialize(*this);
        write(xmlTrailer.data(), static_cast<long long>(xmlTrailer.size()));
    }
}

Object* Stream::readObject()
{
    // Failures and refused types of an earlier read must not count against this one.
    clearFailure();
    m_refusedTypeError = String();
    long long start = position();
    // Set before the type code is read. `mode` keeps the form that was found, since the object's
    // own reading depends on it.
    mode = StreamModeBinary;

    unsigned char magic[4] = {};
    if (read(magic, sizeof magic) == static_cast<long long>(sizeof magic) && std::memcmp(magic, binaryMagic, sizeof magic) == 0) {
        unsigned int typeCode = 0;
        if (!readBinary(typeCode))
            return nullptr;
        // Null for an unknown type as well as for a refused one; only the latter leaves an error
        // text.
        Object* object = newReadableObject(typeCode);
        if (!object)
            return nullptr;
        object->deserialize(*this);
        return takeIfSound(object);
    }

    // Fewer than four bytes count as an XML text without root element.
    setPosition(start, StreamFromStart);
    mode = StreamModeXML;
    return readXMLObject();
}

Object* Stream::newReadableObject(ObjectTypeID typeCode)
{
    // The list is asked before the object is created, so a refused type is never constructed.
    // Without a list nothing is refused.
    if (m_readableTypes && !m_readableTypes->allows(typeCode)) {
        refuseType(typeCodeText(typeCode));
        return nullptr;
    }
    return Object::newByType(typeCode);
}

Object* Stream::newReadableObject(const String& elementName)
{
    if (m_readableTypes) {
        ObjectTypeID typeCode = Object::typeIDForElementName(elementName);
        // A name that belongs to no class is not an error: nothing is recorded, and
        // `readXMLObject` skips the element.
        if (typeCode == 0)
            return nullptr;
        if (!m_readableTypes->allows(typeCode)) {
            refuseType(elementName);
            return nullptr;
        }
    }
    return Object::newByType(elementName);
}

void Stream::refuseType(const String& name)
{
    // The quotes keep a name from being taken for part of a longer one: "Text" is not found in a
    // list that holds only "TextBox".
    std::string quoted = "\"" + name.asCString() + "\"";
    std::string error = m_refusedTypeError.asCString();
    if (error.find(quoted) != std::string::npos)
        return;
    error += error.empty() ? "the file holds objects of a kind it may not hold: " : ", ";
    m_refusedTypeError = String((error + quoted).c_str());
}

// Takes over the object: it goes on to the caller, or is deleted when something failed while it
// was read, so that no half-filled object gets out.
Object* Stream::takeIfSound(Object* object)
{
    if (!hasFailed())
        return object;
    deleteObject(object);
    return nullptr;
}

bool Stream::skipToRootElement()
{
    // The declaration, and anything else before the root element, is passed over.
    while (position() < size()) {
        long long before = position();
        // Looks for the name inside the tag, because the tag also carries the version attribute.
        if (findNextXMLBlockType(true).find(rootElementName) >= 0)
            return true;
        // A read that no longer moves forward would otherwise loop here for ever.
        if (position() == before)
            return false;
    }
    return false;
}

Object* Stream::readXMLObject()
{
    if (!skipToRootElement())
        return nullptr;
    while (position() < size()) {
        long long before = position();
        // Only looked at, not consumed: `deserialize` starts in front of the object's own tag.
        String tag = findNextXMLBlockType(false);
        // The closing root tag: the root is empty.
        if (tag.find(rootElementName) >= 0)
            return nullptr;
        // The first element that yields an object is the result; whatever follows it in the root
        // is not read.
        if (Object* object = newReadableObject(tag)) {
            object->deserialize(*this);
            return takeIfSound(object);
        }
        // An element of a class this program does not know is passed over whole, so that its
        // inner elements are not taken for the object.
        if (isStandaloneTag(tag))
            findNextXMLBlockType(true);
        else
            readXMLBlock(nullptr);
        // Neither way of skipping moved forward, so another round would see the same tag again.
        if (position() == before)
            return nullptr;
    }
    return nullptr;
}

} // namespace orvel
