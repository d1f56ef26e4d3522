/*
 * Defines the palette's modifiable statics; the initialisers list alpha first.
 */
#include "render/Color.h"

namespace orvel {

Color Color::black { 1, 0, 0, 0 };
Color Color::white { 1, 1, 1, 1 };

} // namespace orvel
