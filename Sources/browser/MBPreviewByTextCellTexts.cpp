/*
 * Puts together the kind, format and size texts of a list-mode row from the item's fields and
 * labels fetched with tableText. The functions are static and keep no state, so the same item
 * gives the same text as long as the labels stay the same. The first two hand back the caller's
 * previous text for a kind they don't handle.
 */
#include "browser/MBPreviewByTextCell.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaFileInfoText.h"
#include "media/MediaType.h"
#include "platform/linux/Language.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace orvel {

namespace {

std::string withCodec(int slot, const String& codec)
{
    // An empty codec adds nothing, so no bare pair of brackets follows the label.
    std::string text = tableText(slot).asCString();
    if (!codec.isEmpty())
        text += " (" + codec.asCString() + ")";
    return text;
}

} // namespace

String MBPreviewByTextCell::typeText(const MediaBrowserFile* item, const String& previous)
{
    switch (item->mediaType) {
    case MediaTypeMovie:
        return String(withCodec(184, item->videoCodec()).c_str());
    case MediaTypeSound:
        return tableText(349);
    case MediaTypeImage:
        return String(withCodec(92, item->videoCodec()).c_str());
    case MediaTypeUnknown:
        return tableText(106);
    case MediaTypeDocument:
        return String(withCodec(498, item->videoCodec()).c_str());
    default:
        return previous;
    }
}

String MBPreviewByTextCell::formatText(const MediaBrowserFile* item, const String& previous)
{
    // A 1920 by 1080 movie gives "1920 x 1080 / " and its duration, an image the pixels alone, a
    // sound the duration alone. Documents fall to the default here, although typeText handles
    // them.
    std::string pixels = std::to_string(item->displayedWidth()) + " x " + std::to_string(item->displayedHeight());
    switch (item->mediaType) {
    case MediaTypeMovie:
        return String((pixels + " / " + durationText(item->duration()).asCString()).c_str());
    case MediaTypeImage:
        return String(pixels.c_str());
    case MediaTypeSound:
        return durationText(item->duration());
    default:
        return previous;
    }
}

String MBPreviewByTextCell::sizeText(int64_t size)
{
    // The unit is chosen on the exact size, before rounding: 999,999 bytes are 1000.00 KB.
    char number[64];
    int slot;
    // Steps are decimal: 1,500 gives 1.50 in the second unit and 2,345,678 gives 2.35 in the
    // third.
    if (size < 1000) {
        std::snprintf(number, sizeof number, "%" PRId64, size);
        slot = 299;
    } else if (size < 1000000) {
        std::snprintf(number, sizeof number, "%.2f", double(size) * 0.001);
        slot = 86;
    } else if (size < 1000000000) {
        std::snprintf(number, sizeof number, "%.2f", double(size) * 0.000001);
        slot = 432;
    } else {
        std::snprintf(number, sizeof number, "%.2f", double(size) * 0.000000001);
        slot = 352;
    }
    return String((std::string(number) + " " + tableText(slot).asCString()).c_str());
}

} // namespace orvel
