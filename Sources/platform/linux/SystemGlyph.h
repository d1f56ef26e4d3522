#pragma once

#include <cstdint>
#include <vector>

namespace orvel {

// One character drawn by the system's fonts (fontconfig picks a sans-serif face that has it,
// FreeType renders it anti-aliased), for the characters beyond the built-in bitmap fonts.
struct SystemGlyph {
    int32_t width { 0 };
    int32_t height { 0 };
    // width x height coverage values 0 to 255, rows top first.
    std::vector<uint8_t> coverage;

    // Renders one UTF-16 code unit at `size` pixels (points at 72 dpi). The image is the
    // character's advance wide and the font's height at that size plus its descent high,
    // with the baseline `size` rows below the top: drawn two rows above a text line that is
    // `size` high, the character stands on the built-in fonts' baseline. A surrogate unit (an
    // escaped byte of a name that is not UTF-8, or half of a pair) renders as U+FFFD. False
    // when no font has the character, when its advance is 0 (a combining mark alone) and for a
    // size below 1. Any thread; calls are serialised inside.
    static bool render(uint16_t character, int size, SystemGlyph& glyph);
};

} // namespace orvel
