/*
 * Builds test input in memory and on disk: small encoded images, JPEGs whose header declares
 * another size, XMP packets as text, and base64. An image goes from a FreeImage bitmap through a
 * memory stream into a byte vector, which writeFile can store. Packet text is composed from the
 * inside out, with langAlt and bag giving property elements for the body of packet, and
 * embedPacket then puts the result into a file that already exists. No state is kept between
 * calls.
 */
#pragma once

#include <FreeImage.h>
#include <algorithm>
#include <cstdint>
#include <exempi/xmp.h>
#include <fstream>
#include <string>
#include <vector>

// Fixtures made by the tests themselves: images encoded by FreeImage, packets embedded by the
// XMP toolkit.
namespace MetadataFixtures {

using Bytes = std::vector<uint8_t>;

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeFile(const std::string& path, const std::string& text)
{
    writeFile(path, Bytes(text.begin(), text.end()));
}

// A solid-coloured image of the given bits per pixel (24 colour, 8 grey), encoded.
inline Bytes encodeImage(FREE_IMAGE_FORMAT format, int width, int height, RGBQUAD color, int bpp = 24)
{
    // The bitmap starts at 24 bits even for grey output, so the RGB colour can be filled in first
    // and turned into a grey level by the conversion.
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    FreeImage_FillBackground(bitmap, &color);
    if (bpp == 8) {
        FIBITMAP* grey = FreeImage_ConvertToGreyscale(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = grey;
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, bitmap, memory, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    // The acquired pointer refers to the stream's own buffer, so the bytes are copied out before
    // the stream is closed.
    FreeImage_AcquireMemory(memory, &data, &size);
    Bytes bytes(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

inline Bytes jpeg(int width, int height, uint8_t red = 200, uint8_t green = 40, uint8_t blue = 40)
{
    RGBQUAD color {};
    color.rgbRed = red;
    color.rgbGreen = green;
    color.rgbBlue = blue;
    return encodeImage(FIF_JPEG, width, height, color);
}

// The JPEG with its frame header (baseline or progressive) declaring `width` x `height`; the
// picture's data stays as it was. Unchanged when no frame header is found.
inline Bytes declaringSize(Bytes jpeg, int width, int height)
{
    // The scan starts behind the two-byte start marker, and its bound keeps at + 8, the last byte
    // written, inside the data. After the marker come two length bytes and one precision byte,
    // then height before width, high byte first: a height of 300 is stored as 01 2C.
    for (size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            jpeg[at + 5] = uint8_t(height >> 8);
            jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8);
            jpeg[at + 8] = uint8_t(width);
            break;
        }
    }
    return jpeg;
}

// An RDF packet holding `body` (property elements inside one rdf:Description).
inline std::string packet(const std::string& body)
{
    // The body is inserted as it is, so its text must already be escaped for XML and may use only
    // the prefixes declared here or declare its own.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\" "
           "xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
           "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\">"
        + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

inline std::string langAlt(const std::string& property, const std::string& text)
{
    return "<" + property + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + text + "</rdf:li></rdf:Alt></" + property
        + ">";
}

inline std::string bag(const std::string& property, const std::vector<std::string>& items)
{
    std::string xml = "<" + property + "><rdf:Bag>";
    for (const std::string& item : items)
        xml += "<rdf:li>" + item + "</rdf:li>";
    return xml + "</rdf:Bag></" + property + ">";
}

// Puts the packet into the file through the toolkit; false when it cannot.
inline bool embedPacket(const std::string& path, const std::string& rdf)
{
    XmpPtr meta = xmp_new(rdf.data(), rdf.size());
    if (!meta)
        return false;
    // Opening for update is what allows a packet to be put. The toolkit writes the file when it is
    // closed, so callers should read it only after this function returns.
    XmpFilePtr file = xmp_files_open_new(path.c_str(), XmpOpenFileOptions(XMP_OPEN_FORUPDATE | XMP_OPEN_USESMARTHANDLER));
    bool done = file && xmp_files_can_put_xmp(file, meta) && xmp_files_put_xmp(file, meta);
    if (file) {
        xmp_files_close(file, XMP_CLOSE_NOOPTION);
        xmp_files_free(file);
    }
    xmp_free(meta);
    return done;
}

inline std::string base64(const Bytes& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        // One byte left gives two characters and two pads, two bytes left give three and one pad.
        // "Ma" makes the group 0x4D6100, whose six-bit pieces 19, 22 and 4 give "TWE=".
        size_t characters = std::min<size_t>(4, bytes.size() - i + 1);
        for (size_t c = 0; c < 4; ++c)
            text += c < characters ? alphabet[(group >> (18 - 6 * c)) & 63] : '=';
    }
    return text;
}

} // namespace MetadataFixtures
