/*
 * Turns UTF-16 text into the form that searches compare, and finds a needle in a text by that
 * form. The text is cut where a new character starts and each piece is folded by itself:
 * decomposed, its marks dropped, its case folded, then composed again. Folds of single units are
 * kept in a table that all threads share, while the working strings and vectors belong to the
 * calling thread. All-ASCII input takes shortcuts that need neither ICU nor those buffers.
 */
#include "core/SearchFold.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <array>
#include <atomic>
#include <string_view>

namespace orvel {

namespace {

// The accents of Latin, Greek and Cyrillic letters, which the search passes over.
bool isDroppedMark(UChar32 c) { return c >= 0x300 && c <= 0x36F; }

uint16_t asciiFolded(uint16_t unit) { return unit >= 'A' && unit <= 'Z' ? uint16_t(unit + ('a' - 'A')) : unit; }

const UNormalizer2* instance(const UNormalizer2* (*get)(UErrorCode*))
{
    // ICU functions return at once when the status passed in already holds an error, so it must
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = get(&status);
    // With null, `normalized` hands back its input and `boundaryAt` sees a boundary everywhere.
    return U_SUCCESS(status) ? normalizer : nullptr;
}

const UNormalizer2* composer()
{
    static const UNormalizer2* nfc = instance(unorm2_getNFCInstance);
    return nfc;
}

const UNormalizer2* decomposer()
{
    static const UNormalizer2* nfd = instance(unorm2_getNFDInstance);
    return nfd;
}

// The text normalized into `out`; the text itself when the normalizer is missing or fails.
void normalized(const UNormalizer2* normalizer, const std::u16string& text, std::u16string& out)
{
    out = text;
    if (!normalizer || text.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    // A first guess: 7 units for a text of one. `out` must not be the same string as `text`, which
    // is still read below.
    out.resize(text.size() * 3 + 4);
    int32_t length = unorm2_normalize(normalizer, text.data(), int32_t(text.size()), out.data(), int32_t(out.size()), &status);
    // On overflow ICU returns the length it needs, so the second call gets a buffer of exactly
    // that size.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(size_t(length));
        length = unorm2_normalize(normalizer, text.data(), int32_t(text.size()), out.data(), length, &status);
    }
    if (U_FAILURE(status))
        out = text;
    else
        out.resize(size_t(length));
}

// Whether a character starts at `at`: what follows a boundary never changes what comes before it
// when the text is composed or decomposed, so the characters between two boundaries fold alone.
bool boundaryAt(const uint16_t* units, int length, int at)
{
    if (at >= length || units[at] < 0x300)
        return true;
    UChar32 c;
    // Reads the whole code point when `at` is on either half of a surrogate pair.
    U16_GET(units, 0, at, length, c);
    const UNormalizer2* nfc = composer();
    return !nfc || unorm2_hasBoundaryBefore(nfc, c);
}

// The folded form of the characters between two boundaries.
void foldCharacter(const uint16_t* units, int length, std::u16string& out)
{
    thread_local std::u16string given, decomposed, folded;
    given.assign(reinterpret_cast<const char16_t*>(units), size_t(length));
    // Decomposing comes first, since only then is a mark a code point of its own: "É" becomes "E"
    // and U+0301, the mark is dropped, and "e" is left.
    normalized(decomposer(), given, decomposed);
    folded.clear();
    for (size_t at = 0; at < decomposed.size();) {
        UChar32 c;
        U16_NEXT(decomposed.data(), at, decomposed.size(), c);
        if (isDroppedMark(c))
            continue;
        c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (U_IS_BMP(c)) {
            folded.push_back(char16_t(c));
        } else {
            folded.push_back(char16_t(U16_LEAD(c)));
            folded.push_back(char16_t(U16_TRAIL(c)));
        }
    }
    // Joins again what decomposing took apart but the loop kept, such as the parts of a Hangul
    // syllable.
    normalized(composer(), folded, out);
}

// The folds of single units, made when first met: 0 not yet made, `foldsToNothing`,
// `foldsToMore`, else the folded unit + 1.
constexpr uint32_t foldsToNothing = 0x10001;
constexpr uint32_t foldsToMore = 0x10002;
// The largest ordinary entry is 0xFFFF + 1 = 0x10000, just below the two special values, so a fold
// is never mistaken for one of them.
std::array<std::atomic<uint32_t>, 0x10000> unitFolds {};

uint32_t unitFold(uint16_t unit)
{
    // Relaxed order is enough: threads that meet a unit at the same time compute and store the
    // same number, and no other data hangs on it.
    uint32_t known = unitFolds[unit].load(std::memory_order_relaxed);
    if (known != 0)
        return known;
    thread_local std::u16string out;
    foldCharacter(&unit, 1, out);
    // "Å" folds to "a" (0x61) and is stored as 0x62; U+0301 alone folds to nothing.
    known = out.empty() ? foldsToNothing : out.size() == 1 ? uint32_t(out[0]) + 1 : foldsToMore;
    unitFolds[unit].store(known, std::memory_order_relaxed);
    return known;
}

void append(std::vector<uint16_t>& out, std::vector<int>* origins, uint16_t unit, int origin)
{
    out.push_back(unit);
    if (origins)
        origins->push_back(origin);
}

bool allASCII(const uint16_t* units, int length)
{
    // A bit from 0x80 upwards in one unit survives in the OR of them all; no units at all count as
    // ASCII.
    uint16_t any = 0;
    for (int at = 0; at < length; ++at)
        any |= units[at];
    return any < 0x80;
}

} // namespace

// Adds to `out` without clearing it. "Cafe" + U+0301 + "s" gives "cafes" with origins 0, 1, 2, 3,
// 5: the accent at 4 is folded together with its "e".
void appendSearchFolded(const uint16_t* units, int length, std::vector<uint16_t>& out, std::vector<int>* origins)
{
    thread_local std::u16string folded;
    int at = 0;
    while (at < length) {
        uint16_t unit = units[at];
        // A unit may be folded alone only when the next one starts a new character; an "e" before
        // U+0301 may not.
        bool single = !U16_IS_SURROGATE(unit) && boundaryAt(units, length, at + 1);
        if (single && unit < 0x80) {
            append(out, origins, asciiFolded(unit), at);
            ++at;
            continue;
        }
        if (single) {
            uint32_t fold = unitFold(unit);
            if (fold < foldsToNothing)
                append(out, origins, uint16_t(fold - 1), at);
            // A unit that folds to nothing is passed over here; only one that folds to several
            // units goes on to the full fold below.
            if (fold != foldsToMore) {
                ++at;
                continue;
            }
        }
        int end = at + (U16_IS_LEAD(unit) && at + 1 < length && U16_IS_TRAIL(units[at + 1]) ? 2 : 1);
        // Steps over whole surrogate pairs; the end of the text is a boundary, so `end` stays
        // within it.
        while (!boundaryAt(units, length, end))
            end += U16_IS_LEAD(units[end]) && end + 1 < length && U16_IS_TRAIL(units[end + 1]) ? 2 : 1;
        foldCharacter(units + at, end - at, folded);
        for (char16_t piece : folded)
            append(out, origins, uint16_t(piece), at);
        at = end;
    }
}

String searchFolded(const String& text)
{
    if (allASCII(text.units(), text.length())) {
        const uint16_t* from = text.units();
        return String::filled(text.length(), [&](uint16_t* out) {
            for (int at = 0; at < text.length(); ++at)
                out[at] = asciiFolded(from[at]);
        });
    }
    thread_local std::vector<uint16_t> folded;
    // The vector still holds the text of this thread's previous call.
    folded.clear();
    appendSearchFolded(text.units(), text.length(), folded);
    return String::exact(folded.data(), int(folded.size()));
}

int findSearchFolded(const uint16_t* text, int from, int end, const uint16_t* needle, int needleLength)
{
    if (needleLength <= 0 || end - from <= 0)
        return -1;
    if (allASCII(needle, needleLength) && allASCII(text + from, end - from)) {
        // When the needle is longer than the range, the loop does not run and the answer is -1.
        for (int at = from; at <= end - needleLength; ++at) {
            int matched = 0;
            while (matched < needleLength && asciiFolded(text[at + matched]) == asciiFolded(needle[matched]))
                ++matched;
            if (matched == needleLength)
                return at;
        }
        return -1;
    }
    thread_local std::vector<uint16_t> foldedNeedle, foldedText;
    thread_local std::vector<int> origins;
    foldedNeedle.clear();
    foldedText.clear();
    origins.clear();
    appendSearchFolded(needle, needleLength, foldedNeedle);
    // A needle of marks alone; an empty string would otherwise be found at the very start.
    if (foldedNeedle.empty())
        return -1;
    appendSearchFolded(text + from, end - from, foldedText, &origins);
    std::u16string_view haystack(reinterpret_cast<const char16_t*>(foldedText.data()), foldedText.size());
    std::u16string_view sought(reinterpret_cast<const char16_t*>(foldedNeedle.data()), foldedNeedle.size());
    size_t found = haystack.find(sought);
    // Origins count from `from`: with `from` 2, a match whose first unit has origin 5 is reported
    // at 7.
    return found == std::u16string_view::npos ? -1 : from + origins[found];
}

} // namespace orvel
