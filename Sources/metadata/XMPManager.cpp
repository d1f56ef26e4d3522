#include "metadata/XMPManager.h"

#include "metadata/FileByteSource.h"
#include "metadata/JpegMetadataSegments.h"
#include "metadata/TiffMetadataTag.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPNamespaces.h"
#include "metadata/XMPReadSubset.h"
#include "metadata/XMPReadTable.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "platform/linux/PNGChunkWalk.h"
#include "platform/linux/SystemInfo.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

namespace orvel {

namespace {

std::atomic<bool> initialized { false };

String stringFromUTF8(const std::string& utf8)
{
    String text;
    text = utf8;
    return text;
}

// Counted by asking for each index in turn: the toolkit's C interface has no count, and an
// item that is there but cannot be read as text still counts, as it does for the toolkit.
int countArrayItems(XmpPtr meta, const char* namespaceURI, const std::string& path)
{
    int count = 0;
    while (count < INT_MAX
        && xmp_has_property(meta, namespaceURI, (path + "[" + std::to_string(count + 1) + "]").c_str()))
        ++count;
    return count;
}

bool readArrayValue(XmpPtr meta, const char* namespaceURI, const std::string& path, std::string& value)
{
    int count = countArrayItems(meta, namespaceURI, path);
    if (count <= 0)
        return false;
    for (int index = 1; index <= count; ++index) {
        XMPStringHandle item;
        if (!item || !xmp_get_array_item(meta, namespaceURI, path.c_str(), index, item.get(), nullptr))
            continue;
        if (!value.empty())
            value += ';';
        value += item.text();
    }
    // The entry exists whenever the array has items, even when none of them gave text.
    return true;
}

bool readValue(XMPEntryType entryType, XmpPtr meta, const char* namespaceURI, const std::string& path,
    std::string& value)
{
    XMPStringHandle text;
    if (!text)
        return false;
    switch (entryType) {
    case XMPEntry_Simple: {
        uint32_t options = 0;
        if (!xmp_get_property(meta, namespaceURI, path.c_str(), text.get(), &options))
            return false;
        // Packets that follow the schema hold "dc:date" and others as arrays: an array's own
        // value is empty, its items are the value.
        if (XMP_IS_PROP_ARRAY(options))
            return readArrayValue(meta, namespaceURI, path, value);
        value = text.text();
        return true;
    }
    case XMPEntry_Array:
        return readArrayValue(meta, namespaceURI, path, value);
    case XMPEntry_LangAlt:
        if (!xmp_get_localized_text(
                meta, namespaceURI, path.c_str(), "x-default", "x-default", nullptr, text.get(), nullptr))
            return false;
        value = text.text();
        return true;
    case XMPEntry_Date:
    case XMPEntry_Integer:
        break;
    }
    return false;
}

// Smart handlers answer an empty packet for a file that holds none.
bool holdsProperties(XmpPtr meta)
{
    XmpIteratorPtr iterator = xmp_iterator_new(meta, nullptr, nullptr, XMP_ITER_PROPERTIES);
    if (!iterator)
        return false;
    bool found = xmp_iterator_next(iterator, nullptr, nullptr, nullptr, nullptr);
    xmp_iterator_free(iterator);
    return found;
}

// The packets a JPEG or TIFF file itself holds, parsed: the main one and a JPEG file's extended
// XMP. The toolkit's handlers of both put the IPTC block's values in place of the packet's own
// wherever the block's digest does not match it (another program changed the block), and fill
// in those the packet lacks: taken for the packet's own, the block's keywords would replace the
// packet's at the next keyword edit (and give a file without a packet one). False for a file
// of another kind or whose packets do not read: the toolkit's view is then all there is.
bool readOwnPackets(const String& path, XMPMetaHandle& main, XMPMetaHandle& extended, bool& hasExtended)
{
    std::string reason;
    FileByteSource file;
    std::string magic;
    if (!file.open(stringToASCIIPath(path), reason) || !file.readUpTo(0, 4, magic) || !main || !extended)
        return false;
    std::string packet, more;
    if (magic.compare(0, 3, "\xFF\xD8\xFF") == 0) {
        JpegMetadataSegments segments;
        if (!segments.read(file, reason))
            return false;
        packet = segments.xmpPacket();
        more = segments.extendedXMP();
    } else if (magic == std::string("II*\0", 4) || magic == std::string("MM\0*", 4)) {
        TiffMetadataTag tags;
        if (!tags.parse(file, reason))
            return false;
        packet = tags.xmpPacket();
    } else {
        return false;
    }
    if (!packet.empty() && !xmp_parse(main.get(), packet.data(), packet.size()))
        return false;
    hasExtended = !more.empty();
    return !hasExtended || xmp_parse(extended.get(), more.data(), more.size());
}

bool isSubjectRow(const XMPReadRow& row) { return row.fieldId == StaticMetadata_DCSUBJECT; }

// Each property as the file's own packets hold it; the toolkit's view only for the others.
bool extractOwnPackets(XmpPtr toolkitView, XmpPtr main, XmpPtr extended, std::vector<PreviewMetadata>& out)
{
    try {
        if (!registerXMPNamespaces())
            return false;
        for (const XMPReadRow& row : xmpReadTable()) {
            auto readFrom = [&](XmpPtr meta) {
                XMPManager::propertyToPreviewMetadata(row.entryType, row.kind, row.fieldId, row.namespaceURI,
                    row.structName, row.propertyName, out, meta);
            };
            size_t before = out.size();
            for (XmpPtr own : { main, extended })
                if (own && out.size() == before)
                    readFrom(own);
            // Keywords found only in the IPTC block are no packet keywords.
            if (out.size() == before && !isSubjectRow(row))
                readFrom(toolkitView);
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool XMPManager::init()
{
    if (initialized)
        return true;
    if (!xmp_init()) {
        fprintf(stderr, "XMP toolkit: cannot start (error %d); metadata in files is not read\n", xmp_get_error());
        return false;
    }
    initialized = true;
    return true;
}

void XMPManager::cleanup()
{
    if (initialized.exchange(false))
        xmp_terminate();
}

bool XMPManager::isInitialized() { return initialized; }

String XMPManager::sidecarPath(const String& path)
{
    String sidecar = path.withoutPathExtension();
    // A name whose only "." leads it (".profile") has no extension: cut there, every such file
    // of the folder would share the one sidecar ".xmp".
    if (sidecar.isEmpty() || sidecar.unitAt(sidecar.length() - 1) == '/')
        sidecar = path;
    sidecar += ".xmp";
    return sidecar;
}

unsigned XMPManager::readFlags(unsigned extraInBackground)
{
    if (ApplicationService::isMainThread())
        return XMP_OPEN_READ;
    return XMP_OPEN_READ | XMP_OPEN_INBACKGROUND | extraInBackground;
}

bool XMPManager::openFile(const char* path, unsigned flags, XmpFilePtr files)
{
    // The toolkit's handlers size their buffers by the lengths a PNG text chunk or a JPEG
    // file's extended XMP declares, before they read: a file of a hundred bytes could ask for
    // gigabytes.
    if (PNGChunkWalk::of(path).textRunsPast)
        return false;
    FileByteSource file;
    std::string reason;
    if (!file.open(path, reason) || !JpegMetadataSegments::lengthsFit(file, reason))
        return false;
    file.close();
    if (xmp_files_open(files, path, XmpOpenFileOptions(flags | XMP_OPEN_USESMARTHANDLER)))
        return true;
    return xmp_files_open(files, path, XmpOpenFileOptions(flags | XMP_OPEN_USEPACKETSCANNING));
}

void XMPManager::propertyToPreviewMetadata(XMPEntryType entryType, PreviewMetadataType kind, int fieldId,
    const char* namespaceURI, const char* structName, const char* propertyName, std::vector<PreviewMetadata>& out,
    XmpPtr meta)
{
    // A property the toolkit cannot read ends only its own row.
    try {
        std::string path = *structName ? std::string(structName) + "/" + propertyName : std::string(propertyName);
        if (!xmp_has_property(meta, namespaceURI, path.c_str()))
            return;
        std::string value;
        if (!readValue(entryType, meta, namespaceURI, path, value))
            return;
        PreviewMetadata entry { kind, fieldId, String(propertyName), stringFromUTF8(value) };
        out.push_back(entry);
        if (int twinId = iptcTwinOfField(fieldId)) {
            entry.type = PreviewMetadata_IPTC;
            entry.id = twinId;
            out.push_back(entry);
        }
    } catch (...) {
    }
}

bool XMPManager::extractToPreviewMetadata(XmpPtr meta, std::vector<PreviewMetadata>& out)
{
    try {
        if (!registerXMPNamespaces())
            return false;
        for (const XMPReadRow& row : xmpReadTable()) {
            propertyToPreviewMetadata(row.entryType, row.kind, row.fieldId, row.namespaceURI, row.structName,
                row.propertyName, out, meta);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool XMPManager::extractToPreviewMetadata(const char* packet, int length, std::vector<PreviewMetadata>& out)
{
    if (!packet || length <= 0)
        return false;
    XMPMetaHandle meta;
    std::string subset;
    if (size_t(length) >= XMPReadSubset::fromBytes && XMPReadSubset::of(std::string_view(packet, size_t(length)), subset)) {
        packet = subset.data();
        length = int(subset.size());
    }
    if (!meta || !xmp_parse(meta.get(), packet, size_t(length)))
        return false;
    return extractToPreviewMetadata(meta.get(), out);
}

bool XMPManager::readSidecar(const String& sidecar, std::string& bytes)
{
    File file;
    if (!file.open(sidecar, FileReadOnly, false, false))
        return false;
    long long size = file.size();
    // A packet is parsed in one buffer whose length is an int.
    if (size < 0 || size > INT_MAX)
        return false;
    try {
        bytes.resize(size_t(size));
    } catch (...) {
        return false;
    }
    // Only the bytes actually read count.
    long long got = size ? file.read(bytes.data(), size) : 0;
    bytes.resize(size_t(got > 0 ? got : 0));
    return true;
}

bool XMPManager::readPacketOfFile(const String& path, unsigned flags, XmpPtr meta)
{
    XMPFileHandle files;
    if (!files)
        return false;
    std::string systemPath = stringToASCIIPath(path);
    if (!openFile(systemPath.c_str(), flags, files.get()))
        return false;
    files.setOpen();
    return xmp_files_get_xmp(files.get(), meta) && holdsProperties(meta);
}

bool XMPManager::extractToPreviewMetadata(String path, std::vector<PreviewMetadata>& out)
{
    try {
        String sidecar = sidecarPath(path);
        std::string packet;
        if (File::exists(sidecar) && readSidecar(sidecar, packet))
            extractToPreviewMetadata(packet.data(), int(packet.size()), out);

        // The toolkit's handler gives up on a whole file whose EXIF it cannot match with some
        // packets (a tiff or exif property beside the file's EXIF, as digiKam and exiftool write
        // them): the packet's own properties are read all the same.
        XMPMetaHandle meta;
        bool toolkitRead = meta && readPacketOfFile(path, readFlags(0), meta.get());
        XMPMetaHandle main, extended;
        bool hasExtended = false;
        if (!readOwnPackets(path, main, extended, hasExtended))
            return toolkitRead && extractToPreviewMetadata(meta.get(), out);
        if (!toolkitRead && !holdsProperties(main.get()))
            return false;
        XMPMetaHandle nothing;
        return extractOwnPackets(toolkitRead ? meta.get() : nothing.get(), main.get(), hasExtended ? extended.get() : nullptr, out);
    } catch (...) {
        return false;
    }
}

bool XMPManager::extractXMP(String path, std::string& text)
{
    try {
        String sidecar = sidecarPath(path);
        if (File::exists(sidecar)) {
            // A sidecar that is there but unreadable stands for the file's XMP: the packet
            // inside the file is not tried.
            std::string bytes;
            if (!readSidecar(sidecar, bytes))
                return false;
            text.assign(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
            return true;
        }
        XMPMetaHandle meta;
        XMPStringHandle serialized;
        if (!meta || !serialized || !readPacketOfFile(path, readFlags(0), meta.get()))
            return false;
        if (!xmp_serialize_and_format(meta.get(), serialized.get(), XMP_SERIAL_USECOMPACTFORMAT, 0, "", "", 0))
            return false;
        text = serialized.text();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvel
