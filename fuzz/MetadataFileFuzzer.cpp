// Files whose metadata the writer rewrites: their JPEG segments, PNG chunks and TIFF directory are
// walked, their XMP packet edited, and the file rebuilt. Whatever the bytes, an edit leaves a
// packet that reads again; the writer takes it only when every property it did not name kept its
// bytes (checked here as the writer checks it); a rebuilt file's segments walk again. The same
// bytes read from a file, as the writer reads them, give the same packets: a length the file
// declares is never taken for memory beyond the file's own (the run's malloc limit shows it).
#include "FuzzInputFile.h"
#include "metadata/ByteSource.h"
#include "metadata/FileByteSource.h"
#include "metadata/FileSplice.h"
#include "metadata/JpegMetadataSegments.h"
#include "metadata/PngMetadataChunks.h"
#include "metadata/TiffMetadataTag.h"
#include "metadata/XMPPacketEditor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orvel;

namespace {

XMPPropertyName named(const char* ns, const char* prefix, const char* local)
{
    XMPPropertyName name;
    name.namespaceURI = ns;
    name.prefix = prefix;
    name.localName = local;
    return name;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The packet edited as a write would; false when it was refused.
bool editPacket(const std::string& packet, std::string& edited)
{
    XMPPacketEditor editor;
    std::string reason;
    if (!editor.load(packet, reason))
        return false;
    auto before = editor.propertySources();
    XMPPropertyName rating = named("http://ns.adobe.com/xap/1.0/", "xmp", "Rating");
    XMPPropertyName subject = named("http://purl.org/dc/elements/1.1/", "dc", "subject");
    XMPPropertyName title = named("http://purl.org/dc/elements/1.1/", "dc", "title");
    XMPPropertyName city = named("http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", "Iptc4xmpCore", "CiAdrCity");
    city.structNamespaceURI = city.namespaceURI;
    city.structPrefix = city.prefix;
    city.structLocalName = "CreatorContactInfo";
    editor.setSimple(rating, "3");
    editor.setArray(subject, { "a", "<b&>" }, XMPPacketEditor::ArrayKind::Bag);
    editor.setDefaultLanguageText(title, "T");
    editor.setSimple(city, "C");
    editor.remove(named("http://ns.adobe.com/photoshop/1.0/", "photoshop", "City"));
    XMPPacketEditor again;
    require(again.load(editor.text(), reason));
    auto after = again.propertySources();
    for (const auto& [key, source] : before) {
        bool named = key.find("/xap/1.0/ Rating") != std::string::npos || key.find("elements/1.1/ subject") != std::string::npos
            || key.find("elements/1.1/ title") != std::string::npos || key.find("CreatorContactInfo") != std::string::npos
            || key.find("photoshop/1.0/ City") != std::string::npos;
        if (named)
            continue;
        bool kept = false;
        auto [begin, end] = after.equal_range(key);
        for (auto each = begin; each != end; ++each)
            kept = kept || each->second == source;
        // The writer refuses such an edit and leaves the file as it was.
        if (!kept)
            return false;
    }
    edited = editor.text();
    return true;
}

// The readers through the file source agree with their reads of the same bytes in memory.
void readThroughFile(const uint8_t* data, size_t size, const std::string& bytes)
{
    static const FuzzInputFile input("metadata");
    FileByteSource file;
    std::string reason;
    if (!input.hold(data, size) || !file.open(input.path(), reason))
        return;
    MemoryByteSource memory(bytes);
    PngMetadataChunks fromFile, fromMemory;
    bool pngRead = fromFile.parse(file, reason);
    require(pngRead == fromMemory.parse(memory, reason));
    require(!pngRead || fromFile.xmpPacket() == fromMemory.xmpPacket());
    TiffMetadataTag tiffFromFile, tiffFromMemory;
    bool tiffRead = tiffFromFile.parse(file, reason);
    require(tiffRead == tiffFromMemory.parse(memory, reason));
    require(!tiffRead || tiffFromFile.xmpPacket() == tiffFromMemory.xmpPacket());
    JpegMetadataSegments jpeg;
    if (jpeg.read(file, reason)) {
        JpegMetadataSegments whole;
        require(whole.parse(bytes, reason) && whole.xmpPacket() == jpeg.xmpPacket());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    readThroughFile(data, size, bytes);
    std::string reason, out, packet;
    editPacket(bytes, packet);
    JpegMetadataSegments jpeg;
    if (jpeg.parse(bytes, reason)) {
        std::string edited;
        const std::string& old = jpeg.xmpPacket();
        std::vector<uint8_t> resources = jpeg.photoshopResources();
        if (jpeg.rebuild(editPacket(old, edited) ? &edited : &old, &resources, out, reason)) {
            JpegMetadataSegments rebuilt;
            require(rebuilt.parse(out, reason));
            require(rebuilt.photoshopResources() == resources);
        }
    }
    MemoryByteSource source(bytes);
    PngMetadataChunks png;
    FileSplice pngSplice(source.size());
    if (png.parse(source, reason)) {
        png.rebuild("<x/>", pngSplice);
        require(pngSplice.applyTo(source, out));
        PngMetadataChunks rebuilt;
        require(rebuilt.parse(MemoryByteSource(out), reason) && rebuilt.xmpPacket() == "<x/>");
    }
    TiffMetadataTag tiff;
    FileSplice tiffSplice(source.size());
    const std::string record("\x1C\x02\x5A\x00\x01X\x1C\x02\x00\x00\x02\x00\x04", 13);
    for (const std::string packet : { "<x/>", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>" }) {
        for (const std::string* iptc : { (const std::string*)nullptr, &record }) {
            if (!tiff.parse(source, reason))
                break;
            // Resources of the same size, as a new digest gives them.
            std::string resources = tiff.photoshopResources();
            std::reverse(resources.begin(), resources.end());
            const std::string* photoshop = iptc && !resources.empty() ? &resources : nullptr;
            if (tiff.rebuild(&packet, iptc, tiffSplice, reason, photoshop)) {
                require(tiffSplice.applyTo(source, out));
                TiffMetadataTag rebuilt;
                require(rebuilt.parse(MemoryByteSource(out), reason) && rebuilt.xmpPacket() == packet);
                // The record comes back padded to whole values of its tag's type.
                require(!iptc || rebuilt.iptcRecord().compare(0, iptc->size(), *iptc) == 0);
                require(!photoshop || rebuilt.photoshopResources() == resources);
            }
            tiffSplice = FileSplice(source.size());
        }
    }
    return 0;
}
