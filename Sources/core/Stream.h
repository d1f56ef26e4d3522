#pragma once

#include "core/Object.h"
#include "core/String.h"

#include <cstdint>
#include <initializer_list>

namespace orvel {

class Object;
class ReadableTypes;
struct Date;

enum StreamMode : int {
    StreamModeBinary = 0,
    StreamModeXML = 1,
};

// Origin of Stream::setPosition.
enum StreamRelative : int {
    StreamFromStart = 0,   // the offset is the new position
    StreamFromEnd = 1,     // new position = size - offset
    StreamFromCurrent = 2, // new position = position + offset
};

// An abstract byte stream and the carrier of the two forms objects are stored in: the binary
// form, big-endian on every host, and the XML form, an indented text whose elements are named
// after the registered classes. Subclasses supply the bytes (Data in memory, BufferedStream over
// a file, the chunk container).
//
// In the binary form `int`, `bool` and the other typed values have the widths of the stored
// form, not of this host: `bool` is 2 bytes, `int` 4, `long long` 8. `long` and `unsigned long`
// are 64-bit here but 4 bytes in the form, so they are not accepted at all: write `int32_t` /
// `uint32_t` for the form's 32-bit values and `long long` for 64-bit ones (`int64_t` is `long`
// on this host and would otherwise be cut to 4 bytes without a word).
//
// Readers run on input from other machines. A reader that finds the input damaged (a short
// binary read, a count larger than the bytes left, an unknown type inside a container, nesting
// deeper than maxReadNesting) marks the stream failed; readObject() then answers null.
class Stream {
public:
    // Deeper nesting of containers is taken for damage: it would otherwise exhaust the stack.
    static constexpr int maxReadNesting = 256;

    Stream();
    virtual ~Stream();

    Stream(const Stream&) = default;
    Stream& operator=(const Stream&) = default;

    // Raw bytes. The base class has no storage: it transfers nothing and reports 0.
    virtual long long read(void* bytes, long long count);
    virtual long long write(const void* bytes, long long count);
    virtual void setPosition(long long offset, StreamRelative relative);
    virtual long long position() const;
    virtual long long size() const;
    virtual void setSize(long long size);

    // XML primitives. An element holds one value on one line, indented by xmlDepth tabs.
    virtual void writeXMLBlock(String name, const String& value);
    // The text of the next element, unescaped; `name` (when given) receives its tag text.
    // Empty, with `name` unchanged, at the end of the stream.
    virtual String readXMLBlock(String* name);
    // The text of the next tag ("dictionary", "/list", "?xml ..."); with `consume` false the
    // position is put back, so that this serves as a peek. Empty at the end of the stream.
    virtual String findNextXMLBlockType(bool consume);
    virtual void writeXMLIndent();

    // One whole object with everything it holds, in the current form: the binary "OBHE" frame
    // or the XML document with the "OrvelStruct" root. The object must not be null.
    virtual void writeObject(const Object* object);
    // One whole object in whichever form the stream holds: a new floating object, or null for an
    // unknown type, an empty or missing root, the end of the stream or a damaged input.
    virtual Object* readObject();

    virtual void flushBuffer();
    // Flushes, then waits until the bytes are on the disk where the stream has one; false when
    // the stream has failed.
    virtual bool syncToDisk();

    // Typed values; each returns the stream so that they chain.
    Stream& operator<<(bool value);
    Stream& operator<<(char value);
    Stream& operator<<(signed char value);
    Stream& operator<<(unsigned char value);
    Stream& operator<<(short value);
    Stream& operator<<(unsigned short value);
    Stream& operator<<(int value);
    Stream& operator<<(unsigned int value);
    Stream& operator<<(long long value);
    Stream& operator<<(float value);
    Stream& operator<<(double value);
    Stream& operator<<(const Date& value);
    Stream& operator<<(long) = delete;
    Stream& operator<<(unsigned long) = delete;
    // A string literal would otherwise be written as a bool.
    Stream& operator<<(const char*) = delete;

