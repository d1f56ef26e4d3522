/*
 * Turns an item's media type, size, duration and frame rate into display text. Words and units are
 * fetched from the language table by slot number on each call, so no text is kept here. Duration
 * and frame rate pass through truncatedToInt64 before any integer arithmetic, so NaN and infinity
 * read as zero.
 */
#include "catalog/MediaFileInfoText.h"

#include "core/NumberText.h"
#include "media/MediaType.h"
#include "platform/linux/Language.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace orvel {

namespace {

constexpr int bytesSlot = 299;
constexpr int kilobytesSlot = 86;
constexpr int megabytesSlot = 432;
constexpr int gigabytesSlot = 352;

String withUnit(double scaled, int unitSlot)
{
    String text;
    text.assign(scaled, 2);
    text += " ";
    return String(text, tableText(unitSlot));
}

} // namespace

int64_t truncatedToInt64(double value)
{
    // NaN and values beyond the range would be an undefined conversion.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    // The bound above lies just under 2^63, about 9.223e18, so this cast is in range for both
    // signs.
    return int64_t(value);
}

String mediaTypeName(int mediaType)
{
    switch (mediaType) {
    case MediaTypeMovie:
        return tableText(184);
    case MediaTypeSound:
        return tableText(349);
    case MediaTypeImage:
        return tableText(92);
    case MediaTypeNotImported:
        return tableText(436);
    case MediaTypeDocument:
        return tableText(498);
    default:
        return tableText(106);
    }
}

String fileSizeText(int64_t bytes)
{
    if (bytes <= 999) {
        // As the 32-bit "%d" of the size has always shown it.
        String text(formatInteger(int32_t(uint32_t(uint64_t(bytes)))).c_str());
        text += " ";
        return String(text, tableText(bytesSlot));
    }
    // The unit is chosen from the whole byte count before scaling: 999999 is still in kilobytes,
    // 1000000 gives 1.00 MB.
    if (bytes <= 999999)
        return withUnit(double(bytes) * 0.001, kilobytesSlot);
    if (bytes <= 999999999)
        return withUnit(double(bytes) * 0.000001, megabytesSlot);
    return withUnit(double(bytes) * 0.000000001, gigabytesSlot);
}

String durationText(double seconds)
{
    int64_t whole = truncatedToInt64(seconds);
    char text[64];
    // 3725.9 seconds are cut to 3725 and give 01:02:05. The precision pads to two digits and does
    // not shorten longer hours.
    std::snprintf(text, sizeof text, "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64, whole / 3600, (whole / 60) % 60,
        whole % 60);
    return String(text);
}

String framesPerSecondText(double fps)
{
    return String(formatInteger(int32_t(truncatedToInt64(fps))).c_str());
}

} // namespace orvel
