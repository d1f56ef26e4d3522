/*
 * Asks ICU's NFC normalizer to compose a letter and its accents.
 */
#include "core/ComposedUnit.h"

#include <unicode/unorm2.h>

namespace orvel {

uint16_t composedUnit(const uint16_t* units, int length)
{
    if (length < 2 || isCombiningAccent(units[0]))
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2* composer = unorm2_getNFCInstance(&status);
    if (!composer)
        return 0;
    // Two units are room enough: a longer result makes ICU report an overflow, which is answered
    // with 0.
    UChar composed[2];
    status = U_ZERO_ERROR;
    int32_t count = unorm2_normalize(composer, reinterpret_cast<const UChar*>(units), length, composed, 2, &status);
    return U_SUCCESS(status) && count == 1 ? uint16_t(composed[0]) : 0;
}

} // namespace orvel