    Stream& operator>>(bool& value);
    Stream& operator>>(char& value);
    Stream& operator>>(signed char& value);
    Stream& operator>>(unsigned char& value);
    Stream& operator>>(short& value);
    Stream& operator>>(unsigned short& value);
    Stream& operator>>(int& value);
    Stream& operator>>(unsigned int& value);
    Stream& operator>>(long long& value);
    Stream& operator>>(float& value);
    Stream& operator>>(double& value);
    Stream& operator>>(Date& value);
    Stream& operator>>(long&) = delete;
    Stream& operator>>(unsigned long&) = delete;

    // An object's payload alone (its serialize / deserialize), without type code or framing.
    // The object must not be null.
    Stream& operator<<(const Object* object);
    Stream& operator<<(const Object& object);
    Stream& operator>>(Object* object);
    Stream& operator>>(Object& object);

    // Damage found by a reader. readObject() clears it when it starts and answers null when a
    // reader set it.
    bool hasFailed() const { return m_failed; }
    void markFailed() { m_failed = true; }
    void clearFailure() { m_failed = false; }

    // Limits the classes readObject() and the containers build to `types`; null lets every
    // registered class be built. The set must outlive the reading.
    void setReadableTypes(const ReadableTypes* types) { m_readableTypes = types; }
    // A new object of the class registered under the type code or the XML element name, or
    // null when none is or the readable types leave it out. A class left out is recorded in
    // refusedTypeError(): in the XML form it is passed over, in the binary form it fails the read.
    Object* newReadableObject(ObjectTypeID typeCode);
    Object* newReadableObject(const String& elementName);
    // Names the classes the last readObject() refused; empty when it refused none.
    const String& refusedTypeError() const { return m_refusedTypeError; }

    // Bytes between the position and the end; 0 beyond the end.
    long long bytesLeft() const;
    // Whether `count` more bytes can be read; marks the stream failed when they cannot. Readers
    // call it before trusting a count from the input (a string length, a data size).
    bool expectBytes(long long count);
    // Whether every number read from the input is finite and within -limit..limit; marks the
    // stream failed when one is not. Readers call it before a number becomes a position, a size
    // or an integer.
    bool expectFinite(std::initializer_list<double> numbers, double limit);

    // Counts the nesting of container readers for as long as it lives. It is false, and the
    // stream is marked failed, when the input nests deeper than maxReadNesting; the reader then
    // reads nothing more:
    //     Stream::ReadNesting nesting(stream);
    //     if (!nesting)
    //         return;
    class ReadNesting {
    public:
        explicit ReadNesting(Stream& stream);
        ~ReadNesting();
        ReadNesting(const ReadNesting&) = delete;
        ReadNesting& operator=(const ReadNesting&) = delete;
        explicit operator bool() const { return m_entered; }

    private:
        Stream& m_stream;
        bool m_entered;
    };

    // Set when the host stores numbers least significant byte first: the binary form reverses
    // the bytes of every multi-byte number then.
    bool swapBytes;
    // StreamModeBinary or StreamModeXML (the default); with any other value the typed values,
    // the payloads and writeObject() transfer nothing. readObject() sets the form it finds.
    int mode { StreamModeXML };
    // Tabs written before each XML line; containers raise it around their elements.
    int xmlDepth { 0 };

private:
    template<typename T> Stream& writeBinary(T value);
    template<typename T> bool readBinary(T& value);
    template<typename T> Stream& writeInteger(T value);
    template<typename T> Stream& readInteger(T& value);
    void writeXMLValue(const char* elementName, const std::string& text);
    std::string readXMLValueText();
    Object* readXMLObject();
    // The object just read, or null (the object deleted) when a reader found the input damaged.
    Object* takeIfSound(Object* object);
    bool skipToRootElement();

    void refuseType(const String& name);

    bool m_failed { false };
    int m_readNesting { 0 };
    const ReadableTypes* m_readableTypes { nullptr };
    String m_refusedTypeError;
};

} // namespace orvel
