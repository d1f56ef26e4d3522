/*
 * Holds the shared colour objects and translates between their addresses and their palette
 * indices. Both directions use one table of pointers, so they agree by construction, and a colour
 * whose value changes keeps its index.
 */
#include "render/Palette.h"

#include <array>
#include <cstddef>

namespace orvel {

// The values until the look preferences are loaded.
Color UIVeryLightColor { 1, 0.705882f, 0.705882f, 0.705882f };
Color UIVeryLightColorTransp { 0.7f, 0.705882f, 0.705882f, 0.705882f };
Color UILightColor { 1, 0.65098f, 0.65098f, 0.65098f };
// This object and UILightColor share no storage: code that changes one at run time has to write
// the other as well to keep the pair matching.
Color UILightColorZeroAlpha { 0, 0.65098f, 0.65098f, 0.65098f };
Color UIMiddleColor { 1, 0.431373f, 0.431373f, 0.431373f };
Color UIDarkColor { 1, 0.169412f, 0.162353f, 0.162353f };
Color UIDarkColorZeroAlpha { 0, 0.169412f, 0.162353f, 0.162353f };
Color UIStandardWindowsBackColor { 1, 0.169412f, 0.162353f, 0.162353f };
Color UITextFieldTextColor { 1, 1, 1, 1 };
Color UISelectColor { 1, 1, 0, 0.491765f };
Color UIRelaxedSelectColor { 1, 0.972549f, 0.658824f, 0.784314f };
Color UISelectedText { 1, 1, 1, 1 };
Color UIShadowColor { 0.3f, 0, 0, 0 };
Color UIFullScreenLightColor { 1, 0.4f, 0.4f, 0.4f };
Color UIFullScreenVeryLightColor { 1, 0.6f, 0.6f, 0.6f };
Color UIFullScreenDarkColor { 1, 0.1f, 0.1f, 0.1f };
Color UIFullScreenBackColor { 1, 0, 0, 0 };
Color UIFloatingColorBack { 0.7f, 1, 1, 1 };
Color UIFloatingColorTitle { 1, 1, 1, 1 };
Color UIFloatingColorTitleText { 1, 0.1f, 0.1f, 0.1f };
Color UIDarkTextOnMiddle { 1, 0.169412f, 0.162353f, 0.162353f };

namespace {

const std::array<Color*, paletteColorCount>& paletteByIndex()
{
    // The position is the index that serialised views store, so inserting or reordering entries
    // would make stored indices name other colours. UISelectColor, for example, is 11.
    static const std::array<Color*, paletteColorCount> colors {
        &Color::black,
        &Color::white,
        &UIVeryLightColor,
        &UIVeryLightColorTransp,
        &UILightColor,
        &UILightColorZeroAlpha,
        &UIMiddleColor,
        &UIDarkColor,
        &UIDarkColorZeroAlpha,
        &UIStandardWindowsBackColor,
        &UITextFieldTextColor,
        &UISelectColor,
        &UIRelaxedSelectColor,
        &UISelectedText,
        &UIShadowColor,
        &UIFullScreenLightColor,
        &UIFullScreenVeryLightColor,
        &UIFullScreenDarkColor,
        &UIFullScreenBackColor,
        &UIFloatingColorBack,
        &UIFloatingColorTitle,
        &UIFloatingColorTitleText,
        &UIDarkTextOnMiddle,
    };
    return colors;
}

} // namespace

int UIDefaultColorPtrToIndex(const Color* color)
{
    const auto& colors = paletteByIndex();
    for (int index = 0; index < paletteColorCount; ++index) {
        // Compares addresses, not values: UIDarkColor and UIStandardWindowsBackColor start out
        // equal but give 7 and 9. A copy of a palette colour gives -1, as does null.
        if (colors[size_t(index)] == color)
            return index;
    }
    return -1;
}

Color* UIIndexToDefaultColorPtr(int index)
{
    // The -1 that UIDefaultColorPtrToIndex() returns for a foreign colour ends here as null.
    if (index < 0 || index >= paletteColorCount)
        return nullptr;
    // The caller gets the shared object itself, so a write through the pointer changes the colour
    // for everyone who uses it.
    return paletteByIndex()[size_t(index)];
}

} // namespace orvel
