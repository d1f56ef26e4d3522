#pragma once

#include "core/Stream.h"
#include "render/Color.h"
#include "render/Palette.h"

namespace orvel {

// How serialised views store a colour of their own: its four channels, alpha first.
inline void writeColor(Stream& stream, const Color& color)
{
    stream << color.alpha << color.red << color.green << color.blue;
}

// Reads into color only when the whole colour could be read, so that damaged input leaves
// the view's colour as it was.
inline void readColor(Stream& stream, Color& color)
{
    Color read;
    stream >> read.alpha >> read.red >> read.green >> read.blue;
    if (!stream.hasFailed())
        color = read;
}

// A palette colour reference is stored as its palette index, -1 for none (or for a colour
// that is not the palette's).
inline void writeColorReference(Stream& stream, const Color* reference)
{
    stream << UIDefaultColorPtrToIndex(reference);
}

// The palette colour a stored index names, null for -1 and for any index the palette lacks.
inline Color* readColorReference(Stream& stream)
{
    int index = -1;
    stream >> index;
    return stream.hasFailed() ? nullptr : UIIndexToDefaultColorPtr(index);
}

} // namespace orvel
