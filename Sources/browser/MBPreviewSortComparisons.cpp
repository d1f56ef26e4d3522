/*
 * Holds the orderings of the preview grid and the table that picks one by sort mode. Each
 * comparison answers whether a comes strictly before b, so equal items give false both ways, as
 * the standard sorts require. Names and paths go through one shared alphanumeric comparison, and
 * the two dates through dateBefore. displayComparison hands out the function, or null when there
 * is nothing to sort by.
 */
#include "browser/MBPreviewController.h"
#include "catalog/MediaBrowserFile.h"
#include "core/WideUnits.h"
#include "media/MediaType.h"

namespace orvel {

namespace {

// Images first, documents last.
int typeRank(int mediaType)
{
    switch (mediaType) {
    case MediaTypeImage:
        return 0;
    case MediaTypeMovie:
        return 1;
    case MediaTypeSound:
        return 2;
    case MediaTypeUnknown:
        return 3;
    case MediaTypeNotImported:
        return 4;
    case MediaTypeDocument:
        return 5;
    default:
        return 6;
    }
}

// Field by field from the year down. An unknown field (-1) sorts before every known value, so
// the order stays a strict weak order that the sort can rely on.
bool dateBefore(const Date& a, const Date& b)
{
    // The order of this array is the order of significance. The first field that differs decides:
    // 2020 with month -1 comes before 2020 with month 1, whatever their days are.
    const int32_t Date::*fields[] = { &Date::year, &Date::month, &Date::day, &Date::hour, &Date::minute, &Date::second };
    for (auto field : fields) {
        int32_t x = a.*field;
        int32_t y = b.*field;
        if (x != y)
            return x < y;
    }
    // Equal dates are not before each other; returning true here would break the sort.
    return false;
}

// Widened where they are narrow, on the stack: a sort compares every item many times.
bool isSmallerAlphaNumeric(NarrowableUnits a, NarrowableUnits b)
{
    // Both are named locals because the spans point into them and have to stay valid until the
    // comparison returns.
    WideUnits mine(a);
    WideUnits theirs(b);
    return String::isSmallerAlphaNumeric(mine.span().units, mine.span().length, theirs.span().units, theirs.span().length);
}

} // namespace

bool MBPreviewController::compareDisplayFilesByName(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return isSmallerAlphaNumeric(a->sortNameUnits(), b->sortNameUnits());
}

bool MBPreviewController::compareDisplayFilesByType(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    // Files of one type compare as equal, so this ordering says nothing about their places among
    // themselves.
    return typeRank(a->mediaType) < typeRank(b->mediaType);
}

bool MBPreviewController::compareDisplayFilesByCodec(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return a->videoCodec().isSmaller(b->videoCodec());
}

// Compares areas, not sides: 100 by 400 equals 200 by 200. A size of 50000 by 50000 gives
// 2,500,000,000, above the 2,147,483,647 a 32-bit int can hold.
bool MBPreviewController::compareDisplayFilesBySurfaceSize(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    // In 64 bits: two large sides overflow an int.
    return int64_t(a->width) * a->height < int64_t(b->width) * b->height;
}

bool MBPreviewController::compareDisplayFilesByFileSize(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return a->fileSize < b->fileSize;
}

bool MBPreviewController::compareDisplayFilesByDuration(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return a->duration() < b->duration();
}

bool MBPreviewController::compareDisplayFilesByCreationDate(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return dateBefore(a->creationDate, b->creationDate);
}

bool MBPreviewController::compareDisplayFilesByModifDate(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return dateBefore(a->modifDate, b->modifDate);
}

bool MBPreviewController::compareDisplayFilesByRate(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return a->rate < b->rate;
}

bool MBPreviewController::compareDisplayFilesByPath(const MediaBrowserFile* a, const MediaBrowserFile* b)
{
    return isSmallerAlphaNumeric(a->urlUnits(), b->urlUnits());
}

// The table is indexed by the mode itself, so its entries have to stay in the order of the sort
// modes, and a new mode needs its entry at the same position.
MBPreviewController::DisplayComparison MBPreviewController::displayComparison(int sortMode)
{
    // None for the hand-made order, which sortManually keeps.
    static constexpr DisplayComparison comparisons[] = { nullptr, compareDisplayFilesByName,
        compareDisplayFilesByType, compareDisplayFilesByCodec, compareDisplayFilesBySurfaceSize,
        compareDisplayFilesByFileSize, compareDisplayFilesByDuration, compareDisplayFilesByCreationDate,
        compareDisplayFilesByModifDate, compareDisplayFilesByRate, compareDisplayFilesByPath };
    // Checked before the table is read, so a mode outside the range gives null as the manual order
    // does. Callers have to test for null before sorting.
    if (sortMode < 0 || sortMode > SortByPath)
        return nullptr;
    return comparisons[sortMode];
}

} // namespace orvel
