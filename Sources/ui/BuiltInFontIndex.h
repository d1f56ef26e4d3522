#pragma once

#include "render/DefaultFont.h"

namespace orvel {

class Font;

// Serialised views store a font as the index of a built-in font, so that a stored tree holds
// no pointers; any other font, or none, is -1.
inline int builtInFontIndex(const Font* font)
{
    if (!font)
        return -1;
    for (DefaultFont id : { DefaultFontSmall, DefaultFontLarge }) {
        if (font == GetDefaultFont(id))
            return id;
    }
    return -1;
}

// The font a stored index names; null for -1 and any index that names no built-in font, in
// which case readers keep the font they have.
inline Font* builtInFontForIndex(int index)
{
    if (index < 0)
        return nullptr;
    return GetDefaultFont(DefaultFont(index));
}

} // namespace orvel
