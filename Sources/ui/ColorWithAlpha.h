#pragma once

#include "render/Color.h"

namespace orvel {

// The colour's red, green and blue with another alpha: the look draws translucent forms of
// its palette colours.
inline Color withAlpha(const Color& color, float alpha)
{
    return { alpha, color.red, color.green, color.blue };
}

} // namespace orvel
