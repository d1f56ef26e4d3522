#pragma once

#include "core/String.h"
#include "metadata/MetadataFields.h"
#include "metadata/PreviewMetadata.h"
#include "metadata/XMPEntryType.h"
#include "render/Canvas.h"

#include <map>
#include <string>
#include <vector>

// The toolkit's opaque handles, declared as its C header does, so that users of this header
// need not see the toolkit.
typedef struct _Xmp* XmpPtr;
typedef struct _XmpFile* XmpFilePtr;

namespace orvel {

class Canvas;
class Data;

// The program's one bridge to the XMP toolkit (exempi): starting and stopping it, reading
// XMP packets from memory, from files and from their ".xmp" sidecars into metadata entries,
// and reading the thumbnails that files carry. Static operations only; no state is kept
// between calls, and the reads may run on several threads at once.
//
// No toolkit error leaves a read: each answers false instead, keeping the entries it
// appended before.
class XMPManager {
public:
    XMPManager() = delete;

    // Both halves of the toolkit (exempi starts them in one call). Called first at start-up.
    static bool init();
    static void cleanup();
    static bool isInitialized();

    // The file a.jpg has the sidecar a.xmp beside it; a name without extension (README, or
    // .profile, whose "." only leads it) gets ".xmp" after it whole. Every sidecar path is
    // formed here.
    static String sidecarPath(const String& path);

    // Opens the file (path as the system knows it) with the smart handler, and failing that by
    // packet scanning. `flags` are the read flags (XMP_OPEN_*).
    static bool openFile(const char* path, unsigned flags, XmpFilePtr files);

    // One property: nothing, its entry, or its entry followed by its IPTC-IIM twin.
    static void propertyToPreviewMetadata(XMPEntryType entryType, PreviewMetadataType kind, int fieldId,
        const char* namespaceURI, const char* structName, const char* propertyName,
        std::vector<PreviewMetadata>& out, XmpPtr meta);

    // Every known property of a parsed packet, in table order.
    static bool extractToPreviewMetadata(XmpPtr meta, std::vector<PreviewMetadata>& out);
    // A packet held in memory; false, appending nothing, when it does not parse.
    static bool extractToPreviewMetadata(const char* packet, int length, std::vector<PreviewMetadata>& out);
    // The sidecar's entries, then those of the file's own packet. True only when the file's
    // own packet was read.
    static bool extractToPreviewMetadata(String path, std::vector<PreviewMetadata>& out);

    // The sidecar's text as it stands, or else the file's packet serialised again.
    static bool extractXMP(String path, std::string& text);

    // The JPEG thumbnail held base64-encoded in the file's packet ("xmp:Thumbnails[1]").
    static bool extractThumbnail(String path, Canvas* canvas);
    // The file's own Photoshop thumbnail resource.
    static bool extractGlobalThumbnail(String path, Canvas* canvas);
    // Decodes the image in `data` from its position (`format` a FREE_IMAGE_FORMAT) into the
    // canvas, which changes only when the image loads; an image declaring more pixels than
    // `maxPixels` is refused before it is decoded.
    static bool bufferToCanvas(int format, Data& data, Canvas* canvas, int64_t maxPixels = Canvas::maxStoredPixels);
    // An embedded thumbnail (Photoshop's resource, 160 pixels a side when made by it; EXIF's and
    // XMP's, a few hundred at most) holds a small picture: a larger one is damaged or crafted.
    static constexpr int64_t maxEmbeddedThumbnailPixels = 2048 * 2048;

    // Writing a metadata record's field map (field id -> value key) as XMP. A field with a value
    // replaces its property, an empty value removes it, a field not in the map leaves its
    // property alone, and so does every property no field writes.
    static void updateWithMetadata(XmpPtr meta, const MetadataFields& fields);
    // The sidecar of the file; a missing one is created unless `onlyWhenPresent`. False when
    // it is missing and must stay so, cannot be read or parsed, or cannot be written; the old
    // sidecar is then unchanged.
    static bool updateSidecarMetadata(String path, const MetadataFields& fields, bool onlyWhenPresent);
    // The packet inside the file (and its sidecar when there is one), or, when the file cannot
    // take it safely, its sidecar, created when needed (MetadataFileWriter). True when the
    // file's packet or its sidecar took the fields.
    static bool updateWithMetadata(String path, const MetadataFields& fields);

private:
    // The read flags of an operation: off the main thread the toolkit is told it works in
    // the background.
    static unsigned readFlags(unsigned extraInBackground);
    static bool readPacketOfFile(const String& path, unsigned flags, XmpPtr meta);
    static bool readSidecar(const String& sidecar, std::string& bytes);
};

} // namespace orvel
