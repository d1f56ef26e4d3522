#pragma once

#include "core/String.h"

namespace orvel {

// The text with A to Z folded to a to z; every other unit, accented letters included, stays.
String asciiLowered(const String& text);

} // namespace orvel
