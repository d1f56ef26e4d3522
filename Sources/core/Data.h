#pragma once

#include "core/Object.h"
#include "core/Stream.h"
#include "core/String.h"

namespace orvel {

// A byte buffer that is at the same time an in-memory Stream: objects are serialised into a
// Data and read back from it, and images and chunks travel in Data objects.
//
// It either owns its buffer or wraps the creator's memory (`wrap`), which it never resizes or
// frees. Writes past the end grow an owned buffer geometrically, so a stream written a few
// bytes at a time costs linear time; setSize() allocates exactly what it is given.
class Data : public Object, public Stream {
public:
    Data() = default;
    Data(const void* bytes, long long size, bool wrap);
    ~Data() override;

    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // Replaces the content by a copy of `size` bytes; the position is only clamped. Nothing
    // happens on a wrapped buffer.
    virtual void assign(const void* bytes, long long size);
    // Appends the hexadecimal text form: `indent` tabs, the prefix, the size as 8 hexadecimal
    // digits, then the bytes as pairs of digits, a line feed and the indent before every
    // `bytesPerLine`-th byte.
    virtual void binhexTo(String& out, int indent, int bytesPerLine, const String* prefix) const;
    // Reads the text form from `from` on. False, with the bytes found so far, when the text is
    // damaged: a size it cannot hold or pairs missing.
    virtual bool assignBinhexed(const String& text, int from);
    // The zipped block: "PMOC", the size as 32-bit big-endian, then a zlib stream. False when
    // zipping does not make the content smaller than three times its size (0 to 3 bytes).
    virtual bool zipTo(Data* target) const;
    // False, with this Data unchanged, unless `source` is a whole zipped block that inflates to
    // exactly the size its header declares.
    virtual bool assignZipped(const Data* source);

    long long read(void* bytes, long long count) override;
    long long write(const void* bytes, long long count) override;
    void setPosition(long long offset, StreamRelative relative) override;
    long long position() const override { return m_position; }
    long long size() const override { return m_size; }
    // Negative counts as 0; 0 frees the buffer. A wrapped buffer keeps its size.
    void setSize(long long size) override;
    // Room for `size` bytes, so that writes up to there do not move the buffer; the size stays.
    // False when the room cannot be had; a wrapped buffer never grows.
    bool reserve(long long size);
    // `count` bytes more at the end, left for the caller to fill (from other threads too, as
    // long as nothing else touches the stream meanwhile); the position moves past them. Null
    // when the room cannot be had.
    uint8_t* appendRoom(long long count);

    uint8_t* bytes() { return m_bytes; }
    const uint8_t* bytes() const { return m_bytes; }
    bool wrapsForeignBuffer() const { return m_foreignBuffer; }

    // The serialiser writes the bytes zipped when this is set and zipping succeeds.
    bool compressOnSerialize { true };
    // The deflate level of `zipTo`. Any level inflates alike, so stored blocks stay readable
    // whatever level wrote them; pixels, which deflate little, take `fastCompressionLevel`.
    static constexpr int defaultCompressionLevel = 6;
    static constexpr int fastCompressionLevel = 1;
    int compressionLevel { defaultCompressionLevel };
    // Set (the bytes of a row) for 32-bit pixels, which `zipTo` then codes with the pixel coder
    // (PixelDeflater) in place of zlib: a photograph's as small as zlib's fast level in a
    // third of its time, a drawing's smaller than zlib's in half of it. Set for the pixels of
    // previews.
    long long pixelRowBytes { 0 };

    // One-shot zlib conversions of whole buffers, deflate at `level` with the zlib wrapper.
    // `targetSize` holds the
    // room of `target` and receives the bytes produced. 0 (Z_OK) only when the whole stream
    // fitted; otherwise a zlib error (Z_BUF_ERROR when the room ran out).
    static int compress(const void* source, long long sourceSize, void* target, long long& targetSize,
        int level = defaultCompressionLevel);
    static int uncompress(const void* source, long long sourceSize, void* target, long long& targetSize);

    Object* clone() const override;
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    // The text form with no indent and 16 bytes per line.
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("DATA"); }

private:
    // The zlib stream of the bytes into `target`, whose room `produced` holds and then the
    // bytes written; false when it does not fit.
    bool deflateInto(uint8_t* target, long long& produced) const;
    void freeBuffer();
    void readBinary(Stream&);
    void readXML(Stream&);

    long long m_position { 0 };
    long long m_size { 0 };
    long long m_capacity { 0 };
    uint8_t* m_bytes { nullptr };
    bool m_foreignBuffer { false };
};

} // namespace orvel
