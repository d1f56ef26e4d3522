#include "core/String.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

// The path layer keeps each byte of a name that is not UTF-8 as a lone unit U+DC80..U+DCFF.
// Such a name is not text: composing the rest of it would give a name that no entry on disk
// has, and that the lookup by composed form cannot find either.
bool holdsEscapedBytes(const uint16_t* units, int length)
{
    for (int i = 0; i < length; ++i) {
        bool escape = units[i] >= 0xDC80 && units[i] <= 0xDCFF;
        bool pairsWithPrevious = i > 0 && (units[i - 1] & 0xFC00) == 0xD800;
        if (escape && !pairsWithPrevious)
            return true;
    }
    return false;
}

} // namespace

void String::convertToCanonical()
{
    if (isEmpty() || holdsEscapedBytes(units(), m_length))
        return;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* composer = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return;

    // Most texts are composed already, and are left as they are without a copy.
    const UChar* text = reinterpret_cast<const UChar*>(units());
    int32_t composedPrefix = unorm2_spanQuickCheckYes(composer, text, m_length, &status);
    if (U_FAILURE(status) || composedPrefix == m_length)
        return;

    // Composition never makes a text longer, apart from the few characters that decompose
    // into more units than they compose back to; a second pass gets the exact size.
    std::vector<UChar> composed(static_cast<size_t>(m_length));
    int32_t length = unorm2_normalize(composer, text, m_length, composed.data(), int32_t(composed.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        composed.resize(size_t(length));
        status = U_ZERO_ERROR;
        length = unorm2_normalize(composer, text, m_length, composed.data(), length, &status);
    }
    if (U_FAILURE(status))
        return;
    *this = String(reinterpret_cast<const uint16_t*>(composed.data()), length);
}

} // namespace orvel
