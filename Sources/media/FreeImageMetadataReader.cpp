/*
 * Turns the tags FreeImage attached to a decoded bitmap into catalogue entries. readEntries walks
 * the models in table order, passing each tag through tagEntry, which filters it and cleans its
 * texts, and then copies out the XMP packet. All of this happens under one process-wide lock.
 * Parsing the packet needs neither the bitmap nor the lock, so it comes after the unlock and its
 * entries land last.
 */
#include "media/FreeImageMetadataReader.h"

#include "core/Lock.h"
#include "core/Windows1252.h"
#include "metadata/XMPManager.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

struct ModelOfType {
    FREE_IMAGE_MDMODEL model;
    PreviewMetadataType type;
};

// The order of the rows is the order in which the entries are appended.
constexpr ModelOfType modelsInOrder[] = {
    { FIMD_EXIF_MAIN, PreviewMetadata_EXIF },
    { FIMD_EXIF_EXIF, PreviewMetadata_EXIF },
    { FIMD_EXIF_GPS, PreviewMetadata_EXIF },
    { FIMD_EXIF_MAKERNOTE, PreviewMetadata_EXIF },
    { FIMD_EXIF_INTEROP, PreviewMetadata_EXIF },
    { FIMD_IPTC, PreviewMetadata_IPTC },
};

// EXIF tags left out whatever model they come from: references and versions that say nothing
// alone, and the texts the catalogue reads from the file's own fields.
constexpr unsigned excludedEXIFTags[] = { 0x0001, 0x0003, 0x0011, 0x0088, 0x00A2, 0x00AD, 0x010E, 0x013B, 0x8298,
    0x83BB, 0x9000 };

constexpr int valueScanLength = 256;

// The first byte that is not a space decides alone: "  Canon" passes at "C" (67), while a value
// starting with a line feed (10) is refused whatever follows. Empty values and 256 leading spaces
// give false.
bool holdsReadableCharacter(const char* value)
{
    for (int i = 0; i < valueScanLength && value[i] != 0; ++i) {
        auto code = static_cast<unsigned char>(value[i]);
        if (code != ' ')
            return code >= 27 && code <= 253;
    }
    return false;
}

bool isExcluded(int type, unsigned id)
{
    // The numbers are EXIF tag numbers, so an IPTC tag that happens to share one is kept.
    return type == PreviewMetadata_EXIF
        && std::find(std::begin(excludedEXIFTags), std::end(excludedEXIFTags), id) != std::end(excludedEXIFTags);
}

// Control characters become spaces; the letters stay. A text that is not UTF-8 is read as
// Windows-1252, the form of the tags older cameras and programs write.
String printableText(const char* bytes)
{
    std::string text(bytes);
    // The comparison is unsigned because bytes from 128 up, as in accented letters, would be
    // negative in a signed char and be blanked as control characters.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 20)
            c = ' ';
    }
    return String(undeclaredTextAsUTF8(text.data(), text.size()).c_str());
}

void appendModel(FIBITMAP* bitmap, ModelOfType model, std::vector<PreviewMetadata>& entries)
{
    FITAG* tag = nullptr;
    FIMETADATA* walk = FreeImage_FindFirstMetadata(model.model, bitmap, &tag);
    if (!walk)
        return;
    while (tag) {
        PreviewMetadata entry;
        // FreeImage_TagToString returns a static buffer that the next call overwrites, which is
        // one reason for the lock; tagEntry copies the text before the walk moves on.
        if (FreeImageMetadataReader::tagEntry(model.type, FreeImage_GetTagID(tag), FreeImage_GetTagKey(tag),
                FreeImage_TagToString(model.model, tag, nullptr), entry))
            entries.push_back(std::move(entry));
        if (!FreeImage_FindNextMetadata(walk, &tag))
            break;
    }
    FreeImage_FindCloseMetadata(walk);
}

// The first XMP packet of the bitmap, copied out.
std::string xmpPacket(FIBITMAP* bitmap)
{
    FITAG* tag = nullptr;
    FIMETADATA* walk = FreeImage_FindFirstMetadata(FIMD_XMP, bitmap, &tag);
    if (!walk)
        return {};
    std::string packet;
    while (tag) {
        const void* value = FreeImage_GetTagValue(tag);
        if (FreeImage_GetTagLength(tag) > 0 && value) {
            // Copied by length, not as a terminated string, so that the packet stays usable once
            // the walk is closed and the lock released.
            packet.assign(static_cast<const char*>(value), FreeImage_GetTagLength(tag));
            break;
        }
        if (!FreeImage_FindNextMetadata(walk, &tag))
            break;
    }
    FreeImage_FindCloseMetadata(walk);
    return packet;
}

} // namespace

Lock& freeImageMetadataLock()
{
    static Lock* lock = new Lock;
    return *lock;
}

bool FreeImageMetadataReader::tagEntry(int type, unsigned id, const char* key, const char* value,
    PreviewMetadata& entry)
{
    if (!key || !value || !holdsReadableCharacter(value) || isExcluded(type, id))
        return false;
    String name = printableText(key);
    String text = printableText(value);
    // The name is tested after conversion, and "Tag " is refused anywhere in it, not just at the
    // start.
    if (name.isEmpty() || text.isEmpty() || name.find(String("Tag ")) >= 0)
        return false;
    entry = { type, int(id), name, text };
    return true;
}

void FreeImageMetadataReader::readEntries(FIBITMAP* bitmap, std::vector<PreviewMetadata>& entries)
{
    std::string packet;
    Lock& lock = freeImageMetadataLock();
    lock.lock();
    for (const ModelOfType& model : modelsInOrder)
        appendModel(bitmap, model, entries);
    packet = xmpPacket(bitmap);
    lock.unlock();
    if (!packet.empty())
        XMPManager::extractToPreviewMetadata(packet.data(), int(packet.size()), entries);
}

} // namespace orvel
